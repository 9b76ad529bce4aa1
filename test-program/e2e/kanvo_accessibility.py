"""Kanvo as a screen reader meets it: the installed program's accessibility tree read through AT-SPI
(Debian's at-spi2-core and its Python client pyatspi), on an accessibility bus that this driver starts
for itself in the D-Bus session it runs in (dbus-run-session), on the suite's X server.

The window is a frame named by its caption, holding the designed controls: a push button named by its
caption whose Press action presses it, and an editable text whose text, read through the Text
interface, is the memo's, the one designed line at start and the lines of a press after the action.
The tree as read (role, name, interfaces, actions, text, children) is printed. Exits non-zero with a
message when a check fails.
"""

import argparse
import os
import shutil
import subprocess
import sys

import desktop
import kanvo

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PACKAGES = "dbus-daemon, at-spi2-core and python3-pyatspi (scripts/bootstrap installs them)"


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")


def require_bus():
    """pyatspi, and the launcher of the accessibility bus; fails naming the packages when one is missing."""
    if not os.access(BUS_LAUNCHER, os.X_OK) or shutil.which("dbus-daemon") is None:
        raise RuntimeError(f"{BUS_LAUNCHER} or dbus-daemon is missing: install {PACKAGES}")
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise RuntimeError("no D-Bus session to start the accessibility bus in: run under dbus-run-session")
    try:
        import pyatspi
    except ImportError:
        raise RuntimeError(f"pyatspi is missing: install {PACKAGES}") from None
    return pyatspi


def wait_for_bus(launcher):
    """Waits until the launcher owns the accessibility bus's name in the session, so that the program
    does not have the session start another launcher for it."""
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION)

    def owned():
        if launcher.poll() is not None:
            raise RuntimeError(f"{BUS_LAUNCHER} exited with {launcher.returncode}")
        reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)),
                                  GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    desktop.wait_until(owned, "the accessibility bus")


def interfaces(node):
    return sorted(node.get_interfaces())


def tree(node, depth=0):
    """The tree under node as lines of role, name, interfaces, actions and text, children indented under
    it."""
    line = f"{'  ' * depth}{node.getRoleName()} {node.name!r} {' '.join(interfaces(node))}"
    if "Action" in interfaces(node):
        line += f", actions {action_names(node)}"
    if "Text" in interfaces(node):
        line += f", text {text_of(node)!r}"
    lines = [line]
    for child in node:
        lines += tree(child, depth + 1)
    return lines


def action_names(node):
    actions = node.queryAction()
    return [actions.getName(i) for i in range(actions.nActions)]


def action_named(node, name):
    """The index of node's action of that name."""
    names = action_names(node)
    check(name in names, f"{node.getRoleName()} {node.name!r} has no action {name!r}, only {names}")
    return names.index(name)


def text_of(node):
    return node.queryText().getText(0, -1)


def run(display, args):
    pyatspi = require_bus()
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=display.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    try:
        wait_for_bus(launcher)
        # Qt makes its window accessible only where the desktop asks for it, unless told always to.
        with kanvo.Kanvo(display, args.kanvo, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as app:

            def application():
                for candidate in pyatspi.Registry.getDesktop(0):
                    if candidate is not None and candidate.get_process_id() == app.program.pid:
                        return candidate
                return None

            found = desktop.wait_until(application, "kanvo on the accessibility bus")
            print("the accessibility tree as read through AT-SPI:")
            print("\n".join(tree(found)))

            windows = list(found)
            check(len(windows) == 1, f"kanvo shows {len(windows)} windows on the bus, not one")
            frame = windows[0]
            role = frame.getRoleName()
            check(frame.getRole() == pyatspi.ROLE_FRAME, f"the window is a {role}, not a frame")
            check(frame.name == kanvo.TITLE, f"the window is named {frame.name!r}, not {kanvo.TITLE!r}")
            controls = list(frame)
            designed = len(kanvo.TAB_ORDER)
            check(len(controls) == designed,
                  f"the window holds {len(controls)} objects, not the {designed} designed controls")

            def control(role, name=None):
                of_role = [c for c in controls if c.getRole() == role and name in (None, c.name)]
                named = f" named {name!r}" if name else ""
                check(len(of_role) == 1, f"the window holds {len(of_role)} objects of role {role}{named}, "
                      f"not one; its objects: {[(c.getRoleName(), c.name) for c in controls]}")
                return of_role[0]

            caption = kanvo.DESIGN[kanvo.BUTTON, "caption"]
            button = control(pyatspi.ROLE_PUSH_BUTTON, caption)
            press = action_named(button, "Press")

            memo = control(pyatspi.ROLE_TEXT)
            check("EditableText" in interfaces(memo) and memo.getState().contains(pyatspi.STATE_EDITABLE),
                  "the text is not editable")
            at_start = kanvo.DESIGN[kanvo.MEMO, "text"]
            check(text_of(memo) == at_start, f"the text reads {text_of(memo)!r} at start, not {at_start!r}")

            check(button.queryAction().doAction(press), "the push button refused its Press action")
            desktop.wait_until(lambda: text_of(memo) != at_start, "the Press action to change the text")
            expected = kanvo.expected_lines()
            problem = kanvo.difference(text_of(memo).split("\n"), expected)
            check(problem is None, f"the text after the Press action: {problem}")
            print(f"the Press action gave the {len(expected)} lines of a press, read as the text")

            status = app.close()
            errors = app.program.stderr()
            check(status == 0, f"kanvo exited with {status} after its window was closed:\n{errors}")
    finally:
        launcher.terminate()
        launcher.wait(desktop.TIMEOUT)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
        parents=[kanvo.display_options()],
    )
    args = parser.parse_args()
    kanvo.run_on_display(run, args)


if __name__ == "__main__":
    main()
