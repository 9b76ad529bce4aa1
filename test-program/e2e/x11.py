"""The few X requests that the stock X tools do not offer, through python-xlib (Debian's python3-xlib).

xdotool can only destroy a window or kill its client; a person closes a window through the window
manager, which sends the client WM_DELETE_WINDOW and lets it end by itself. Xvfb runs no window
manager, so this module sends that message itself. It also watches the root window for windows being
mapped and pings a client (_NET_WM_PING), which the start-up benchmark uses to see a window appear and
the client go idle; reads what a window shows many times a second, cheaper than a screenshot tool;
and reads the properties that a window manager and a desktop's task bar use: the frame's extents and
the window's icon. Windows are passed and returned as their X ids.
"""

import select
import subprocess
import time

from Xlib import X, Xatom, error, protocol
from Xlib.display import Display


class Image:
    """Pixels read from the screen: 32 bits each, blue, green, red and one unused byte, row by row."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = bytes(data)

    def rgb(self, x, y):
        i = (y * self.width + x) * 4
        return self.data[i + 2], self.data[i + 1], self.data[i]

    def bounds(self, keep, area=None):
        """The smallest (left, top, right, bottom) holding every pixel of area (the whole image by
        default) for which keep((r, g, b)) holds, right and bottom exclusive; None if there is none."""
        left, top, right, bottom = area or (0, 0, self.width, self.height)
        xs, ys = [], []
        for y in range(top, bottom):
            for x in range(left, right):
                if keep(self.rgb(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None

    def save_png(self, path):
        rgb = bytearray(self.width * self.height * 3)
        for channel in range(3):
            rgb[channel::3] = self.data[2 - channel :: 4]
        subprocess.run(
            ["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", f"png:{path}"],
            input=bytes(rgb),
            check=True,
        )

    def count(self, keep, area):
        left, top, right, bottom = area
        return sum(1 for y in range(top, bottom) for x in range(left, right) if keep(self.rgb(x, y)))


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

    def _cardinals(self, window, name):
        """A property of 32-bit values, or None when the window lacks it."""
        try:
            prop = self._display.create_resource_object("window", window).get_full_property(
                self._display.intern_atom(name), Xatom.CARDINAL
            )
        except error.XError:
            return None
        return None if prop is None else list(prop.value)

    def frame_extents(self, window):
        """The window manager's frame around the window, (left, right, top, bottom); zeros without one."""
        extents = self._cardinals(window, "_NET_FRAME_EXTENTS")
        return tuple(extents) if extents and len(extents) == 4 else (0, 0, 0, 0)

    def icons(self, window):
        """The window's icons (_NET_WM_ICON): {(width, height): [ARGB pixel, ...]}."""
        values = self._cardinals(window, "_NET_WM_ICON") or []
        icons = {}
        while len(values) >= 2:
            width, height = values[0], values[1]
            icons[(width, height)] = values[2 : 2 + width * height]
            values = values[2 + width * height :]
        return icons

    def image(self, window, x, y, width, height):
        """What the window (the whole screen for None) shows in the rectangle, in its coordinates."""
        drawable = self._root if window is None else self._display.create_resource_object("window", window)
        shown = drawable.get_image(
            x, y, width, height, X.ZPixmap, 0xFFFFFFFF
        )
        return Image(width, height, shown.data)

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
