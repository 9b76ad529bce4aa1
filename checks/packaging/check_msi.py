"""Checks of Kanvo's Windows installer.

  check_msi.py tables --msiinfo MSIINFO --msi MSI --arch x86|x64 --name NAME --version V --vendor V ...
      the package's tables, read back with msiinfo: what it installs where, its shortcut, its entry in
      the installed programs and that entry's icon, where it notes its folder and reads it back, its
      upgrade rule, and that it runs no custom action;

  check_msi.py binaries --msiextract MSIEXTRACT --msi MSI --zip ZIP --arch x86|x64 --bindir DIR ...
      the program and the library that the package installs are the archive's, byte for byte;

  check_msi.py lifecycle --msi MSI --upgrade-msi MSI --stage DIR --driver EXE --prefix DIR ...
      the package under Wine, in a prefix of its own: installed with msiexec /i /qn, its Start menu
      shortcut starts the installed program, whose button gives the test run's lines; installed again
      and removed again without harm; removed with msiexec /x /qn, leaving the prefix's files and
      registry as they were; installed into a folder of the user's choice, where a later version of
      itself replaces it, unless another folder is given for that one; and never over a later version;

  check_msi.py side-by-side --package ARCH NAME MSI STAGE --package ... --driver EXE --prefix DIR ...
      the 64-bit and the 32-bit package in one 64-bit prefix, each in its own Program Files folder
      with its own shortcut and entry: installed one after the other, in both orders, removing either
      takes only what it brought, and the other's shortcut still starts its program; and the same
      with both given one folder of the user's choice, where each keeps its architecture's folder.
"""

import argparse
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# msiexec's exit codes: success, "this action is only valid for products that are installed", and
# "a fatal error during installation", which a launch condition that fails gives.
# Wine hands a Windows program's exit code to Unix, which keeps its low byte only.
SUCCESS = 0
UNKNOWN_PRODUCT = 1605 & 0xFF
INSTALL_FAILURE = 1603 & 0xFF
# Where each package goes unless told otherwise: a 32-bit one on a 64-bit Windows to the 32-bit
# programs' folder.
PROGRAM_FILES = {("x64", "win64"): "drive_c/Program Files", ("x86", "win64"): "drive_c/Program Files (x86)",
                 ("x86", "win32"): "drive_c/Program Files"}
