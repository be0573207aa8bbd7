#!/usr/bin/env python3
"""Installation roads that look at KVT.INI itself: kills while it is written, its mode and
links, a full disk under it, and what the answers put into it.

    kvt_ini_roads.py KVTSETUP DISKS KILL_AT_RENAME CASE

KILL_AT_RENAME is the LD_PRELOAD library of tests/support that kills the program at a chosen
rename. Runs on the machines of roads.py. Exit status 77: the case needs root (a tmpfs).
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

SHIM = sys.argv.pop(3)  # roads.py reads KVTSETUP DISKS CASE
import roads  # noqa: E402
from roads import (BEGIN, COMPLETION, DISKS, DISKS_123, EXIT, FIRST_INSTALL,  # noqa: E402
                   REINSTALL_KEEPING_INI, Machine, check, expect_in_order, settings_script, signal_install)

SKIP = 77

DISK_INI = open(os.path.join(DISKS, "disk1", "KVT.INI"), "rb").read().decode("latin-1")

# Setup answered for the time zone only, then saved: one write of KVT.INI.
SAVE_TIME_ZONE = "command 300\n" + "expect dialog YESNO\nclick 102\nclick 199\n" * 3 + """expect dialog YESNO
click 101
click 199
expect dialog TIMEZONE
click 101
click 198
command 100
expect dialog YESNO
expect text 100 Save Changes from Setup?
click 101
click 199
"""


def watching(log, kill_at=None):
    env = {"LD_PRELOAD": SHIM, "KVT_FAULT_FILE": "KVT.INI", "KVT_FAULT_LOG": log,
           # a sanitizer build wants its runtime first; the library only wraps rename()
           "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                  "verify_asan_link_order=0"]))}
    if kill_at:
        env["KVT_FAULT_KILL_AT"] = str(kill_at)
    return env


def leftovers(m):
    return sorted(n for n in os.listdir(m.windows())
                  if n.startswith(".KVT.INI.") and n != ".KVT.INI.lock")


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def killed_while_recording(m):
    # An uninterrupted run gives the final file and how many times KVT.INI is replaced.
    whole = Machine(tempfile.mkdtemp(dir=m.root))
    log = os.path.join(whole.root, "renames")
    whole.run(FIRST_INSTALL, extra_env=watching(log))
    final = whole.ini()
    sources = [os.path.basename(line.split(" ")[0]) for line in open(log).read().splitlines()]
    replacements = len(sources)
    check(replacements >= 1 and "Installed=Y" in final, "no replacement of KVT.INI seen")
    # What a fresh machine holds before the first disk: the default machine's file.
    fresh = Machine(tempfile.mkdtemp(dir=m.root))
    fresh.run(EXIT)
    earlier = ("", fresh.ini(), DISK_INI)

    for k in range(1, replacements + 1):
        one = Machine(tempfile.mkdtemp(dir=m.root))
        one.run(FIRST_INSTALL, status=-9, extra_env=watching(os.path.join(one.root, "log"), k))
        ini = one.ini()
        # Killed before the k-th replacement: never a file with part of the answers.
        check(ini in earlier, "kill at replacement %d left:\n%s" % (k, ini))
        if k == replacements:
            check(ini == DISK_INI, "the last replacement is the answers' one; the disk's copy "
                  "must stand as it was:\n" + ini)
        if sources[k - 1].startswith(".KVT.INI."):  # a profile write's own temporary
            check(len(leftovers(one)) == 1, "kill %d: temporaries %s" % (k, leftovers(one)))
        # The next write of the file clears what the killed run left.
        one.run(SAVE_TIME_ZONE)
        check(leftovers(one) == [], "kill %d: not removed: %s" % (k, leftovers(one)))
        check("TimeZone=TZ=EST5" in one.ini(), "kill %d: the next save did not land" % k)


def owner_only_and_links(m):
    m.run(FIRST_INSTALL)
    check(mode(m.windows("KVT.INI")) == 0o600, "installed KVT.INI is %o" % mode(m.windows("KVT.INI")))
    # A KVT.INI kept elsewhere behind a link, readable by all: a reinstallation that keeps it
    # leaves the link, the text and the file itself, and makes it owner-only.
    shared = os.path.join(m.root, "shared")
    os.makedirs(shared)
    target = os.path.join(shared, "KVT.INI")
    os.rename(m.windows("KVT.INI"), target)
    os.chmod(target, 0o644)
    os.symlink(target, m.windows("KVT.INI"))
    before, inode = m.ini(), os.stat(target).st_ino
    m.clear_desktop()
    m.run(REINSTALL_KEEPING_INI + BEGIN + DISKS_123 + COMPLETION + EXIT)
    check(os.path.islink(m.windows("KVT.INI")), "the link was replaced")
    check(m.ini() == before, "KVT.INI changed:\n" + m.ini())
    check(os.stat(target).st_ino == inode, "rewritten although nothing changed")
    check(mode(target) == 0o600, "kept KVT.INI is %o" % mode(target))


def recording_on_a_full_disk(m):
    m.run(FIRST_INSTALL)
    full = os.path.join(m.root, "full")
    os.makedirs(full)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full],
                      capture_output=True).returncode != 0:
        print("recording_on_a_full_disk: needs root to mount a tmpfs", file=sys.stderr)
        sys.exit(SKIP)
    try:
        target = os.path.join(full, "KVT.INI")
        shutil.copyfile(m.windows("KVT.INI"), target)
        os.remove(m.windows("KVT.INI"))
        os.symlink(target, m.windows("KVT.INI"))
        before = m.ini()
        try:
            with open(os.path.join(full, "filler"), "wb") as f:
                while True:
                    f.write(b"\0" * 4096)
                    f.flush()
        except OSError:
            pass
        # Keeping KVT.INI, a CD-ROM answered Yes is the one change to record.
        lines = m.run(REINSTALL_KEEPING_INI + "expect dialog CDROM\nclick 101\nclick 198\n" +
                      BEGIN[BEGIN.index("expect dialog YESNO"):] + DISKS_123 +
                      "expect message KVT.INI could not be written: No space left on device. "
                      "Nothing was saved; the answers are kept.\nanswer ok\nexpect enabled 200\n" +
                      EXIT)
        check(not any("Complete" in l or "Verified" in l for l in lines), "reported done: %s" % lines)
        check(m.ini() == before, "KVT.INI changed:\n" + m.ini())
    finally:
        subprocess.run(["umount", "-l", full])


def product_directory_with_backslash(m):
    lines = m.run(settings_script(product="D:\\VORTANE\\") + BEGIN + DISKS_123 + COMPLETION + EXIT)
    expect_in_order(lines, ["message All Files Verified"])
    ini = m.ini()
    for key in ("DataDir=D:\\VORTANE\\DATA\r\n", "ResultsDir=D:\\VORTANE\\DATA\r\n",
                "ProgDir=D:\\VORTANE\\SYS\r\n", "DefaultDir=D:\\VORTANE\\\r\n"):
        check(key in ini, "KVT.INI lacks %r:\n%s" % (key, ini))
    check("\\\\" not in ini, "a doubled backslash:\n" + ini)
    roads.check_installed_files(m)


def signal_password_with_line_break(m):
    # The receiver's file holds 14 bytes with a line break inside: refused as the wrong
    # length, and the password typed then is the one saved.
    signal_install(m, 48356, b"HEAD:ABCDEF\r\nGHIJKLrest", """expect dialog SIGNAL
click 198
expect message Invalid Password Length
answer ok
expect dialog SIGNAL
type 101 ABCDEFGHIJKLMN
type 107 /U042,
click 198
""", "ABCDEFGHIJKLMN", False)


CASES = {f.__name__: f for f in [
    killed_while_recording, owner_only_and_links, recording_on_a_full_disk,
    product_directory_with_backslash, signal_password_with_line_break]}

if __name__ == "__main__":
    root = tempfile.mkdtemp(prefix="kvt-ini-road-")
    try:
        CASES[roads.CASE](Machine(root))
    except roads.Failure as e:
        print("%s: %s" % (roads.CASE, e), file=sys.stderr)
        sys.exit(1)
    finally:
        if not os.environ.get("KVT_KEEP_ROADS"):
            shutil.rmtree(root, ignore_errors=True)
