"""Checks of Kanvo's Windows installer.

  check_msi.py tables --msiinfo MSIINFO --msi MSI --arch x86|x64 --version V --vendor V --upgrade-code GUID
      the package's tables, read back with msiinfo: what it installs where, its shortcut, its entry in
      the installed programs, its upgrade rule, and that it runs no custom action;

  check_msi.py lifecycle --msi MSI --upgrade-msi MSI --stage DIR --driver EXE --prefix DIR ...
      the package under Wine, in a prefix of its own: installed with msiexec /i /qn, its Start menu
      shortcut starts the installed program, whose button gives the test run's lines; installed again
      and removed again without harm; removed with msiexec /x /qn, leaving the prefix's files and
      registry as they were; replaced by a later version of itself, which it cannot replace.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

# msiexec's exit codes: success, "this action is only valid for products that are installed", and
# "a fatal error during installation", which a launch condition that fails gives.
# Wine hands a Windows program's exit code to Unix, which keeps its low byte only.
SUCCESS = 0
UNKNOWN_PRODUCT = 1605 & 0xFF
INSTALL_FAILURE = 1603 & 0xFF
INSTALL_DIR = "drive_c/Program Files/Kanvo"
PROGRAMS_MENU = "Start Menu/Programs/Kanvo.lnk"
# Windows Installer's own cache of installed packages and their icons.
INSTALLER_CACHE = "drive_c/windows/Installer"
UNINSTALL_KEY = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
# The keys of Windows Installer's own store, which the first install of any package makes and which
# stay, empty, when the last package is gone; on Windows they exist before any package.
INSTALLER_STORE = {
    r"Software\\Classes\\Installer\\Features",
    r"Software\\Classes\\Installer\\Products",
    r"Software\\Classes\\Installer\\UpgradeCodes",
    r"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes",
    r"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components",
    r"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products",
}
# Where Windows Installer notes the places it installed a product from.
SOURCE_LIST = re.compile(r"\\\\SourceList(\\\\Net)?$")
# Values that Wine rewrites at every start of a session, whatever runs in it.
VOLATILE_VALUE = re.compile(r'^"DriverDateData"=')

failures = []


def check(passed, what):
    print(("ok      " if passed else "FAILED  ") + what, flush=True)
    if not passed:
        failures.append(what)
    return passed


def msi_table(msiinfo, msi, table):
    """The rows of one table as dictionaries of column to text."""
    # msiinfo writes a table's binary columns (the Icon table's pictures) as files into its working
    # folder.
    with tempfile.TemporaryDirectory(prefix="msiinfo-") as folder:
        text = subprocess.run([msiinfo, "export", os.path.abspath(msi), table], check=True, capture_output=True,
                              text=True, cwd=folder).stdout
    lines = text.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    # Line 1 holds the column types, line 2 the table's name and keys.
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def tables(args):
    msi = args.msi
    properties = {row["Property"]: row["Value"] for row in msi_table(args.msiinfo, msi, "Property")}
    expected = {
        "ProductName": "Kanvo",
        "ProductVersion": args.version,
        "Manufacturer": args.vendor,
        "UpgradeCode": "{" + args.upgrade_code + "}",
        "ALLUSERS": "1",
        "ARPPRODUCTICON": "kanvo.exe",
    }
    for name, value in expected.items():
        check(properties.get(name) == value, f"Property {name} = {value!r} (is {properties.get(name)!r})")

    summary = subprocess.run([args.msiinfo, "suminfo", msi], check=True, capture_output=True, text=True).stdout
    platform = {"x86": "Intel", "x64": "x64"}[args.arch]
    check(f"Template: {platform};1033" in summary, f"the package is for the {platform} platform")

    directories = {row["Directory"]: row for row in msi_table(args.msiinfo, msi, "Directory")}
    program_files = {"x86": "ProgramFilesFolder", "x64": "ProgramFiles64Folder"}[args.arch]
    install_dir = directories.get("INSTALLDIR", {})
    check(
        install_dir.get("Directory_Parent") == program_files and install_dir.get("DefaultDir") == "Kanvo",
        f"it installs into {program_files}\\Kanvo",
    )
    components = {row["Component"]: row for row in msi_table(args.msiinfo, msi, "Component")}
    files = {row["FileName"]: row for row in msi_table(args.msiinfo, msi, "File")}
    # Component attribute 256: a 64-bit component, which goes where 64-bit programs go.
    want_64 = args.arch == "x64"
    for name in ("kanvo.exe", "trelix.dll"):
        component = components.get(files.get(name, {}).get("Component_"), {})
        check(component.get("Directory_") == "BINDIR", f"{name} goes to Kanvo\\{directories['BINDIR']['DefaultDir']}")
        check((int(component.get("Attributes", "0")) & 256 != 0) == want_64, f"{name}'s component is {args.arch}")
    documents = [name for name, row in files.items() if components[row["Component_"]]["Directory_"] == "INSTALLDIR"]
    check(any(name.upper().startswith("LICENSE") for name in documents), f"the license is installed ({documents})")
    check(any(name.upper().startswith("README") for name in documents), f"the readme is installed ({documents})")

    shortcuts = msi_table(args.msiinfo, msi, "Shortcut")
    program = files.get("kanvo.exe", {}).get("File")
    check(
        [(row["Directory_"], row["Name"], row["Target"]) for row in shortcuts]
        == [("ProgramMenuFolder", "Kanvo", f"[#{program}]")],
        f"one Start menu shortcut, Kanvo, a plain link to kanvo.exe ({shortcuts})",
    )
    icons = [row["Name"] for row in msi_table(args.msiinfo, msi, "Icon")]
    check(icons == ["kanvo.exe"], f"the installed programs' icon is kanvo.exe's ({icons})")

    upgrades = msi_table(args.msiinfo, msi, "Upgrade")
    # Attribute 1: versions from VersionMin on, here every earlier one, are found and then removed.
    replaces = [
        row
        for row in upgrades
        if row["UpgradeCode"] == expected["UpgradeCode"] and row["VersionMax"] == args.version
        and row["Attributes"] == "1" and row["ActionProperty"] == "WIX_UPGRADE_DETECTED"
    ]
    check(len(replaces) == 1, f"earlier versions of the upgrade code are replaced ({upgrades})")
    conditions = [row["Condition"] for row in msi_table(args.msiinfo, msi, "LaunchCondition")]
    check(conditions == ["NOT WIX_DOWNGRADE_DETECTED"], f"it refuses to replace a later version ({conditions})")
    sequence = [row["Action"] for row in msi_table(args.msiinfo, msi, "InstallExecuteSequence")]
    check("RemoveExistingProducts" in sequence, "the install removes what it replaces")
    custom = msi_table(args.msiinfo, msi, "CustomAction")
    check(custom == [], f"no custom actions ({custom})")


class Wine:
    """Programs run in the test's own prefix, on the test's display."""

    def __init__(self, args):
        self.args = args
        self.prefix = args.prefix
        self.env = dict(
            os.environ,
            WINEPREFIX=args.prefix,
            WINEDEBUG="-all",
            # winemenubuilder would copy the shortcut into the desktop's menus outside the prefix.
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
        )

    def create(self):
        subprocess.run(
            [self.args.prefix_script, "create", self.prefix, self.args.wine_arch,
             self.prefix + "-session.log", self.args.keeper,
             self.args.wine, self.args.wineboot, self.args.wineserver],
            env=self.env, check=True, stdin=subprocess.DEVNULL)

    def run(self, *command):
        return subprocess.run([self.args.wine, *command], env=self.env, stdin=subprocess.DEVNULL).returncode

    def msiexec(self, *command):
        return self.run("msiexec", *command, "/qn")

    def stop(self):
        """Ends the session, which writes the registry to its files."""
        subprocess.run([self.args.wineserver, "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run([self.args.wineserver, "-w"], env=self.env, check=True)

    def windows_path(self, relative):
        assert relative.startswith("drive_c/")
        return "C:\\" + relative[len("drive_c/"):].replace("/", "\\")


def read_registry(path):
    """A Wine registry file as {key: [value lines]}, without the times Wine stamps on keys."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as file:
        for line in file:
            line = line.rstrip("\n")
            header = re.match(r"^\[(.*)\](?: \d+)?$", line)
            if header:
                current = keys.setdefault(header.group(1), [])
            elif current is not None and line and not line.startswith("#time=") and not VOLATILE_VALUE.match(line):
                current.append(line)
    return keys