PROGRAMS_MENU = "Start Menu/Programs"
# A folder of the user's choice, as the user would type it, with a space in its name.
CHOSEN_FOLDER = r"C:\Tools\My Kanvo"
# Windows Installer's own cache of installed packages and their icons.
INSTALLER_CACHE = "drive_c/windows/Installer"
# The installed programs' entries, of 64-bit packages and, in the 32-bit view, of 32-bit ones.
UNINSTALL_KEY = re.compile(r"^system\.reg:Software\\\\(?:Wow6432Node\\\\)?Microsoft\\\\Windows\\\\CurrentVersion"
                           r"\\\\Uninstall\\\\(\{[^\\]*\})$")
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
# Keys that Wine's own drivers make again at every start of a session: ndis.sys lists the machine's
# network adapters, and a session ended as it does so leaves the list part made or gone.
VOLATILE_KEY = re.compile(r"^Software\\\\(?:Wow6432Node\\\\)?Microsoft\\\\Windows NT\\\\CurrentVersion"
                          r"\\\\NetworkCards(?:\\\\|$)")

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
        "ProductName": args.name,
        "ProductVersion": args.version,
        "Manufacturer": args.vendor,
        "UpgradeCode": "{" + args.upgrade_code + "}",
        "ALLUSERS": "1",
        "ARPPRODUCTICON": "kanvo.ico",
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
    arch_dir = directories.get("ARCHDIR", {})
    check(arch_dir.get("Directory_Parent") == "INSTALLDIR" and arch_dir.get("DefaultDir") == args.arch,
          f"its files go to a folder of their own in it, {args.arch} ({arch_dir})")
    check(directories.get("BINDIR", {}).get("Directory_Parent") == "ARCHDIR", f"the programs' folder is in {args.arch}")
    components = {row["Component"]: row for row in msi_table(args.msiinfo, msi, "Component")}
    files = {row["FileName"]: row for row in msi_table(args.msiinfo, msi, "File")}
    # Component attribute 256: a 64-bit component, which goes where 64-bit programs go and writes to the
    # 64-bit view of the registry.
    want_64 = args.arch == "x64"

    def is_64(component):
        return int(component.get("Attributes", "0")) & 256 != 0

    for name in ("kanvo.exe", "trelix.dll"):
        component = components.get(files.get(name, {}).get("Component_"), {})
        check(component.get("Directory_") == "BINDIR",
              f"{name} goes to Kanvo\\{args.arch}\\{directories['BINDIR']['DefaultDir']}")
        check(is_64(component) == want_64, f"{name}'s component is {args.arch}")
    documents = [name for name, row in files.items() if components[row["Component_"]]["Directory_"] == "ARCHDIR"]
    check(any(name.upper().startswith("LICENSE") for name in documents), f"the license is installed ({documents})")
    check(any(name.upper().startswith("README") for name in documents), f"the readme is installed ({documents})")

    shortcuts = msi_table(args.msiinfo, msi, "Shortcut")
    program = files.get("kanvo.exe", {}).get("File")
    check(
        [(row["Directory_"], row["Name"], row["Target"]) for row in shortcuts]
        == [("ProgramMenuFolder", args.name, f"[#{program}]")],
        f"one Start menu shortcut, {args.name}, a plain link to kanvo.exe ({shortcuts})",
    )
    # Windows keeps a copy of the icon for every product installed: it is the icon file alone.
    with tempfile.TemporaryDirectory(prefix="msiinfo-") as folder:
        text = subprocess.run([args.msiinfo, "export", os.path.abspath(msi), "Icon"], check=True, capture_output=True,
                              text=True, cwd=folder).stdout
        icons = [line.split("\t")[0] for line in text.replace("\r", "").split("\n")[3:] if line]
        streams = [contents(os.path.join(folder, "Icon", f"Icon.{name}")) for name in icons]
    check(icons == ["kanvo.ico"] and streams == [contents(args.icon)],
          f"the installed programs' icon is {args.icon}, byte for byte ({icons})")

    # Root 2 is HKEY_LOCAL_MACHINE.
    values = msi_table(args.msiinfo, msi, "Registry")
    check([(row["Root"], row["Key"], row["Value"]) for row in values] == [("2", args.folder_key, "[INSTALLDIR]")],
          f"one registry value, HKLM\\{args.folder_key}, notes the install folder ({values})")
    noted = values[0] if values else {}
    check(is_64(components.get(noted.get("Component_"), {})) == want_64,
          f"it is written to the {args.arch} view of the registry")
    # RegLocator type 2: the value itself; 16: in the 64-bit view.
    locators = {row["Signature_"]: row for row in msi_table(args.msiinfo, msi, "RegLocator")}
    searches = [(row["Property"], locators.get(row["Signature_"], {})) for row in msi_table(args.msiinfo, msi, "AppSearch")]
    check([(name, found.get("Root"), found.get("Key"), found.get("Name"), found.get("Type")) for name, found in searches]
          == [("INSTALLDIR", "2", args.folder_key, noted.get("Name"), str(2 | (16 if want_64 else 0)))],
          f"INSTALLDIR is read back from that value, in the same view ({searches})")
    for sequence in ("InstallUISequence", "InstallExecuteSequence"):
        conditions = [row["Condition"] for row in msi_table(args.msiinfo, msi, sequence) if row["Action"] == "AppSearch"]
        check(conditions == ["NOT INSTALLDIR"], f"{sequence} reads it only when no folder is given ({conditions})")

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


