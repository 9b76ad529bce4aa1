"""Kanvo's window as a person sees it on a real X server, with or without a window manager: the
keyboard, the window at several densities, its icon, the window manager's close button and the memo
while the test run's button is pressed again and again. Each sub-command is one ctest test; it exits non-zero with a
message when the check fails:
  keyboard      the rows of keyboard.table in turn: the focus, its mark and the memo after each key
  scaling       the window at 96, 144 and 192 pixels per inch (Qt's scale factor, or the display's
                Xft.dpi; Wine's system density): its size, its place by the centring rule, its
                controls, its fonts, and a press with its lines as far apart as the font is high
  rectangles    the window at exact client sizes: the buttons keep their designed places, the memo
                fills the client area below them
  icon          the window carries the program's icon (_NET_WM_ICON), the desktop entry's picture
  close-button  the window manager's close button ends the program
  no-blank      a screenshot after each of many quick presses: the memo never shows anything but
                its 502 lines from the first one on, scroll bar included
Screenshots go to the folder that --keep names.
"""

import argparse
import contextlib
import os
import subprocess
import sys
import time

import desktop
import kanvo
import x11

# How long a window may take to show what it was told to, and to be placed once framed.
SETTLE_TIMEOUT = 10
# The caret blinks once a second; a memo with the focus shows two different pictures within this.
BLINK_WINDOW = 1.5
FOCUS_BLUE = 40  # how much bluer than red a pixel of the focus mark is
PRESSES = 100
# The densities at which the window is shown, in dots per inch; it is designed at the first.
DENSITIES = (96, 144, 192)
# Wine centres a window by the frame that Windows would draw round it, which a window manager replaces
# with its own and a bare display leaves out: the client lies where centring it alone puts it, across,
# and lower by half of Wine's caption, whose height no X property tells, at most this at 96 pixels per
# inch.
WINE_CAPTION = 40
# Where the window manager's (openbox's default theme's) close button sits: the right end of the
# title bar, this far left of the frame's right edge, at half the title bar's height.
CLOSE_BUTTON_FROM_RIGHT = 11


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def wait_for(condition, what, timeout=SETTLE_TIMEOUT):
    return desktop.wait_until(condition, what, timeout)


def check_closes(app):
    status = app.close()
    check(status == 0, f"kanvo exited with {status} after its window was closed:\n{app.program.stderr()}")


# The keyboard


def is_focus_blue(rgb):
    return rgb[2] - rgb[0] > FOCUS_BLUE


def control_area(app, control):
    left, top, width, height = (kanvo.scaled(v, app.scale) for v in kanvo.bounds(control))
    return left, top, left + width, top + height


def memo_area(app):
    width, height = app.window.client_size()
    return 0, kanvo.scaled(kanvo.bounds(kanvo.MEMO)[1], app.scale), width, height


def shot(connection, app, area):
    left, top, right, bottom = area
    return connection.image(app.window.id, left, top, right - left, bottom - top)


def is_button(control):
    return kanvo.DESIGN[control, "kind"] == "button"


def buttons():
    return [control for control in kanvo.TAB_ORDER if is_button(control)]


def button_marked(connection, app, button):
    """Whether the button shows the focus mark, its outline in the highlight colour."""
    image = shot(connection, app, control_area(app, button))
    return image.count(is_focus_blue, (0, 0, image.width, image.height)) > 50 * app.scale


def caret_blinks(connection, app):
    """Whether the memo shows a blinking caret, which a text box shows only while it has the focus."""
    area = memo_area(app)
    first = shot(connection, app, area).data
    deadline = time.monotonic() + BLINK_WINDOW
    while time.monotonic() < deadline:
        time.sleep(0.1)
        if shot(connection, app, area).data != first:
            return True
    return False


def focus_shown(connection, app):
    """Where the focus shows: the buttons that show the focus mark, and whether the memo's caret blinks
    (looked for only while no button shows the mark)."""
    marked = [button for button in buttons() if button_marked(connection, app, button)]
    return marked, not marked and caret_blinks(connection, app)


def shows_focus_on(connection, app, control):
    marked, blinks = focus_shown(connection, app)
    return marked == [control] if is_button(control) else blinks


