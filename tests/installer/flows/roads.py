#!/usr/bin/env python3
"""Runs kvtsetup headless through one road of installation or update and checks what it left.

    roads.py KVTSETUP DISKS CASE

DISKS is the output of scripts/generate-disks.py. Every run gets a machine of its own in a
temporary directory: KVT_HOME, drive D: for the targets, and XDG_CONFIG_HOME/XDG_DATA_HOME for
the desktop entries that the program group makes.
"""

import filecmp
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

KVTSETUP, DISKS, CASE = sys.argv[1], sys.argv[2], sys.argv[3]

class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Machine:
    def __init__(self, root):
        self.root = root
        self.d = os.path.join(root, "d")
        os.makedirs(self.d)
        self.env = dict(os.environ)
        for key in list(self.env):
            if key.startswith("KVT_DRIVE_") or key in ("KVT_PROGMAN", "KVT_SCRIPT", "KVT_TRANSCRIPT"):
                del self.env[key]
        self.env.update({
            "KVT_HOME": os.path.join(root, "home"),
            "KVT_DRIVE_D": self.d,
            "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_DATA_HOME": os.path.join(root, "data"),
            "KVT_UI": "headless",
        })
        self.runs = 0

    def run(self, script, status=0, extra_env=None, file_size_limit=None):
        """Runs the script; returns the transcript's lines. FILE_SIZE_LIMIT: no file the program
        writes may grow past this many bytes (RLIMIT_FSIZE, as a full disk)."""
        self.runs += 1
        script_path = os.path.join(self.root, "script%d" % self.runs)
        transcript = os.path.join(self.root, "transcript%d" % self.runs)
        with open(script_path, "w") as f:
            f.write(script.replace("@DISKS@", DISKS).replace("@ROOT@", self.root))
        env = dict(self.env, KVT_SCRIPT=script_path, KVT_TRANSCRIPT=transcript)
        env.update(extra_env or {})
        def limit():
            if file_size_limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write fails instead
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        done = subprocess.run([KVTSETUP], env=env, cwd=self.root, capture_output=True, text=True,
                              timeout=120, preexec_fn=limit)
        lines = open(transcript).read().splitlines() if os.path.exists(transcript) else []
        if done.returncode != status:
            raise Failure("exit status %d, expected %d\nstderr: %s\ntranscript:\n%s" % (
                done.returncode, status, done.stderr, "\n".join(lines)))
        return lines

    def windows(self, name=""):
        return os.path.join(self.root, "home", "drive_c", "WINDOWS", name)

    def ini(self):
        path = self.windows("KVT.INI")
        return open(path, "rb").read().decode("latin-1") if os.path.exists(path) else ""

    def desktop_entries(self):
        apps = os.path.join(self.root, "data", "applications")
        if not os.path.isdir(apps):
            return []
        names = []
        for entry in sorted(os.listdir(apps)):
            if entry.startswith("."):
                continue  # a temporary: no desktop reads it
            for line in open(os.path.join(apps, entry)):
                if line.startswith("Name="):
                    names.append(line[5:].strip())
        return sorted(names)

    def clear_desktop(self):
        shutil.rmtree(os.path.join(self.root, "data"), ignore_errors=True)
        shutil.rmtree(os.path.join(self.root, "config"), ignore_errors=True)

    def disk_copy(self, name, source, drop=(), add=None, renumber=None):
        """A disk of our own: a copy of generated disk SOURCE without the files DROP, with the
        files ADD ({name: bytes}), and with list and marker numbers changed by RENUMBER
        ((old, new))."""
        path = os.path.join(self.root, name)
        shutil.copytree(os.path.join(DISKS, source), path)
        for f in drop:
            os.remove(os.path.join(path, f))
        if renumber:
            old, new = renumber
            for f in os.listdir(path):
                if f.endswith(".LS%d" % old) or f == "UPDATE.MS%d" % old:
                    os.rename(os.path.join(path, f), os.path.join(path, f[:-len(str(old))] + str(new)))
        for f, data in (add or {}).items():
            open(os.path.join(path, f), "wb").write(data)
        return path