def binaries(args):
    """The package's program and library against the archive's members of the same names."""
    with tempfile.TemporaryDirectory(prefix="msiextract-") as folder:
        subprocess.run([args.msiextract, "--directory", folder, os.path.abspath(args.msi)], check=True,
                       stdout=subprocess.DEVNULL)
        # msiextract names the 32-bit programs' folder and leaves the 64-bit one's out.
        extracted_files = [os.path.join(root, name) for root, _, names in os.walk(folder) for name in names]
        with zipfile.ZipFile(args.zip) as archive:
            members = {name.split("/", 1)[1]: name for name in archive.namelist() if "/" in name}
            for name in (args.program, args.library):
                path = f"{args.bindir}/{name}"
                extracted = next((contents(file) for file in extracted_files
                                  if file.endswith(f"/Kanvo/{args.arch}/{path}")), None)
                zipped = archive.read(members[path]) if path in members else None
                check(extracted is not None and extracted == zipped,
                      f"the package's {path} is the archive's, byte for byte")


class Package:
    """One package and the files it must install, in its architecture's folder inside the one it is
    given: the install tree's program folder and the documents at its root, as the install rules lay
    them out (the installer's README among them)."""

    def __init__(self, args, arch, name, msi, stage, version):
        self.arch = arch
        self.name = name
        # Windows Installer under Wine overruns a buffer on a long source path, as a deep checkout
        # gives it: msiexec reads a copy in a short folder of its own.
        folder = tempfile.mkdtemp(prefix="kanvo-msi-", dir="/tmp")
        atexit.register(shutil.rmtree, folder, ignore_errors=True)
        self.msi = shutil.copy(msi, folder)
        self.version = version
        self.files = {}
        for entry in sorted(os.listdir(stage)):
            if os.path.isfile(os.path.join(stage, entry)):
                self.files[f"{arch}/{entry}"] = os.path.join(stage, entry)
        self.program = f"{arch}/{args.bindir}/{args.program}"
        for entry in (self.program, f"{arch}/{args.bindir}/{args.library}"):
            self.files[entry] = os.path.join(stage, entry[len(arch) + 1:])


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

    def default_folder(self, package):
        return PROGRAM_FILES[package.arch, self.args.wine_arch] + "/Kanvo"

    def folder_key(self, package):
        """The registry key, as the prefix's files name it, where the package notes its folder: a 32-bit
        package on a 64-bit Windows sees Software\\Wow6432Node as Software."""
        key = self.args.folder_key
        if package.arch == "x86" and self.args.wine_arch == "win64":
            key = key.replace("\\", "\\Wow6432Node\\", 1)
        return "system.reg:" + key.replace("\\", "\\\\")

    def start_through(self, shortcut, folder, package, what):
        """The shortcut leads to the package's program in folder, which starts and whose button gives
        the test run's lines."""
        program = windows_path(f"{folder}/{package.program}")
        driven = subprocess.run([self.args.wine, self.args.driver, "shortcut", shortcut, program,
                                 self.args.design, self.args.press],
                                env=self.env, stdin=subprocess.DEVNULL).returncode
        check(driven == 0, what)


def windows_path(relative):
    assert relative.startswith("drive_c/")
    return "C:\\" + relative[len("drive_c/"):].replace("/", "\\")


def prefix_path(windows):
    assert windows.startswith("C:\\")
    return "drive_c/" + windows[len("C:\\"):].replace("\\", "/")


def contents(path):
    """The file's bytes, or None where there is no file."""
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as file:
        return file.read()


def registry_string(text):
    """A string value as a Wine registry file writes it."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def read_registry(path):
    """A Wine registry file as {key: [value lines]}, without the times Wine stamps on keys."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as file:
        for line in file:
            line = line.rstrip("\n")
            header = re.match(r"^\[(.*)\](?: \d+)?$", line)
            if header:
                current = None if VOLATILE_KEY.match(header.group(1)) else keys.setdefault(header.group(1), [])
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


