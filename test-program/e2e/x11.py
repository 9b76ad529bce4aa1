"""The few X requests that the stock X tools do not offer, through python-xlib (Debian's python3-xlib).

xdotool can only destroy a window or kill its client; a person closes a window through the window
manager, which sends the client WM_DELETE_WINDOW and lets it end by itself. Xvfb runs no window
manager, so this module sends that message itself. It also watches the root window for windows being
mapped and pings a client (_NET_WM_PING), which the start-up benchmark uses to see a window appear and
the client go idle. Windows are passed and returned as their X ids.
"""

import select
import time

from Xlib import X, error, protocol
from Xlib.display import Display


class Connection:
    """One client connection to an X display."""

    def __init__(self, display):
        try:
            self._display = Display(display)
        except error.DisplayError as failure:
            raise RuntimeError(f"cannot open X display {display}: {failure}") from failure
        # A window may be gone by the time it is asked about; to us that only means it has no name any
        # more, so errors of requests whose replies nobody waits for are dropped.
        self._display.set_error_handler(lambda *_: None)
        self._root = self._display.screen().root
        self._wm_protocols = self._display.intern_atom("WM_PROTOCOLS")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._display.close()

    def screen_size(self):
        """The root window's (width, height) in pixels."""
        screen = self._display.screen()
        return screen.width_in_pixels, screen.height_in_pixels

    def _send_protocol(self, window, protocol_name, *extra):
        values = [self._display.intern_atom(protocol_name), X.CurrentTime, *extra]
        event = protocol.event.ClientMessage(
            window=window,
            client_type=self._wm_protocols,
            data=(32, values + [0] * (5 - len(values))),
        )
        self._display.create_resource_object("window", window).send_event(event, event_mask=X.NoEventMask)
        self._display.sync()

    def request_close(self, window):
        """Asks the client to close the window, as a window manager's close button does."""
        self._send_protocol(window, "WM_DELETE_WINDOW")

    def watch_maps(self):
        """Starts reporting top-level windows being mapped; call before starting the client."""
        # Structure notification is where clients send their answers to pings.
        self._root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self._display.sync()

    def window_name(self, window):
        try:
            name = self._display.create_resource_object("window", window).get_wm_name()
        except error.XError:
            return None
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        return name or None

    def _next_event(self, deadline):
        while not self._display.pending_events():
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            select.select([self._display.fileno()], [], [], remaining)
        return self._display.next_event()

    def wait_for_map(self, title, timeout):
        """Waits for a top-level window with this title to be mapped; returns (window, time.monotonic()).

        The time is taken when the event is read, which is as soon as the server reports it."""
        deadline = time.monotonic() + timeout
        while True:
            event = self._next_event(deadline)
            if event is None:
                raise TimeoutError(f"no window titled {title!r} was mapped within {timeout} s")
            if event.type == X.MapNotify:
                seen = time.monotonic()
                if self.window_name(event.window.id) == title:
                    return event.window.id, seen

    def mapped_names(self):
        """The titles of the top-level windows mapped since watch_maps() and not yet reported (a window
        that is gone again shows as None)."""
        self._display.sync()
        names = []
        while self._display.pending_events():
            event = self._display.next_event()
            if event.type == X.MapNotify:
                names.append(self.window_name(event.window.id))
        return names

    def ping(self, window, timeout):
        """Pings the window's client and waits for its answer, which it gives once it has handled every
        event queued before the ping (its first expose and paint among them). Needs watch_maps()."""
        self._send_protocol(window, "_NET_WM_PING", window)
        ping = self._display.intern_atom("_NET_WM_PING")
        deadline = time.monotonic() + timeout
        while True:
            event = self._next_event(deadline)
            if event is None:
                raise TimeoutError(f"window {window:#x} did not answer a ping within {timeout} s")
            if event.type == X.ClientMessage and event.client_type == self._wm_protocols:
                data = event.data[1]
                if data[0] == ping and data[2] == window:
                    return
