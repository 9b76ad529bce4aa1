"""The few Xlib calls that the stock X tools do not offer, through ctypes.

xdotool can only destroy a window or kill its client; a person closes a window through the window
manager, which sends the client WM_DELETE_WINDOW and lets it end by itself. Xvfb runs no window
manager, so this module sends that message itself. It also watches the root window for windows being
mapped and pings a client (_NET_WM_PING), which the start-up benchmark uses to see a window appear and
the client go idle.
"""

import ctypes
import select
import time

_xlib = ctypes.CDLL("libX11.so.6")

_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong
_CurrentTime = 0
_NoEventMask = 0
_StructureNotifyMask = 1 << 17
_SubstructureNotifyMask = 1 << 19
_ClientMessage = 33
_MapNotify = 19


class _ClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", _Window),
        ("message_type", _Atom),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _MapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", _Window),
        ("window", _Window),
        ("override_redirect", ctypes.c_int),
    ]


class _Event(ctypes.Union):
    _fields_ = [
        ("type", ctypes.c_int),
        ("client", _ClientMessageEvent),
        ("map", _MapEvent),
        ("pad", ctypes.c_long * 24),
    ]


def _declare(name, restype, *argtypes):
    function = getattr(_xlib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_XOpenDisplay = _declare("XOpenDisplay", ctypes.c_void_p, ctypes.c_char_p)
_XCloseDisplay = _declare("XCloseDisplay", ctypes.c_int, ctypes.c_void_p)
_XDefaultRootWindow = _declare("XDefaultRootWindow", _Window, ctypes.c_void_p)
_XInternAtom = _declare("XInternAtom", _Atom, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int)
_XSelectInput = _declare("XSelectInput", ctypes.c_int, ctypes.c_void_p, _Window, ctypes.c_long)
_XSendEvent = _declare(
    "XSendEvent", ctypes.c_int, ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)
)
_XSync = _declare("XSync", ctypes.c_int, ctypes.c_void_p, ctypes.c_int)
_XPending = _declare("XPending", ctypes.c_int, ctypes.c_void_p)
_XNextEvent = _declare("XNextEvent", ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_Event))
_XConnectionNumber = _declare("XConnectionNumber", ctypes.c_int, ctypes.c_void_p)
_XFetchName = _declare(
    "XFetchName", ctypes.c_int, ctypes.c_void_p, _Window, ctypes.POINTER(ctypes.c_char_p)
)
_XFree = _declare("XFree", ctypes.c_int, ctypes.c_void_p)
_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_XSetErrorHandler = _declare("XSetErrorHandler", ctypes.c_void_p, _ErrorHandler)

# A window may be gone by the time it is asked about; Xlib's default handler would end this process on
# the resulting BadWindow, while to us it only means that the window has no name any more.
_ignore_errors = _ErrorHandler(lambda display, error: 0)
_XSetErrorHandler(_ignore_errors)


class Connection:
    """One client connection to an X display."""

    def __init__(self, display):
        self._dpy = _XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open X display {display}")
        self._root = _XDefaultRootWindow(self._dpy)
        self._wm_protocols = self._atom("WM_PROTOCOLS")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        _XCloseDisplay(self._dpy)

    def _atom(self, name):
        return _XInternAtom(self._dpy, name.encode(), 0)

    def _send_protocol(self, window, protocol, *extra):
        event = _Event()
        event.client.type = _ClientMessage
        event.client.window = window
        event.client.message_type = self._wm_protocols
        event.client.format = 32
        values = [self._atom(protocol), _CurrentTime, *extra]
        for index, value in enumerate(values):
            event.client.data[index] = value
        _XSendEvent(self._dpy, window, 0, _NoEventMask, ctypes.byref(event))
        _XSync(self._dpy, 0)

    def request_close(self, window):
        """Asks the client to close the window, as a window manager's close button does."""
        self._send_protocol(window, "WM_DELETE_WINDOW")

    def watch_maps(self):
        """Starts reporting top-level windows being mapped; call before starting the client."""
        # Structure notification is where clients send their answers to pings.
        _XSelectInput(self._dpy, self._root, _SubstructureNotifyMask | _StructureNotifyMask)
        _XSync(self._dpy, 0)

    def window_name(self, window):
        name = ctypes.c_char_p()
        if not _XFetchName(self._dpy, window, ctypes.byref(name)) or not name.value:
            return None
        text = name.value.decode("utf-8", "replace")
        _XFree(name)
        return text

    def _next_event(self, deadline):
        while not _XPending(self._dpy):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            select.select([_XConnectionNumber(self._dpy)], [], [], remaining)
        event = _Event()
        _XNextEvent(self._dpy, ctypes.byref(event))
        return event

    def wait_for_map(self, title, timeout):
        """Waits for a top-level window with this title to be mapped; returns (window, time.monotonic()).

        The time is taken when the event is read, which is as soon as the server reports it."""
        deadline = time.monotonic() + timeout
        while True:
            event = self._next_event(deadline)
            if event is None:
                raise TimeoutError(f"no window titled {title!r} was mapped within {timeout} s")
            if event.type == _MapNotify:
                seen = time.monotonic()
                if self.window_name(event.map.window) == title:
                    return event.map.window, seen

    def mapped_names(self):
        """The titles of the top-level windows mapped since watch_maps() and not yet reported (a window
        that is gone again shows as None)."""
        _XSync(self._dpy, 0)
        names = []
        while _XPending(self._dpy):
            event = _Event()
            _XNextEvent(self._dpy, ctypes.byref(event))
            if event.type == _MapNotify:
                names.append(self.window_name(event.map.window))
        return names

    def ping(self, window, timeout):
        """Pings the window's client and waits for its answer, which it gives once it has handled every
        event queued before the ping (its first expose and paint among them). Needs watch_maps()."""
        self._send_protocol(window, "_NET_WM_PING", window)
        ping = self._atom("_NET_WM_PING")
        deadline = time.monotonic() + timeout
        while True:
            event = self._next_event(deadline)
            if event is None:
                raise TimeoutError(f"window {window:#x} did not answer a ping within {timeout} s")
            if (
                event.type == _ClientMessage
                and event.client.message_type == self._wm_protocols
                and event.client.data[0] == ping
                and event.client.data[2] == window
            ):
                return