def brought(before, after):
    """The files and the registry keys that after holds and before does not, apart from Windows
    Installer's store, which stays while any package is installed."""
    store = {"system.reg:" + key for key in INSTALLER_STORE}
    return set(after[0]) - set(before[0]), set(after[1]) - set(before[1]) - store


def without(state, names):
    """The state without the files and keys named."""
    return tuple({name: value for name, value in part.items() if name not in gone} for part, gone in zip(state, names))


def within(state, other):
    """The state's files and keys that other has too."""
    return tuple({name: value for name, value in part.items() if name in kept} for part, kept in zip(state, other))


def held(state):
    """The state's files and the registry keys that hold values: Wine's files list a key without values
    only while no key is under it, so that it comes and goes with the keys of others."""
    return state[0], {key: values for key, values in state[1].items() if values}


def check_same(before, after, what, allowed=(), unread_keys=None):
    """The prefix as before, apart from the allowed folders and keys, when they are empty, and the keys
    unread_keys matches."""
    files = differences(before[0], after[0])
    keys = differences(*({key: values for key, values in state[1].items()
                          if not (unread_keys and unread_keys.search(key))} for state in (before, after)))
    for kind, (added, removed, changed), state in (("files", files, 0), ("registry keys", keys, 1)):
        added = [name for name in added if not (name in allowed and after[state][name] in (None, []))]
        shown = [f"{name}: {before[state][name]} -> {after[state][name]}" for name in changed[:4]]
        check(not (added or removed or changed),
              f"{what}: {kind} as before (added {added[:8]}, removed {removed[:8]}, changed {shown})")


def uninstall_entries(registry, keys):
    """The installed programs' entries among the keys: {product code: values}."""
    entries = {}
    for key in keys:
        entry = UNINSTALL_KEY.match(key)
        if entry:
            entries[entry.group(1)] = dict(line.split("=", 1) for line in registry[key] if "=" in line)
    return entries


def parents(path):
    """The folders that hold the path, up to the drive's root."""
    folders = set()
    while os.path.dirname(path) != "drive_c":
        path = os.path.dirname(path)
        folders.add(path)
    return folders


def check_installed(wine, package, before, after, folder):
    """What installing the package into folder, a path in the prefix, added to the prefix: the
    package's files there, with the folders made to hold it, its shortcut, its entry in the installed
    programs, the folder noted, and nothing else but Windows Installer's cache. Returns the shortcut,
    as a Windows path, and the entry's product code."""
    added_files = sorted(set(after[0]) - set(before[0]))
    install = {path for path in added_files if path == folder or path.startswith(folder + "/")}
    expected = set()
    for path in package.files:
        path = folder + "/" + path
        expected.add(path)
        while path != folder:
            path = os.path.dirname(path)
            expected.add(path)
    expected -= set(before[0])
    check(install == expected, f"{package.name} {package.version} installs {sorted(expected)} ({sorted(install)})")
    for path, source in package.files.items():
        check(contents(os.path.join(wine.prefix, folder, path)) == contents(source), f"{path} is the install tree's")
    readme = contents(os.path.join(wine.prefix, folder, package.arch, "README.txt"))
    if check(readme is not None, f"its README.txt is in {package.arch}"):
        # The README's first column names a file before the words on it.
        listed = set(re.findall(r"^(\S+\.\w+)\s", readme.decode("utf-8").replace("\r", ""), re.MULTILINE))
        files = {path.split("/", 1)[1].replace("/", "\\") for path in package.files}
        check(listed == files, f"the README lists what the package installs, {sorted(files)} ({sorted(listed)})")
    shortcuts = [path for path in added_files if path.endswith(f"/{PROGRAMS_MENU}/{package.name}.lnk")]
    others = [path for path in added_files
              if path not in install and path not in parents(folder) and path not in shortcuts
              and not path.startswith(INSTALLER_CACHE)]
    check(len(shortcuts) == 1, f"its shortcut in the Start menu, {package.name} ({shortcuts})")
    check(others == [], f"nothing else but Windows Installer's cache ({others})")

    added_keys = set(after[1]) - set(before[1])
    entries = uninstall_entries(after[1], added_keys)
    check(len(entries) == 1, f"one entry in the installed programs ({sorted(entries)})")
    for code, values in entries.items():
        for name, value in (("DisplayName", package.name), ("Publisher", wine.args.vendor),
                            ("DisplayVersion", package.version)):
            shown = values.get(f'"{name}"')
            check(shown == f'"{value}"', f"its {name} is {value} ({shown})")
        check(values.get('"UninstallString"', "").endswith(f'MsiExec.exe /X{code}"'), "it is removed by msiexec /x")
    icons = [line for key in added_keys for line in after[1][key] if line.startswith('"ProductIcon"=')]
    check(len(icons) == 1 and "Installer" in icons[0] and icons[0].endswith('kanvo.ico"'),
          f"the entry shows the program's icon ({icons})")
    key = wine.folder_key(package)
    noted = [line.split("=", 1)[1] for line in after[1].get(key, [])]
    check(noted == [registry_string(windows_path(folder) + "\\")], f"the folder is noted in {key} ({noted})")
    return (windows_path(shortcuts[0]) if shortcuts else None), next(iter(entries), None)