def snapshot(wine):
    """The prefix's files (path to size, or None for a folder) and registry, with the session ended."""
    wine.stop()
    files = {}
    for root, folders, names in os.walk(wine.prefix):
        for name in folders:
            files[os.path.relpath(os.path.join(root, name), wine.prefix)] = None
        for name in names:
            path = os.path.join(root, name)
            if not name.endswith(".reg"):
                files[os.path.relpath(path, wine.prefix)] = os.lstat(path).st_size
    registry = {}
    for hive in ("system.reg", "user.reg", "userdef.reg"):
        for key, values in read_registry(os.path.join(wine.prefix, hive)).items():
            registry[f"{hive}:{key}"] = values
    return files, registry


def differences(before, after):
    """What after holds that before does not (added), what it lacks (removed) and what changed."""
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(name for name in set(before) & set(after) if before[name] != after[name])
    return added, removed, changed


def check_same(before, after, what, allowed_keys=(), unread_keys=None):
    """The prefix as before, apart from the allowed keys, when they are empty, and the keys
    unread_keys matches."""
    files = differences(before[0], after[0])
    keys = differences(*({key: values for key, values in state[1].items()
                          if not (unread_keys and unread_keys.search(key))} for state in (before, after)))
    keys = ([key for key in keys[0] if not (key in allowed_keys and after[1][key] == [])], keys[1], keys[2])
    for kind, (added, removed, changed), state in (("files", files, 0), ("registry keys", keys, 1)):
        shown = [f"{name}: {before[state][name]} -> {after[state][name]}" for name in changed[:4]]
        check(not (added or removed or changed),
              f"{what}: {kind} as before (added {added[:8]}, removed {removed[:8]}, changed {shown})")