def listed(disk):
    """name -> row of every file the generated disk's lists name (from the manifest)."""
    files = {}
    for line in open(os.path.join(DISKS, "manifest.tsv")):
        parts = line.rstrip("\n").split("\t")
        if parts[0] == disk:
            files[parts[2]] = parts
    return files


def expect_in_order(lines, wanted):
    """The lines WANTED stand in LINES in this order (others may stand between them)."""
    at = 0
    for w in wanted:
        try:
            at = lines.index(w, at) + 1
        except ValueError:
            raise Failure("transcript lacks %r after line %d:\n%s" % (w, at, "\n".join(lines)))


# ---- Script pieces --------------------------------------------------------------------------

def settings_script(vendor=107, product="D:\\VORTANE", after_vendor="", dircheck=""):
    return f"""command 200
expect dialog VENDOR
click {vendor}
click 198
{after_vendor}expect dialog DIRECT1
type 101 {product}
click 198
expect dialog DIRCHECK
{dircheck}click 198
expect dialog TIMEZONE
click 198
"""


BEGIN = """expect dialog CDROM
click 198
expect dialog YESNO
expect text 100 Begin Installation?
click 101
click 199
"""


def disk_script(n, directory):
    return f"""expect dialog DIRECT1
expect text 100 Install Program Disk {n} From Drive:
expect text 101 A:
insert A: {directory}
click 198
"""


DISKS_123 = "".join(disk_script(n, "@DISKS@/disk%d" % n) for n in (1, 2, 3))

COMPLETION = """expect message Installation Complete - Now Performing Verify
answer ok
expect message All Files Verified
answer ok
expect message Verify Complete - EXIT KVTSETUP AND REBOOT BEFORE STARTING.
answer ok
expect message VORTANE WILL NOT FUNCTION IF YOU DO NOT REBOOT.
answer ok
expect grayed 200
"""

EXIT = "command 101\n"

FIRST_INSTALL = settings_script() + BEGIN + DISKS_123 + COMPLETION + EXIT

ALL_ITEMS = sorted(["Vortane Charts", "Symbol Manager", "Setup", "Data Manager", "CD Manager"])


def check_installed_files(m, product="VORTANE", skip_ini=False):
    targets = {"0": m.windows(), "1": os.path.join(m.d, product),
               "2": os.path.join(m.d, product, "DATA"), "3": os.path.join(m.d, product),
               "4": os.path.join(m.d, "BIN"), "5": os.path.join(m.d, product, "DATA"),
               "6": os.path.join(m.d, product, "SYS")}
    for disk in ("disk1", "disk2", "disk3"):
        for name, parts in listed(disk).items():
            if skip_ini and name.upper() == "KVT.INI":
                continue
            if name.upper() == "KVT.INI":
                continue  # rewritten from the answers at the end
            target = os.path.join(targets[parts[1]], name)
            check(os.path.exists(target), "%s not installed" % target)
            check(filecmp.cmp(target, os.path.join(DISKS, disk, name), shallow=False),
                  "%s differs from the disk's" % target)


def check_feed_library(m, library):
    target = m.windows("feedsig.dll")
    check(os.path.exists(target), "no feedsig.dll")
    check(filecmp.cmp(target, os.path.join(DISKS, "disk3", library), shallow=False),
          "feedsig.dll is not %s" % library)


def target_dirs(m, product="VORTANE"):
    """Row -> host directory of an installation into D:\\PRODUCT."""
    return {"0": m.windows(), "1": os.path.join(m.d, product),
            "2": os.path.join(m.d, product, "DATA"), "3": os.path.join(m.d, product),
            "4": os.path.join(m.d, "BIN"), "5": os.path.join(m.d, product, "DATA"),
            "6": os.path.join(m.d, product, "SYS")}