def settled_empty(wine, package):
    """The new prefix's snapshot with nothing installed, once it has settled. Its first sessions
    rewrite parts of the registry that no package touches (the desktop's, the display devices' and
    the network cards' keys): the session that made the prefix, and the first one after it. Removing
    a package that is not installed, in a session of its own, lets them settle and does nothing else."""
    wine.stop()
    check(wine.msiexec("/x", package.msi) == SUCCESS, "msiexec /x of a package not installed: exit 0, nothing to do")
    return snapshot(wine)


def lifecycle(args):
    earlier = Package(args, args.arch, args.name, args.msi, args.stage, args.version)
    later = Package(args, args.arch, args.name, args.upgrade_msi, args.upgrade_stage, args.upgrade_version)
    wine = Wine(args)
    default = wine.default_folder(earlier)
    chosen = prefix_path(CHOSEN_FOLDER)
    # The folders that msiexec makes to hold the chosen one stay, empty, when it removes the package.
    made = parents(chosen)
    wine.create()
    try:
        empty = settled_empty(wine, earlier)

        check(wine.msiexec("/i", earlier.msi) == SUCCESS, "msiexec /i installs the package")
        installed = snapshot(wine)
        shortcut, code = check_installed(wine, earlier, empty, installed, default)
        if shortcut:
            wine.start_through(shortcut, default, earlier,
                               "the shortcut starts the installed program, and a press gives the 502 lines")

        check(wine.msiexec("/i", earlier.msi) == SUCCESS,
              "msiexec /i of the installed package again: exit 0, nothing to do")
        # Windows Installer notes once more where the package came from.
        check_same(installed, snapshot(wine), "installed twice", unread_keys=SOURCE_LIST)

        check(wine.msiexec("/x", earlier.msi) == SUCCESS, "msiexec /x removes the package")
        removed = snapshot(wine)
        check_same(empty, removed, "removed", {"system.reg:" + key for key in INSTALLER_STORE})
        check(wine.msiexec("/x", earlier.msi) == SUCCESS,
              "msiexec /x of the removed package again: exit 0, nothing to do")
        check(wine.msiexec("/x", code) == UNKNOWN_PRODUCT, f"msiexec /x {code} after removal: exit 1605, unknown product")
        check_same(removed, snapshot(wine), "removed twice")

        chosen_option = "INSTALLDIR=" + CHOSEN_FOLDER
        check(wine.msiexec("/i", earlier.msi, chosen_option) == SUCCESS, f"msiexec /i {chosen_option}")
        check_installed(wine, earlier, empty, snapshot(wine), chosen)
        check(wine.msiexec("/i", later.msi) == SUCCESS, "a later version, with no options, replaces it")
        upgraded = snapshot(wine)
        shortcut, _ = check_installed(wine, later, empty, upgraded, chosen)
        if shortcut:
            wine.start_through(shortcut, chosen, later, "the later version's shortcut starts its program")
        check(wine.msiexec("/i", earlier.msi) == INSTALL_FAILURE,
              "the earlier version over the later: exit 1603, refused by its launch condition")
        check_same(upgraded, snapshot(wine), "the earlier version refused")
        check(wine.msiexec("/x", later.msi) == SUCCESS, "the later version removed")
        check_same(removed, snapshot(wine), "the later version removed from the chosen folder", made)

        # The folder noted gives way to one given on the command line.
        check(wine.msiexec("/i", earlier.msi) == SUCCESS and wine.msiexec("/i", later.msi, chosen_option) == SUCCESS,
              f"the package, then a later version with {chosen_option}")
        check_installed(wine, later, empty, snapshot(wine), chosen)
        check(wine.msiexec("/x", later.msi) == SUCCESS, "the later version removed")
        check_same(removed, snapshot(wine), "the later version removed", made)
    finally:
        wine.stop()