def memo_problem(state, before, now):
    """What is wrong with the memo's text now, given the table's word for it and the text before."""
    if state == "initial":
        want = kanvo.DESIGN[kanvo.MEMO, "text"]
        return None if now == want else f"holds {now[:40]!r}, not the one line {want!r}"
    if state == "press":
        return kanvo.difference(now.split("\n"), kanvo.expected_lines())
    if state == "empty":
        return None if now == "" else f"holds {now[:40]!r}, not nothing"

    if state == "same":
        return None if now == before else "changed"
    if state == "newline":
        added = len(now) == len(before) + 1 and any(
            now[i] == "\n" and now[:i] + now[i + 1 :] == before for i in range(len(now))
        )
        return None if added else "is not what it held with one line break more"
    raise ValueError(f"keyboard.table: unknown memo word {state!r}")


def run_keyboard(display, args):
    rows = kanvo.read_keyboard(args.table)
    with x11.Connection(display.name) as connection:
        connection.watch_maps()
        with kanvo.Kanvo(display, args.kanvo) as app:
            before = None
            for number, (key, focus, memo) in enumerate(rows, start=1):
                if key != "start":
                    app.window.key(key)
                # The answer comes once kanvo has handled the key; the mark follows with the repaint.
                connection.ping(app.window.id, desktop.TIMEOUT)
                try:
                    wait_for(lambda: shows_focus_on(connection, app, focus), f"{focus} to show the focus")
                except TimeoutError:
                    marked, blinks = focus_shown(connection, app)
                    mark = "its focus mark" if is_button(focus) else "a blinking caret"
                    sys.exit(f"FAIL: row {number} ({key}): keyboard.table gives {focus} the focus, expected to "
                             f"show {mark} in {control_area(app, focus)} (left, top, right, bottom); the "
                             f"buttons showing the mark: {marked or 'none'}, caret blinking: {blinks}")
                if key == "start":
                    shot(connection, app, (0, 0, *app.window.client_size())).save_png(
                        os.path.join(args.keep, f"{args.name}-focus-at-start.png")
                    )
                # Reading the memo clicks into it; afterwards the caret goes to the start (which also
                # ends the selection) and Tab takes the focus back where the row left it.
                now = app.memo_text()
                problem = memo_problem(memo, before, now)
                check(problem is None, f"row {number} ({key}): {kanvo.MEMO} {problem} (keyboard.table: {memo})")
                before = now
                app.window.key("ctrl+Home")
                order = kanvo.TAB_ORDER
                for _ in range((order.index(focus) - order.index(kanvo.MEMO)) % len(order)):
                    app.window.key("Tab")
                print(f"row {number}: {key:<10} {focus:<8} {memo}")
            check_closes(app)


# Scaling


def is_dark(rgb):
    return max(rgb) < 100