def uninstall_entries(registry):
    """The installed programs' entries: {product code: values}."""
    entries = {}
    prefix = "system.reg:" + UNINSTALL_KEY + "\\\\"
    for key, values in registry.items():
        if key.startswith(prefix):
            entries[key[len(prefix):]] = dict(line.split("=", 1) for line in values if "=" in line)
    return entries


def check_installed(wine, stage, before, after, version, vendor):
    added_files = sorted(set(after[0]) - set(before[0]))
    install = {path for path in added_files if path == INSTALL_DIR or path.startswith(INSTALL_DIR + "/")}
    expected = {INSTALL_DIR + "/" + path for path in stage}
    expected |= {os.path.dirname(path) for path in expected}
    check(install == expected, f"installs {sorted(expected)} ({sorted(install)})")
    for path, source in stage.items():
        with open(os.path.join(wine.prefix, INSTALL_DIR, path), "rb") as installed, open(source, "rb") as built:
            check(installed.read() == built.read(), f"{path} is the install tree's")
    shortcuts = [path for path in added_files if path.endswith(PROGRAMS_MENU)]
    others = [path for path in added_files
              if path not in install and path not in shortcuts and not path.startswith(INSTALLER_CACHE)]
    check(len(shortcuts) == 1, f"one shortcut in the Start menu ({shortcuts})")
    check(others == [], f"nothing else but Windows Installer's cache ({others})")

    entries = uninstall_entries(after[1])
    check(len(entries) == 1, f"one entry in the installed programs ({sorted(entries)})")
    for code, values in entries.items():
        for name, value in (("DisplayName", "Kanvo"), ("Publisher", vendor), ("DisplayVersion", version)):
            shown = values.get(f'"{name}"')
            check(shown == f'"{value}"', f"its {name} is {value} ({shown})")
        check(values.get('"UninstallString"', "").endswith(f'MsiExec.exe /X{code}"'), "it is removed by msiexec /x")
    icons = [line for values in after[1].values() for line in values if line.startswith('"ProductIcon"=')]
    check(len(icons) == 1 and "Installer" in icons[0] and icons[0].endswith('kanvo.exe"'),
          f"the entry shows the program's icon ({icons})")
    return shortcuts[0] if shortcuts else None, entries