def side_by_side(args):
    for _, _, msi, _ in args.package:
        if not os.path.isfile(msi):
            sys.exit(f"{msi} is missing: build the preset that makes it first")
    packages = {arch: Package(args, arch, name, msi, stage, args.version) for arch, name, msi, stage in args.package}
    wide, narrow = packages["x64"], packages["x86"]
    wine = Wine(args)
    wine.create()
    try:
        empty = settled_empty(wine, wide)

        check(wine.msiexec("/i", narrow.msi) == SUCCESS, f"{narrow.name} installed")
        narrow_only = snapshot(wine)
        narrow_link, _ = check_installed(wine, narrow, empty, narrow_only, wine.default_folder(narrow))
        check(wine.msiexec("/i", wide.msi) == SUCCESS, f"{wide.name} installed beside it")
        both = snapshot(wine)
        wide_link, _ = check_installed(wine, wide, narrow_only, both, wine.default_folder(wide))
        check_same(held(narrow_only), held(within(both, narrow_only)), f"{wide.name} installed: {narrow.name}'s as it was")
        wide_brought = brought(narrow_only, both)

        check(wine.msiexec("/x", narrow.msi) == SUCCESS, f"{narrow.name} removed")
        wide_only = snapshot(wine)
        check_same(held(without(both, brought(empty, narrow_only))), held(wide_only),
                   f"{narrow.name} removed: it takes what it brought, and only that")
        if wide_link:
            wine.start_through(wide_link, wine.default_folder(wide), wide, f"{wide.name}'s shortcut starts its program")

        check(wine.msiexec("/i", narrow.msi) == SUCCESS, f"{narrow.name} installed beside {wide.name}")
        both = snapshot(wine)
        narrow_link, _ = check_installed(wine, narrow, wide_only, both, wine.default_folder(narrow))
        check_same(held(wide_only), held(within(both, wide_only)), f"{narrow.name} installed: {wide.name}'s as it was")
        check(wine.msiexec("/x", wide.msi) == SUCCESS, f"{wide.name} removed")
        check_same(held(without(both, wide_brought)), held(snapshot(wine)),
                   f"{wide.name} removed: it takes what it brought, and only that")
        if narrow_link:
            wine.start_through(narrow_link, wine.default_folder(narrow), narrow,
                               f"{narrow.name}'s shortcut starts its program")

        check(wine.msiexec("/x", narrow.msi) == SUCCESS, f"{narrow.name} removed")
        clean = snapshot(wine)
        check_same(empty, clean, "both removed", {"system.reg:" + key for key in INSTALLER_STORE})

        # Both given one folder, as a user may: each has its architecture's folder there, and removing
        # one leaves the other's files, shortcut and entry as they were.
        chosen = prefix_path(CHOSEN_FOLDER)
        option = "INSTALLDIR=" + CHOSEN_FOLDER
        check(wine.msiexec("/i", wide.msi, option) == SUCCESS, f"{wide.name} installed with {option}")
        wide_only = snapshot(wine)
        wide_link, _ = check_installed(wine, wide, clean, wide_only, chosen)
        check(wine.msiexec("/i", narrow.msi, option) == SUCCESS, f"{narrow.name} installed with {option} too")
        both = snapshot(wine)
        narrow_link, _ = check_installed(wine, narrow, wide_only, both, chosen)
        check_same(held(wide_only), held(within(both, wide_only)), f"{narrow.name} in the same folder: {wide.name}'s as it was")
        for package, link in ((wide, wide_link), (narrow, narrow_link)):
            if link:
                wine.start_through(link, chosen, package, f"in the one folder, {package.name}'s shortcut starts its own program")
        both = snapshot(wine)
        check(wine.msiexec("/x", narrow.msi) == SUCCESS, f"{narrow.name} removed from the one folder")
        check_same(held(without(both, brought(wide_only, both))), held(snapshot(wine)),
                   f"{narrow.name} removed from the one folder: it takes what it brought, and only that")
        if wide_link:
            wine.start_through(wide_link, chosen, wide, f"{wide.name}'s shortcut still starts its program")
        check(wine.msiexec("/x", wide.msi) == SUCCESS, f"{wide.name} removed from the one folder")
        check_same(clean, snapshot(wine), f"{wide.name} removed from the one folder", parents(chosen))
    finally:
        wine.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    table_parser = commands.add_parser("tables")
    table_parser.add_argument("--msiinfo", required=True)
    table_parser.add_argument("--upgrade-code", required=True)
    life = commands.add_parser("lifecycle")
    life.add_argument("--upgrade-msi", required=True, help="the same package of a later version")
    life.add_argument("--upgrade-version", required=True)
    life.add_argument("--stage", required=True, help="the install tree the package was made from")
    life.add_argument("--upgrade-stage", required=True, help="the install tree the later version was made from")
    extracted = commands.add_parser("binaries")
    extracted.add_argument("--msiextract", required=True)
    extracted.add_argument("--zip", required=True, help="the archive of the same build")
    beside = commands.add_parser("side-by-side")
    beside.add_argument("--package", nargs=4, action="append", required=True, metavar=("ARCH", "NAME", "MSI", "STAGE"),
                        help="each architecture's package, its name and the install tree it was made from")
    table_parser.add_argument("--icon", required=True, help="the program's icon file")
    for sub in (table_parser, life, extracted):
        sub.add_argument("--msi", required=True)
        sub.add_argument("--arch", choices=("x86", "x64"), required=True)
    for sub in (table_parser, life):
        sub.add_argument("--name", required=True, help="the name in the Start menu and the installed programs")
    for sub in (life, beside, extracted):
        sub.add_argument("--bindir", required=True)
        sub.add_argument("--program", required=True)
        sub.add_argument("--library", required=True)
    for sub in (life, beside):
        sub.add_argument("--driver", required=True, help="kanvo_driver.exe")
        sub.add_argument("--design", required=True,
                         help="the design table that the driver checks the window against")
        sub.add_argument("--press", required=True, help="the lines that a press must show")
        sub.add_argument("--prefix", required=True)
        sub.add_argument("--prefix-script", required=True)
        sub.add_argument("--keeper", required=True, help="the program that holds the session's desktop open")
        sub.add_argument("--wine-arch", required=True)
        for tool in ("wine", "wineboot", "wineserver"):
            sub.add_argument(f"--{tool}", required=True)
    for sub in (table_parser, life, beside):
        sub.add_argument("--version", required=True)
        sub.add_argument("--vendor", required=True)
        sub.add_argument("--folder-key", required=True, help="the registry key under HKLM that notes the folder")
    args = parser.parse_args()
    {"tables": tables, "lifecycle": lifecycle, "side-by-side": side_by_side, "binaries": binaries}[args.command](args)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