def measure(connection, app):
    """The window's controls and texts as shown, in pixels of the screen."""
    width, height = app.window.client_size()
    image = connection.image(app.window.id, 0, 0, width, height)
    background = image.rgb(1, 1)
    memo_top = kanvo.scaled(kanvo.bounds(kanvo.MEMO)[1], app.scale)
    # Each button as drawn, looked for in its designed place and a little around it.
    margin = kanvo.scaled(2, app.scale)
    drawn = {}
    for name in buttons():
        left, top, right, bottom = control_area(app, name)
        # Short of the memo, whose top edge may lie a pixel above its designed place by rounding.
        area = (max(0, left - margin), max(0, top - margin), min(width, right + margin),
                min(bottom + margin, memo_top - 1))
        drawn[name] = image.bounds(lambda p: p != background, area)
    # The memo's top edge, where its left edge begins, left of the buttons.
    top = next((y for y in range(height) if image.rgb(0, y) != background), None)
    inset = kanvo.scaled(3, app.scale)
    button = drawn[kanvo.BUTTON]
    # Inside the dotted focus rectangle that a Windows button may draw round its caption.
    within = kanvo.scaled(5, app.scale)
    inside = (*(c + within for c in button[:2]), *(c - within for c in button[2:])) if button else (0, 0, 0, 0)
    caption = image.bounds(is_dark, inside)
    # The first line of the memo's text, as designed.
    line = (inset, memo_top + inset, kanvo.scaled(100, app.scale), memo_top + kanvo.scaled(40, app.scale))
    text = image.bounds(is_dark, line)
    # The memo's outer edges as drawn: across its middle row, and down a column left of its scroll bar.
    middle = (memo_top + height) // 2
    across = image.bounds(lambda p: p != background, (0, middle, width, middle + 1))
    down = image.bounds(lambda p: p != background, (width // 4, memo_top, width // 4 + 1, height))
    return {
        "buttons": drawn,
        "memo_top": top,
        "memo_left": across[0] if across else None,
        "memo_right": across[2] - 1 if across else None,
        "memo_bottom": down[3] - 1 if down else None,
        "caption_height": caption[3] - caption[1] if caption else 0,
        "memo_text_height": text[3] - text[1] if text else 0,
    }, image


def check_layout(connection, app, name, size):
    """Each button drawn in its designed place, the memo below them to the client area's edges."""
    scale = app.scale
    shown, image = measure(connection, app)
    # Where the scale is not whole, an edge may round apart from its corner and size.
    slack = 0 if scale.is_integer() else 1
    for button, drawn in shown["buttons"].items():
        want_button = control_area(app, button)
        check(
            drawn and all(abs(a - b) <= slack for a, b in zip(drawn, want_button)),
            f"{name}: {button} is drawn over {drawn} (left, top, right, bottom), expected {want_button} "
            f"within {slack} pixels, its bounds in design.table at this scale",
        )
    memo_top = kanvo.bounds(kanvo.MEMO)[1] * scale
    check(
        shown["memo_top"] is not None and abs(shown["memo_top"] - memo_top) <= slack,
        f"{name}: {kanvo.MEMO}'s top edge is at {shown['memo_top']} in column 0, expected {memo_top} within "
        f"{slack} pixels",
    )
    # The memo fills the client area to its right and bottom edges. Qt draws the frame's far lines on the
    # first screen pixel of the design's last one (docs/limits.md), so they may stop short of the edge
    # by the rest of that pixel, and no more: a memo a design pixel short falls outside.
    last = kanvo.scaled(1, scale)
    edges = (shown["memo_left"], shown["memo_right"], shown["memo_bottom"])
    check(
        edges[0] == 0 and None not in edges and edges[1] >= size[0] - last and edges[2] >= size[1] - last,
        f"{name}: {kanvo.MEMO} is drawn from column {edges[0]} to {edges[1]} and down to row {edges[2]} of a "
        f"{size[0]} x {size[1]} client area; expected from column 0 to within its last {last} columns and "
        "rows",
    )
    return shown, image


def check_scaled_window(connection, app, name, base):
    scale = app.scale
    want = kanvo.client_size(scale)
    screen = connection.screen_size()

    def placed():
        """The client size, the outer size and the outer corner that the rule gives for it, and whether
        the window is there; a window manager may frame and move the window a little after it shows."""
        size = app.window.client_size()
        left, right, top, bottom = connection.frame_extents(app.window.id)
        outer = (size[0] + left + right, size[1] + top + bottom)
        corner = tuple(max(0, (s - o) // 2) for s, o in zip(screen, outer))
        at = (corner[0] + left, corner[1] + top)
        # The program places and sizes its window in Qt's units: exact where the scale factor and the
        # window manager's frame are whole in them, otherwise a pixel may go to rounding.
        whole = scale.is_integer() and all(e % scale == 0 for e in (left, right, top, bottom))
        slack = 0 if whole else 1
        x, y = app.window.position()
        there = all(abs(a - b) <= slack for a, b in zip((*size, at[0]), (*want, x)))
        if kanvo.RUNNER:
            alone = (screen[1] - size[1]) // 2
            there = there and alone <= y <= alone + kanvo.scaled(WINE_CAPTION, scale) // 2
        else:
            there = there and abs(at[1] - y) <= slack
        return there, size, outer, corner, slack

    try:
        wait_for(lambda: placed()[0], "the window to have its size and be centred")
    except TimeoutError:
        _, size, outer, corner, slack = placed()
        sys.exit(
            f"FAIL: {name}: the client area is {size[0]} x {size[1]} (expected {want[0]} x {want[1]}, within "
            f"{slack}) at "
            f"{app.window.position()}; an outer size of {outer[0]} x {outer[1]} puts the outer corner at "
            f"{corner}"
        )
    _, size, outer, corner, _ = placed()

    shown, image = check_layout(connection, app, name, size)
    if base is not None:
        for text in ("caption_height", "memo_text_height"):
            want_height = base[text] * scale
            check(
                abs(shown[text] - want_height) <= 1,
                f"{name}: the {text.replace('_', ' ')} is {shown[text]} pixels, expected {want_height} "
                "within a pixel "
                f"({base[text]} at 96 pixels per inch)",
            )
    print(
        f"{name}: client {size[0]} x {size[1]}, outer {outer[0]} x {outer[1]} at {corner}, client at "
        f"{app.window.position()}; buttons {shown['buttons']}, memo top {shown['memo_top']}, right "
        f"{shown['memo_right']}, bottom {shown['memo_bottom']}; ink heights: "
        "caption "
        f"{shown['caption_height']}, memo text {shown['memo_text_height']}"
    )
    return shown, image, outer, corner


def run_scaling(display, args):
    cases = [(display, f"{dpi}-dpi", dpi, False) for dpi in DENSITIES]
    if args.dpi_display_file:
        dense = desktop.Display(desktop.display_in(args.dpi_display_file))
        cases.append((dense, f"xft-dpi-{args.dpi}", args.dpi, True))
    base = None
    for on, name, dpi, by_display in cases:
        given = contextlib.nullcontext({}) if by_display else kanvo.density(on, dpi)
        with given as env, x11.Connection(on.name) as connection, \
                kanvo.Kanvo(on, args.kanvo, scale=dpi / 96, env=env) as app:
            shown, image, outer, corner = check_scaled_window(connection, app, name, base)
            path = os.path.join(args.keep, f"{args.name}-{name}.png")
            if outer == (image.width, image.height):
                image.save_png(path)
            else:
                connection.image(None, *corner, *outer).save_png(path)
            check_line_pitch(connection, app, name, shown, base)
            base = base or shown
            check_closes(app)


def check_line_pitch(connection, app, name, shown, base):
    """A press lists its lines, which lie as far apart as the memo's font is high: more than its character
    height, and at other densities the distance at the design's density scaled, within a pixel."""
    area = memo_area(app)
    start = shot(connection, app, area).data
    app.press()
    pitch = line_pitch(settled(connection, app, area, unlike=start), app.scale)
    problem = kanvo.difference(app.memo_lines(), kanvo.expected_lines())
    check(problem is None, f"{name}: after a press: {problem}")
    shown["line_pitch"] = pitch
    if base is None:
        height = int(kanvo.DESIGN[kanvo.MEMO, "font-height"])
        check(pitch is not None and pitch > height, f"{name}: {kanvo.MEMO}'s lines are {pitch} pixels apart, "
              f"expected more than its font's character height of {height} (design.table)")
    else:
        want = base["line_pitch"] * app.scale
        check(pitch is not None and abs(pitch - want) <= 1, f"{name}: {kanvo.MEMO}'s lines are {pitch} pixels "
              f"apart, expected {want} within a pixel ({base['line_pitch']} at 96 pixels per inch)")
    print(f"{name}: a press lists its lines, {pitch} pixels apart")


# Exact sizes


def run_rectangles(display, args):
    width, height = kanvo.CLIENT_SIZE
    with x11.Connection(display.name) as connection:
        connection.watch_maps()
        with kanvo.Kanvo(display, args.kanvo) as app:
            app.press()
            for size in ((420, 500), (200, 120), (600, height), (width, 600), (width, height)):
                app.window.resize(*size)
                connection.ping(app.window.id, desktop.TIMEOUT)
                settled(connection, app, (0, 0, *size))
                shown, _ = check_layout(connection, app, f"at {size[0]} x {size[1]}", size)
                print(f"at {size[0]} x {size[1]}: buttons {shown['buttons']}, {kanvo.MEMO} from row "
                      f"{shown['memo_top']} to {shown['memo_bottom']}, columns 0 to {shown['memo_right']}")
            problem = kanvo.difference(app.memo_lines(), kanvo.expected_lines())
            check(problem is None, f"after the resizing: {problem}")
            check_closes(app)


# The icon


def png_argb(path):
    """The PNG's pixels as 32-bit ARGB values, the form of _NET_WM_ICON."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    rgba = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    pixels = [
        (rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
        for i in range(0, len(rgba), 4)
    ]
    return (width, height), pixels


def looks_alike(a, b):
    """Whether two ARGB pixels look alike: the same opacity, and colours within one step once weighted
    by it (a toolkit that keeps its pictures premultiplied loses the colour of nearly clear pixels)."""
    alpha = a >> 24
    if alpha != b >> 24:
        return False
    return all(abs(((a >> s) & 255) * alpha - ((b >> s) & 255) * alpha) <= 255 for s in (0, 8, 16))


def run_icon(display, args):
    size, picture = png_argb(args.icon)
    with x11.Connection(display.name) as connection, kanvo.Kanvo(display, args.kanvo) as app:
        icons = wait_for(lambda: connection.icons(app.window.id), "the window to carry an icon")
        check(size in icons, f"the window's icons are {sorted(icons)}, none of {size[0]} x {size[1]}")
        wrong = sum(1 for a, b in zip(icons[size], picture) if not looks_alike(a, b))
        check(wrong == 0, f"{wrong} of the {size[0]} x {size[1]} icon's pixels differ from {args.icon}")
        print(f"the window carries the {size[0]} x {size[1]} icon of {os.path.basename(args.icon)}")
        check_closes(app)


# The window manager's close button


def run_close_button(display, args):
    with x11.Connection(display.name) as connection, kanvo.Kanvo(display, args.kanvo) as app:
        left, right, top, _ = wait_for(
            lambda: (extents := connection.frame_extents(app.window.id))[2] and extents, "a frame"
        )
        x, y = app.window.position()
        width, _ = app.window.client_size()
        button = (x + width + right - CLOSE_BUTTON_FROM_RIGHT, y - top // 2)
        connection.image(None, x - left, y - top, width + left + right, top).save_png(
            os.path.join(args.keep, f"{args.name}-title-bar.png")
        )
        display.run("xdotool", "mousemove", str(button[0]), str(button[1]), "click", "1")
        try:
            status = app.program.wait(SETTLE_TIMEOUT)
        except subprocess.TimeoutExpired:
            sys.exit(f"FAIL: kanvo still runs after a click on the close button at {button}")
        check(
            status == 0,
            f"kanvo exited with {status} after its close button was clicked:\n{app.program.stderr()}",
        )
        print(f"the close button at {button} ended kanvo with exit status 0")


# Repeated presses


def settled(connection, app, area, unlike=None):
    """What the area shows once it stops changing (two pictures in a row alike), unlike a picture."""
    last = [None]

    def steady():
        now = shot(connection, app, area)
        same = last[0] is not None and now.data == last[0].data and now.data != unlike
        last[0] = now
        return now if same else None

    return wait_for(steady, "the window to settle")


def is_ink(rgb):
    """Text as the memo draws it: Wine's smoothed strokes are lighter than Qt's, grey on white."""
    return max(rgb) < 160


def ink_bands(image, scale, most):
    """The first few lines of text that the memo shows, top to bottom, as [top, right end] each."""
    bands = []
    inside = False
    for y in range(kanvo.scaled(2, scale), image.height):
        ink = image.bounds(is_ink, (kanvo.scaled(2, scale), y, image.width - kanvo.scaled(20, scale), y + 1))
        if ink and not inside:
            bands.append([y, ink[2]])
        elif ink:
            bands[-1][1] = max(bands[-1][1], ink[2])
        inside = ink is not None
        if len(bands) > most:
            break
    return bands


def first_line_shown(image, scale):
    """Whether the memo shows its first line at the top: "-1", short, and then a long line."""
    bands = ink_bands(image, scale, 2)
    return len(bands) >= 2 and bands[0][1] < kanvo.scaled(30, scale) and bands[1][1] > kanvo.scaled(60, scale)


def line_pitch(image, scale):
    """The distance from the top of the memo's second line to the top of its third, whose digits stand
    alike, or None when it shows fewer."""
    bands = ink_bands(image, scale, 3)
    return bands[2][0] - bands[1][0] if len(bands) >= 3 else None


def run_no_blank(display, args):
    with x11.Connection(display.name) as connection, kanvo.Kanvo(display, args.kanvo) as app:
        area = memo_area(app)
        start = shot(connection, app, area).data
        app.press()
        try:
            after_press = settled(connection, app, area, unlike=start)
        except TimeoutError:
            shot(connection, app, area).save_png(os.path.join(args.keep, f"{args.name}-memo-after-a-press.png"))
            sys.exit(f"FAIL: after a press of {kanvo.BUTTON}, {kanvo.MEMO} in {area} (left, top, right, bottom) "
                     f"still shows what it showed at start, or does not settle within {SETTLE_TIMEOUT} s; "
                     f"see {args.keep}")
        after_press.save_png(os.path.join(args.keep, f"{args.name}-memo-after-a-press.png"))
        check(first_line_shown(after_press, app.scale), "after a press the memo does not show its first line")
        odd = []
        for press in range(1, args.presses + 1):
            app.press(delay_ms=0)
            now = shot(connection, app, area)
            if now.data != after_press.data:
                odd.append(press)
                if len(odd) <= 3:
                    now.save_png(os.path.join(args.keep, f"{args.name}-memo-at-press-{press}.png"))
        check(not odd, f"{len(odd)} of {args.presses} screenshots show the memo otherwise than after a press "
              f"(presses {odd[:10]}); see {args.keep}")
        # Scrolled away from the top, a press still leaves the first line in view.
        app.window.display.run(
            "xdotool", "mousemove", "--window", str(app.window.id), *map(str, app.at(kanvo.middle(kanvo.MEMO))),
            "click", "--repeat", "10", "--delay", "5", "5",
        )
        scrolled = settled(connection, app, area, unlike=after_press.data)
        check(not first_line_shown(scrolled, app.scale), "the memo did not scroll")
        app.press()
        wait_for(lambda: shot(connection, app, area).data == after_press.data, "the first line to be shown")
        problem = kanvo.difference(app.memo_lines(), kanvo.expected_lines())
        check(problem is None, f"after {args.presses + 2} presses: {problem}")
        print(f"{args.presses} screenshots, one after each press: the memo shows its 502 lines, first at top")
        check_closes(app)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    on_display = kanvo.display_options()
    on_display.add_argument("--keep", required=True, help="folder for the screenshots")
    on_display.add_argument("--name", required=True, help="what the screenshots' names begin with")
    commands = parser.add_subparsers(dest="command", required=True)
    keyboard = commands.add_parser("keyboard", parents=[on_display])
    keyboard.add_argument("--table", required=True, help="keyboard.table")
    scaling = commands.add_parser("scaling", parents=[on_display])
    scaling.add_argument("--dpi-display-file", help="state file of a display with Xft.dpi set, for kanvo")
    scaling.add_argument("--dpi", type=int, help="the Xft.dpi of that display")
    icon = commands.add_parser("icon", parents=[on_display])
    icon.add_argument("--icon", required=True, help="the PNG that the desktop entry's icon is")
    commands.add_parser("close-button", parents=[on_display])
    commands.add_parser("rectangles", parents=[on_display])
    no_blank = commands.add_parser("no-blank", parents=[on_display])
    no_blank.add_argument("--presses", type=int, default=PRESSES)
    args = parser.parse_args()
    os.makedirs(args.keep, exist_ok=True)
    commands = {
        "keyboard": run_keyboard,
        "scaling": run_scaling,
        "icon": run_icon,
        "close-button": run_close_button,
        "rectangles": run_rectangles,
        "no-blank": run_no_blank,
    }
    kanvo.run_on_display(commands[args.command], args)


if __name__ == "__main__":
    main()