def lifecycle(args):
    # The files the package must install: the install tree's program folder and the documents at its
    # root, as the install rules lay them out.
    stage = {}
    for name in sorted(os.listdir(args.stage)):
        if os.path.isfile(os.path.join(args.stage, name)):
            stage[name] = os.path.join(args.stage, name)
    for name in (args.program, args.library):
        stage[f"{args.bindir}/{name}"] = os.path.join(args.stage, args.bindir, name)
    wine = Wine(args)
    wine.create()
    try:
        # The prefix's first sessions rewrite parts of the registry that no package touches (the
        # desktop's, the display devices' and the network cards' keys): the session that made the
        # prefix, and the first one after it. Removing a package that is not installed, in a session
        # of its own, lets them settle and does nothing else.
        wine.stop()
        check(wine.msiexec("/x", args.msi) == SUCCESS, "msiexec /x of a package not installed: exit 0, nothing to do")
        empty = snapshot(wine)

        check(wine.msiexec("/i", args.msi) == SUCCESS, "msiexec /i installs the package")
        installed = snapshot(wine)
        shortcut, entries = check_installed(wine, stage, empty, installed, args.version, args.vendor)
        if shortcut:
            program = wine.windows_path(f"{INSTALL_DIR}/{args.bindir}/{args.program}")
            driven = subprocess.run([args.wine, args.driver, "shortcut", wine.windows_path(shortcut), program,
                                     args.design, args.press],
                                    env=wine.env, stdin=subprocess.DEVNULL).returncode
            check(driven == 0, "the shortcut starts the installed program, and a press gives the 502 lines")

        check(wine.msiexec("/i", args.msi) == SUCCESS,
              "msiexec /i of the installed package again: exit 0, nothing to do")
        # Windows Installer notes once more where the package came from.
        check_same(installed, snapshot(wine), "installed twice", unread_keys=SOURCE_LIST)

        check(wine.msiexec("/x", args.msi) == SUCCESS, "msiexec /x removes the package")
        removed = snapshot(wine)
        check_same(empty, removed, "removed", {"system.reg:" + key for key in INSTALLER_STORE})
        check(wine.msiexec("/x", args.msi) == SUCCESS, "msiexec /x of the removed package again: exit 0, nothing to do")
        for code in entries:
            check(wine.msiexec("/x", code) == UNKNOWN_PRODUCT,
                  f"msiexec /x {code} after removal: exit 1605, unknown product")
        check_same(removed, snapshot(wine), "removed twice")

        check(wine.msiexec("/i", args.msi) == SUCCESS and wine.msiexec("/i", args.upgrade_msi) == SUCCESS,
              "the package, then a later version of it, installed")
        upgraded = snapshot(wine)
        later = uninstall_entries(upgraded[1])
        check([values.get('"DisplayVersion"') for values in later.values()] == [f'"{args.upgrade_version}"'],
              f"the later version replaces the earlier: one entry, {args.upgrade_version} ({sorted(later)})")
        check(wine.msiexec("/i", args.msi) == INSTALL_FAILURE,
              "the earlier version over the later: exit 1603, refused by its launch condition")
        check_same(upgraded, snapshot(wine), "the earlier version refused")
        check(wine.msiexec("/x", args.upgrade_msi) == SUCCESS, "the later version removed")
        check_same(removed, snapshot(wine), "the later version removed")
    finally:
        wine.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    table_parser = commands.add_parser("tables")
    table_parser.add_argument("--msiinfo", required=True)
    table_parser.add_argument("--arch", choices=("x86", "x64"), required=True)
    table_parser.add_argument("--upgrade-code", required=True)
    life = commands.add_parser("lifecycle")
    life.add_argument("--upgrade-msi", required=True, help="the same package of a later version")
    life.add_argument("--upgrade-version", required=True)
    life.add_argument("--stage", required=True, help="the install tree the package was made from")
    life.add_argument("--bindir", required=True)
    life.add_argument("--program", required=True)
    life.add_argument("--library", required=True)
    life.add_argument("--driver", required=True, help="kanvo_driver.exe")
    life.add_argument("--design", required=True, help="the design table that the driver checks the window against")
    life.add_argument("--press", required=True, help="the lines that a press must show")
    life.add_argument("--prefix", required=True)
    life.add_argument("--prefix-script", required=True)
    life.add_argument("--keeper", required=True, help="the program that holds the session's desktop open")
    life.add_argument("--wine-arch", required=True)
    for tool in ("wine", "wineboot", "wineserver"):
        life.add_argument(f"--{tool}", required=True)
    for sub in (table_parser, life):
        sub.add_argument("--msi", required=True)
        sub.add_argument("--version", required=True)
        sub.add_argument("--vendor", required=True)
    args = parser.parse_args()
    if args.command == "lifecycle":
        lifecycle(args)
    else:
        tables(args)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