def read(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def snapshot(m, disks, product="VORTANE"):
    """Target path -> bytes (None when missing) of every file the DISKS list, KVT.INI aside."""
    targets = target_dirs(m, product)
    files = {}
    for disk in disks:
        for name, parts in listed(disk).items():
            if name.upper() != "KVT.INI":
                path = os.path.join(targets[parts[1]], name)
                files[path] = read(path)
    return files


def temporaries(root):
    """Our temporary files left anywhere under ROOT."""
    found = []
    for where, _, names in os.walk(root):
        found += [os.path.join(where, n) for n in names
                  if n.startswith(".") and (".kvt-" in n or n.startswith(".kvt-"))]
    return found


def messages(lines):
    return [l[len("message "):] for l in lines if l.startswith("message ")]


def answer_all(count):
    return "answer ok\n" * count


def mount_small_disk(path, size):
    """A file system of SIZE of its own at PATH; skips the road when it can't be had."""
    if os.geteuid() != 0:
        raise Skip("needs root for a small file system")
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", path],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise Skip("cannot mount a tmpfs: " + done.stderr.strip())


# ---- The roads ------------------------------------------------------------------------------

def first_install_feeds(m):
    # Each feed's dialogs and the library copied for it.
    feeds = [(107, "", "NONE", "FEEDSIG.DLL"), (102, "", "PCQUOTE", "FEEDSIG.DLL"),
             (105, "", "REUTERS", "FEEDSIG.DLL"),
             (104, "expect dialog KNIGHT\nclick 104\nclick 106\nclick 198\n", "KNIGHT", "FEEDKNT.DLL"),
             (103, "expect dialog KNIGHT\nclick 198\n", "COMSTOCK", "FEEDCMS.DLL"),
             (106, "expect dialog KNIGHT\nclick 198\n", "BONNVL", "FEEDBNV.DLL")]
    for vendor, dialogs, feed, library in feeds:
        one = Machine(tempfile.mkdtemp(dir=m.root))
        lines = one.run(settings_script(vendor, after_vendor=dialogs) + BEGIN + DISKS_123 +
                        COMPLETION + EXIT)
        expect_in_order(lines, ["dialog VENDOR", "dialog DIRECT1", "dialog DIRCHECK",
                                "dialog TIMEZONE", "dialog CDROM", "dialog YESNO", "dialog 400",
                                "exec PROGMAN", "message All Files Verified"])
        check(("dialog KNIGHT" in lines) == bool(dialogs), "%s: KNIGHT asked wrongly" % feed)
        ini = one.ini()
        check("Feed=%s" % feed in ini, "%s: KVT.INI has no Feed=%s" % (feed, feed))
        check("Installed=Y" in ini and "Vortane=Y" in ini, "%s: not recorded" % feed)
        if feed == "KNIGHT":
            check("Baud=19200" in ini and "Port=2" in ini, "KNIGHT: serial settings not kept")
        check_feed_library(one, library)
    check_installed_files(one)
    ini = one.ini()
    for key in ("DefaultDir=D:\\VORTANE", "DataDir=D:\\VORTANE\\DATA", "ProgDir=D:\\VORTANE\\SYS",
                "CDir=D:\\BIN", "WinDir=C:\\WINDOWS"):
        check(key in ini, "KVT.INI lacks %s" % key)
    check(one.desktop_entries() == ALL_ITEMS, "desktop entries: %s" % one.desktop_entries())
    menu_dir = os.path.join(one.root, "config", "menus", "applications-merged")
    check(os.listdir(menu_dir) == ["kvt-vortane.menu"], "no menu for the group")


SIGNAL_OK = """expect dialog SIGNAL
type 107 /U042,
click 198
"""


def signal_install(m, hex_size, cfg, script_after_vendor, expect_password, warning):
    sig = os.path.join(m.root, "e", "SIGNAL")
    os.makedirs(sig)
    open(os.path.join(sig, "SIGNAL.HEX"), "wb").write(b"\0" * hex_size)
    open(os.path.join(sig, "SIGNAL.CFG"), "wb").write(cfg)
    m.env["KVT_DRIVE_E"] = os.path.join(m.root, "e")
    lines = m.run(settings_script(101, after_vendor=script_after_vendor) + BEGIN + DISKS_123 +
                  COMPLETION + EXIT)
    check(("message Warning! Signal Not Version 2.2" in lines) == warning, "warning: %s" % lines)
    ini = m.ini()
    check("Password=%s" % expect_password in ini, "password: %s" % ini)
    check("Channel=/U042," in ini and "Feed=SIGNAL" in ini, "Signal settings not written")
    check_feed_library(m, "FEEDSIG.DLL")


def first_install_signal(m):
    signal_install(m, 48356, b"HEAD:" + b"ABCDEFGHIJKLMN" + b"rest", SIGNAL_OK,
                   "ABCDEFGHIJKLMN", False)


def signal_short_cfg(m):
    # Too short to hold the password: the one the machine had stays.
    signal_install(m, 48356, b"HEAD:ABCDEFG", SIGNAL_OK, "27182818284590", False)


def signal_other_version(m):
    signal_install(m, 1000, b"HEAD:ABCDEFGHIJKLMN",
                   "expect message Warning! Signal Not Version 2.2\nanswer ok\n" + SIGNAL_OK,
                   "27182818284590", True)


def reinstall_keep_ini(m):
    m.run(FIRST_INSTALL)
    m.clear_desktop()
    before = m.ini()
    os.remove(os.path.join(m.d, "VORTANE", "VORTANE.EXE"))
    lines = m.run(REINSTALL_KEEPING_INI + BEGIN + DISKS_123 + COMPLETION + EXIT)
    check("dialog VENDOR" not in lines and "dialog DIRCHECK" not in lines, "settings asked again")
    check(os.path.exists(os.path.join(m.d, "VORTANE", "VORTANE.EXE")), "files not copied again")
    check(m.ini() == before, "KVT.INI changed:\n%s\n---\n%s" % (before, m.ini()))
    check(m.desktop_entries() == ["Vortane Charts"], "items: %s" % m.desktop_entries())


def reinstall_replace_ini(m):
    m.run(FIRST_INSTALL)
    m.clear_desktop()
    lines = m.run("""command 200
expect dialog YESNO
click 101
click 199
expect dialog YESNO
expect text 100 Keep Current KVT.INI file?
click 102
click 199
""" + settings_script(product="D:\\VORT2")[len("command 200\n"):] + BEGIN + DISKS_123 +
                  COMPLETION + EXIT)
    expect_in_order(lines, ["dialog VENDOR", "dialog DIRCHECK", "message All Files Verified"])
    ini = m.ini()
    check("DefaultDir=D:\\VORT2" in ini, "product directory not changed")
    check("DataDir=D:\\VORTANE\\DATA" in ini and "ProgDir=D:\\VORTANE\\SYS" in ini,
          "the other rows did not keep their directories:\n" + ini)
    check("Installed=Y" in ini, "KVT.INI not rewritten after the disk's copy")
    check(os.path.exists(os.path.join(m.d, "VORT2", "VORTANE.EXE")), "not installed into VORT2")
    check(m.desktop_entries() == sorted(["Vortane Charts", "Setup", "Data Manager", "CD Manager"]),
          "items: %s" % m.desktop_entries())


def wrong_disk(m):
    empty = os.path.join(m.root, "empty")
    os.makedirs(empty)
    lines = m.run(settings_script() + BEGIN + disk_script(1, "@DISKS@/disk2") + """expect message Wrong disk inserted in drive
answer ok
""" + disk_script(1, empty) + """expect message Can't identify Disk in Drive
answer ok
""" + DISKS_123 + COMPLETION + EXIT)
    expect_in_order(lines, ["message Wrong disk inserted in drive",
                            "message Can't identify Disk in Drive", "dialog 400",
                            "message All Files Verified"])
    check(lines.count("dialog 400") == 1, "a second progress dialog")


def cancel_at_disk2(m):
    lines = m.run(settings_script() + BEGIN + disk_script(1, "@DISKS@/disk1") + """expect dialog DIRECT1
click 199
expect dialog 400
click 2
expect message Installation Abortion
answer ok
expect enabled 200
""" + EXIT)
    check(lines[-1] == "message Installation Abortion", "last line: %s" % lines[-1])
    disk_ini = open(os.path.join(DISKS, "disk1", "KVT.INI"), "rb").read().decode("latin-1")
    check(m.ini() == disk_ini, "answers written to KVT.INI:\n" + m.ini())
    check(not os.path.exists(os.path.join(m.d, "VORTANE", "QNDSETUP.EXE")), "disk 2 copied")
    check(m.desktop_entries() == [], "a group was made")


def missing_feed_library(m):
    disk3 = m.disk_copy("disk3", "disk3", drop=["FEEDKNT.DLL"])
    lines = m.run(settings_script(104, after_vendor="expect dialog KNIGHT\nclick 198\n") + BEGIN +
                  "".join(disk_script(n, "@DISKS@/disk%d" % n) for n in (1, 2)) +
                  disk_script(3, disk3) + """expect message Error Copying File... A:\\FEEDKNT.DLL
answer ok
expect cursor IDC_ARROW
""" + EXIT)
    check("message All Files Verified" not in lines, "went on after the missing library")
    check("Installed=Y" not in m.ini(), "recorded as installed")
    check(not os.path.exists(m.windows("feedsig.dll")), "a feed library was installed")


def target_cannot_be_made(m):
    # Data under a directory that does not exist: the disk ends there, and the user is told
    # which directory could not be made; the installation ends with nothing recorded.
    lines = m.run(settings_script(dircheck="type 102 D:\\NOPE\\DATA\n") + BEGIN +
                  disk_script(1, "@DISKS@/disk1") + """expect message Cannot Create Directory D:\\NOPE\\DATA
answer ok
expect cursor IDC_ARROW
expect enabled 200
""" + EXIT)
    check([l for l in lines if l.startswith("message")] ==
          ["message Cannot Create Directory D:\\NOPE\\DATA"], "messages: %s" % lines)
    check(os.path.exists(os.path.join(m.d, "VORTANE", "VORTANE.EXE")), "row 1 not copied")
    check(not os.path.exists(os.path.join(m.d, "NOPE")), "made a directory it should not")
    check(not os.path.exists(os.path.join(m.d, "VORTANE", "SYS")), "later rows were made")
    check("Installed=Y" not in m.ini(), "recorded as installed")


def progman_off(m):
    lines = m.run(settings_script() + BEGIN + DISKS_123 + """expect message Installation Complete - Unable to Create Group
answer ok
expect enabled 200
expect cursor IDC_ARROW
""" + EXIT, extra_env={"KVT_PROGMAN": "off"})
    check("message All Files Verified" not in lines, "verified although the group failed")
    check("Installed=Y" in m.ini(), "not recorded")
    check(m.desktop_entries() == [], "desktop entries made")


# Install again over an installation, keeping its KVT.INI.
REINSTALL_KEEPING_INI = "command 200\n" + """expect dialog YESNO
expect text 100 Product Already Installed - Continue?
click 101
click 199
expect dialog YESNO
expect text 100 Keep Current KVT.INI file?
click 101
click 199
"""


def update_disk_prompt(n, directory):
    """The answer to the update's question for disk N: the drive mapped to DIRECTORY."""
    return f"""expect dialog DIRECT1
expect text 100 Install Update Disk {n} From Drive:
insert A: {directory}
click 198
"""


def update_script(disks, messages=()):
    script = "command 600\n"
    for n, directory in disks:
        script += update_disk_prompt(n, directory)
        for text in messages:
            if text[0] == n:
                script += "expect message %s\nanswer ok\n" % text[1]
    return script + "expect message Update Complete \nanswer ok\n" + EXIT


def update_not_installed(m):
    lines = m.run("command 600\nexpect message Products Not Installed!\nanswer ok\n" + EXIT)
    check("dialog DIRECT1" not in lines, "asked for a disk")


def update_one_disk(m):
    m.run(FIRST_INSTALL)
    before = m.ini()
    disk = m.disk_copy("u1", "update1", add={"LASTDISK.FIL": b""})
    lines = m.run(update_script([(1, disk)]))
    check(lines.count("dialog DIRECT1") == 1, "prompts: %s" % lines)
    check(filecmp.cmp(os.path.join(m.d, "VORTANE", "VORTANE.EXE"),
                      os.path.join(DISKS, "update1", "VORTANE.EXE"), shallow=False),
          "VORTANE.EXE not updated")
    check(m.ini() == before, "the update replaced KVT.INI")


def update_three_disks(m):
    m.run(FIRST_INSTALL)
    u2 = m.disk_copy("u2", "update2", drop=["LASTDISK.FIL"])
    u3 = m.disk_copy("u3", "update2", renumber=(2, 3))
    lines = m.run(update_script([(1, "@DISKS@/update1"), (2, u2), (3, u3)]))
    check(lines.count("dialog DIRECT1") == 3, "prompts: %s" % lines)
    for name, parts in listed("update2").items():
        if parts[1] == "6":
            check(not os.path.exists(os.path.join(m.d, "VORTANE", "SYS", name)),
                  "an update copied the systems list's %s" % name)


def update_last_disk_on_repeat(m):
    m.run(FIRST_INSTALL)
    u3 = m.disk_copy("u3", "update2", renumber=(2, 3))
    lines = m.run(update_script([(1, "@DISKS@/update1"), (2, u3)],
                                messages=[(2, "Wrong disk inserted in drive")]))
    expect_in_order(lines, ["message Wrong disk inserted in drive", "message Update Complete "])
    check(lines.count("dialog DIRECT1") == 2, "asked again after the last disk: %s" % lines)


def full_disk_install(m):
    # The targets' drive holds 1.5 MB: disk 3 does not fit. Each disk with files that could not
    # be copied says which, the run says it is not complete, and nothing is recorded or verified.
    mount_small_disk(m.d, "1536k")
    try:
        lines = m.run(settings_script() + BEGIN + DISKS_123 + answer_all(2) +
                      "expect enabled 200\nexpect cursor IDC_ARROW\n" + EXIT)
        told = messages(lines)
        check(len(told) >= 2 and told[-1].startswith("Installation Not Complete - ") and
              "Files Could Not Be Copied: A:\\" in told[-1], "messages: %s" % told)
        check(any(t.startswith("Disk 3: ") for t in told), "disk 3 not reported: %s" % told)
        check("All Files Verified" not in told and not any("Complete - Now" in t for t in told),
              "reported as complete: %s" % told)
        check("Installed=Y" not in m.ini(), "recorded as installed")
        check(m.desktop_entries() == [], "a group was made")
        # Whatever stands under a listed name is the disk's file whole.
        for path, data in snapshot(m, ("disk1", "disk2", "disk3")).items():
            if data is not None:
                disk = next(d for d in ("disk1", "disk2", "disk3")
                            if os.path.basename(path) in listed(d))
                check(data == read(os.path.join(DISKS, disk, os.path.basename(path))),
                      "%s is not the disk's copy" % path)
        check(temporaries(m.d) == [], "temporaries left: %s" % temporaries(m.d))
    finally:
        subprocess.run(["umount", m.d])


def file_size_limit_update(m):
    # No file may grow past 20000 bytes: the larger files of the update fail and keep their old
    # bytes, the smaller ones are updated, and the update says which failed.
    m.run(FIRST_INSTALL)
    before = snapshot(m, ("update1",))
    disk = m.disk_copy("u1", "update1", add={"LASTDISK.FIL": b""})
    lines = m.run(update_script_answering([(1, disk)]), file_size_limit=20000)
    told = messages(lines)
    check("Update Complete " not in told, "reported as complete: %s" % told)
    check(told[-1].startswith("Update Not Complete - "), "messages: %s" % told)
    check(told[-2].startswith("Disk 1: "), "disk 1 not reported: %s" % told)
    for path, old in before.items():
        new = read(os.path.join(DISKS, "update1", os.path.basename(path)))
        now = read(path)
        if len(new) > 20000:
            check(now == old, "%s lost its old bytes" % path)
            check("A:\\" + os.path.basename(path) in told[-1] or
                  "more" in told[-1], "%s not named: %s" % (path, told[-1]))
        else:
            check(now == new, "%s not updated" % path)
    check(temporaries(m.d) + temporaries(m.windows()) == [], "temporaries left")


def update_script_answering(disks):
    """An update of DISKS whose messages at the end are answered whatever they say."""
    script = "command 600\n"
    for n, directory in disks:
        script += update_disk_prompt(n, directory)
    return script + answer_all(2) + EXIT


def kill_during_update(m):
    # Killed in the middle of the second file of the update: every file is its old self or its
    # new self, never a mix; the next update removes what the killed one left and completes.
    m.run(FIRST_INSTALL)
    before = snapshot(m, ("update1",))
    disk = m.disk_copy("u1", "update1", add={"LASTDISK.FIL": b""})
    shim = os.environ["KVT_KILL_SHIM"]
    m.run(update_script([(1, disk)]), status=-signal.SIGKILL,
          extra_env={"LD_PRELOAD": shim, "KVT_KILL_DIR": m.d, "KVT_KILL_AT_WRITE": "2",
                     "ASAN_OPTIONS": "verify_asan_link_order=0"})
    changed = 0
    for path, old in before.items():
        new = read(os.path.join(DISKS, "update1", os.path.basename(path)))
        now = read(path)
        check(now in (old, new), "%s is neither the old file nor the new one" % path)
        changed += now == new and new != old
    check(temporaries(m.d) != [], "the kill left no temporary: the fault was not injected")
    lines = m.run(update_script([(1, disk)]))
    check(messages(lines) == ["Update Complete "], "messages: %s" % messages(lines))
    for path in before:
        check(read(path) == read(os.path.join(DISKS, "update1", os.path.basename(path))),
              "%s not updated by the second run" % path)
    check(temporaries(m.d) == [], "temporaries left: %s" % temporaries(m.d))


def kill_during_group(m):
    # Killed while the fifth item's entry is written: the menu, written last, names no entry
    # that is not there; the next group creation removes the torn temporary and lists all.
    desktop = os.path.join(m.root, "data")
    shim = os.environ["KVT_KILL_SHIM"]
    # The writes into the entries' directory are one per item.
    m.run(settings_script() + BEGIN + DISKS_123 + EXIT, status=-signal.SIGKILL,
          extra_env={"LD_PRELOAD": shim, "KVT_KILL_DIR": os.path.join(desktop, "applications"),
                     "KVT_KILL_AT_WRITE": "5",
                     "ASAN_OPTIONS": "verify_asan_link_order=0"})
    menu = os.path.join(m.root, "config", "menus", "applications-merged", "kvt-vortane.menu")
    check(not os.path.exists(menu), "a menu was written before the last entry")
    check(len(m.desktop_entries()) == 4, "entries: %s, temporaries %s" % (m.desktop_entries(), temporaries(desktop)))
    check(len(temporaries(desktop)) == 1, "temporaries: %s" % temporaries(desktop))
    m.run("""command 200
expect dialog YESNO
click 101
click 199
expect dialog YESNO
expect text 100 Keep Current KVT.INI file?
click 101
click 199
""" + BEGIN + DISKS_123 + COMPLETION + EXIT)
    check(temporaries(desktop) == [], "temporaries left: %s" % temporaries(desktop))
    listed_entries = open(menu).read().count("<Filename>")
    check(listed_entries == 4, "the menu lists %d entries" % listed_entries)


def links_and_modes_on_disk(m):
    # A listed name that links to a private file outside the disk, and one that is a FIFO, are
    # refused and named; copies get ordinary modes whatever the disk's files have, KVT.INI the
    # owner's alone.
    private = os.path.join(m.root, "id_private")
    open(private, "wb").write(b"PRIVATE KEY")
    os.chmod(private, 0o600)
    disk1 = m.disk_copy("disk1", "disk1")
    os.remove(os.path.join(disk1, "PALVERT.EXE"))
    os.symlink(private, os.path.join(disk1, "PALVERT.EXE"))
    os.remove(os.path.join(disk1, "COREFNS.DLL"))
    os.mkfifo(os.path.join(disk1, "COREFNS.DLL"))
    os.chmod(os.path.join(disk1, "VORTANE.EXE"), 0o600)
    os.chmod(os.path.join(disk1, "STUDYLIB.DLL"), 0o777)
    os.chmod(os.path.join(disk1, "KVT.INI"), 0o666)
    lines = m.run(settings_script() + BEGIN + disk_script(1, disk1) + answer_all(1) +
                  "".join(disk_script(n, "@DISKS@/disk%d" % n) for n in (2, 3)) +
                  answer_all(1) + "expect enabled 200\n" + EXIT)
    told = messages(lines)
    check(told == ["Disk 1: 2 Files Could Not Be Copied: A:\\COREFNS.DLL, A:\\PALVERT.EXE",
                   "Installation Not Complete - 2 Files Could Not Be Copied: A:\\COREFNS.DLL, "
                   "A:\\PALVERT.EXE"], "messages: %s" % told)
    check(not os.path.exists(os.path.join(m.d, "VORTANE", "PALVERT.EXE")), "the link was followed")
    check(not os.path.exists(m.windows("COREFNS.DLL")), "the FIFO was copied")
    modes = {os.path.join(m.d, "VORTANE", "VORTANE.EXE"): 0o755, m.windows("STUDYLIB.DLL"): 0o644,
             m.windows("KVT.INI"): 0o600,
             os.path.join(m.d, "VORTANE", "DATA", "AAPX____.D01"): 0o644}
    for path, mode in modes.items():
        got = stat.S_IMODE(os.stat(path).st_mode)
        check(got == mode, "%s has mode %o, not %o" % (path, got, mode))


def empty_directory_row(m):
    # A row cleared in the directory check is a directory that can't be made: nothing is
    # copied into the drive's root, and the user is told which row has no directory.
    lines = m.run(settings_script(dircheck="type 102\n") + BEGIN +
                  disk_script(1, "@DISKS@/disk1") + answer_all(1) + "expect enabled 200\n" + EXIT)
    told = messages(lines)
    check(len(told) == 1 and told[0].startswith("Cannot Create Directory - None Given for "),
          "messages: %s" % told)
    check(sorted(os.listdir(m.d)) == ["VORTANE"], "the drive's root holds %s" % os.listdir(m.d))
    check("Installed=Y" not in m.ini(), "recorded as installed")


def group_menu_cannot_be_written(m):
    # The desktop's menu directory is a plain file: the entries are made but the group can't be
    # shown, and the installation says so instead of verifying as if all went well.
    os.makedirs(os.path.join(m.root, "config"))
    open(os.path.join(m.root, "config", "menus"), "w").write("not a directory")
    lines = m.run(settings_script() + BEGIN + DISKS_123 + """expect message Installation Complete - Unable to Create Group
answer ok
expect enabled 200
""" + EXIT)
    check("message All Files Verified" not in lines, "verified although the group failed")


def odd_product_directories(m):
    # Commas, parentheses and blanks in the product directory: every item is made, and each
    # entry starts its program by absolute path (ours where we have them).
    for product in ("A,B", "A)B", "MY DIR"):
        one = Machine(tempfile.mkdtemp(dir=m.root))
        lines = one.run(settings_script(product="D:\\" + product) + BEGIN + DISKS_123 +
                        COMPLETION + EXIT)
        check(one.desktop_entries() == ALL_ITEMS, "%s: entries %s" % (product, one.desktop_entries()))
        apps = os.path.join(one.root, "data", "applications")
        for entry in os.listdir(apps):
            text = open(os.path.join(apps, entry)).read()
            exec_line = [l for l in text.splitlines() if l.startswith("Exec=")][0][5:]
            words = exec_line.split(" ")
            program = words[2] if os.path.basename(words[0]) == "env" else words[0]
            check(os.path.isabs(words[0]) and os.path.isabs(program),
                  "%s: %s starts %s" % (product, entry, exec_line))
            if "data-manager" in entry:
                check(os.path.basename(program) == "orbanex", "%s: %s" % (product, exec_line))
            if "setup" in entry:
                check(os.path.basename(program) == "kvtsetup", "%s: %s" % (product, exec_line))


CASES = {f.__name__: f for f in [
    first_install_feeds, first_install_signal, signal_short_cfg, signal_other_version,
    reinstall_keep_ini, reinstall_replace_ini, wrong_disk, cancel_at_disk2, missing_feed_library,
    target_cannot_be_made, progman_off, update_not_installed, update_one_disk, update_three_disks,
    update_last_disk_on_repeat, full_disk_install, file_size_limit_update, kill_during_update,
    kill_during_group, links_and_modes_on_disk, empty_directory_row, odd_product_directories,
    group_menu_cannot_be_written]}

if __name__ == "__main__":
    root = tempfile.mkdtemp(prefix="kvt-road-")
    try:
        CASES[CASE](Machine(root))
    except Failure as e:
        print("%s: %s" % (CASE, e), file=sys.stderr)
        sys.exit(1)
    except Skip as e:
        print("%s: skipped: %s" % (CASE, e), file=sys.stderr)
        sys.exit(77)
    finally:
        if not os.environ.get("KVT_KEEP_ROADS"):
            shutil.rmtree(root, ignore_errors=True)
