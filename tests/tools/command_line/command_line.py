#!/usr/bin/env python3
"""The programs from the shell: a table of command lines with the status and the text that
matters, then an installation into a fresh prefix run from PATH.

    command_line.py --version V --build-dir DIR --kvtprice P --kvtmachine P --orbanex P --kvtsetup P
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
for option in ("--version", "--build-dir", "--kvtprice", "--kvtmachine", "--orbanex",
               "--kvtsetup"):
    parser.add_argument(option, required=True)
ARGS = parser.parse_args()
PROGRAMS = {name: getattr(ARGS, name) for name in ("kvtprice", "kvtmachine", "orbanex", "kvtsetup")}
failures = []


def run(argv, cwd, env):
    """Runs without a terminal: standard input from /dev/null, output captured."""
    done = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"))


def check(what, condition, detail=""):
    if not condition:
        failures.append("%s\n    %s" % (what, detail.replace("\n", "\n    ")))


work = tempfile.mkdtemp(prefix="kvt-command-line-")
try:
    home = os.path.join(work, "machine")  # made by the cases that need a machine
    env = dict(os.environ, KVT_HOME=home, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    env.pop("KVT_UI", None)
    with open(os.path.join(work, "ibm.txt"), "w", newline="") as f:
        f.write("940315,101.5\r\n940316,102\r\n")
    with open(os.path.join(work, "abcdefg\u00e9.csv"), "w", newline="") as f:
        f.write("940315,1\r\n")
    disk = os.path.join(work, "disk")
    os.mkdir(disk)
    convert = ["convert", "--format", "delimited", "--period", "day", "--field", "date=1",
               "--field", "close=2"]
    version = "(KVT support programs) " + ARGS.version

    # (program, arguments, status, stream, texts it holds, texts it must not hold)
    cases = [
        ("kvtprice", ["--version"], 0, "out", ["kvtprice " + version], []),
        ("kvtmachine", ["--version"], 0, "out", ["kvtmachine " + version], []),
        ("orbanex", ["--version"], 0, "out", ["orbanex " + version], []),
        ("kvtsetup", ["--version"], 0, "out", ["kvtsetup " + version], []),
        ("orbanex", ["--help"], 0, "out", ["Usage: orbanex", "KVT_HOME", "KVT_DRIVE_<L>",
                                           "KVT_UI", "NO_COLOR", "ORBANEX.HLP"], ["(no script)"]),
        ("kvtsetup", ["-h"], 0, "out", ["Usage: kvtsetup", "KVT_HOME", "KVT_PROGMAN",
                                        "KVT_SIGNAL_DEFAULT_PASSWORD"], []),
        ("kvtmachine", ["--help"], 0, "out", ["map D: DIR", "unmap D:", "remove-group NAME"], []),
        ("kvtprice", [], 2, "err", ["no command given (convert, extract, dump, chart, list, data-dir)",
                                    "see 'kvtprice --help'"], []),
        ("kvtprice", ["covnert"], 2, "err", ["covnert: not a command", "'kvtprice --help'"], []),
        ("kvtprice", convert + ["--frob", "ibm.txt"], 2, "err",
         ["--frob", "see 'kvtprice convert --help'"], []),
        ("kvtprice", ["convert", "--format", "computrac", "--period", "day", "ibm.txt"], 2, "err",
         ["takes its layout from MASTER", "see 'kvtprice convert --help'"], []),
        ("kvtmachine", ["frob"], 2, "err", ["frob: not a command", "'kvtmachine --help'"], []),
        # Nothing of the machine is made by the cases above.
        ("kvtprice", convert + ["--dry-run", "ibm.txt", "abcdefg\u00e9.csv"], 0, "out",
         [os.path.join(work, "ibm.txt") + " -> " + os.path.join(work, "ibm_____.D01") +
          " (day, 1 day per record)", "abcdefg_.D01 (day"], []),
        ("kvtprice", convert + ["--per", "5", "--dry-run", "ibm.txt"], 0, "out",
         ["ibm_____.D05 (day, 5 days per record)"], []),
        ("kvtprice", convert + ["ibm.txt", "abcdefg\u00e9.csv"], 0, "err",
         ["Conversion Finished: 2 files converted, 0 kept, 0 failed; 3 records, 120 bytes"], []),
        ("kvtprice", convert + ["--dry-run", "ibm.txt"], 0, "out",
         ["ibm_____.D01 (day, 1 day per record; exists)"], []),
        ("kvtprice", convert + ["--keep", "ibm.txt", "missing.txt"], 1, "err",
         ["missing.txt: Cannot Find File",
          "Nothing converted: 0 files converted, 1 kept, 1 failed; 0 records, 0 bytes"],
         ["Conversion Finished"]),
        ("kvtprice", convert + ["--quiet", "--overwrite", "ibm.txt"], 0, "both", [], ["\n"]),
        ("kvtprice", convert + ["-q", "--dry-run", "missing.txt"], 1, "err",
         ["Cannot Find File"], []),
        ("kvtmachine", ["map", "d:", disk], 0, "out", ["drive D:  " + disk], []),
        ("kvtmachine", [], 0, "out", ["drive D:  " + disk], []),
        ("kvtmachine", ["map", "D:", os.path.join(work, "nowhere")], 1, "err",
         ["is not a directory"], []),
        ("kvtmachine", ["map", "C:", disk], 1, "err", ["C: is the machine's own drive"], []),
        ("kvtmachine", ["map", "D:"], 2, "err", ["map D: DIR"], []),
        ("kvtmachine", ["unmap", "D:"], 0, "both", [], [disk]),
        ("kvtmachine", [], 0, "out", [], ["drive D:"]),
        ("kvtmachine", ["unmap", "D:"], 1, "err", ["d: is not mapped"], []),
        ("kvtmachine", ["remove-group", "Vortane"], 1, "err", ["there is no group Vortane"], []),
    ]
    machine_made_at = None
    for index, (program, argv, status, stream, wanted, unwanted) in enumerate(cases):
        got, out, err = run([PROGRAMS[program]] + argv, work, env)
        text = {"out": out, "err": err, "both": out + err}[stream]
        what = "%s %s" % (program, " ".join(argv))
        check(what + ": status %d, not %d" % (status, got), got == status, out + err)
        for piece in wanted:
            check(what + ": says %r" % piece, piece in text, text)
        for piece in unwanted:
            check(what + ": does not say %r" % piece, piece not in text, text)
        if machine_made_at is None and os.path.exists(home):
            machine_made_at = index
    check("no case before the conversions makes a machine",
          machine_made_at is not None and cases[machine_made_at][0] == "kvtmachine",
          "made at case %s" % machine_made_at)
    names = sorted(os.listdir(work))
    check("output names are cut at a character: abcdefg_.D01", "abcdefg_.D01" in names, str(names))
    check("--dry-run writes nothing: no D05", "ibm_____.D05" not in names, str(names))
    check("the mapping is a link in the machine, and gone after unmap",
          not os.path.lexists(os.path.join(home, "dosdevices", "d:")))

    # The installation: a prefix laid out as people expect, run from PATH.
    prefix = os.path.join(work, "prefix")
    got, out, err = run(["cmake", "--install", ARGS.build_dir, "--prefix", prefix], work, env)
    check("cmake --install succeeds", got == 0, out + err)
    for path in ["bin/kvtprice", "bin/orbanex", "bin/kvtsetup", "bin/kvtmachine",
                 "bin/kvt-unsupported", "lib/libkvtlib1.so", "include/kvtlib1.h",
                 "share/kvt/ORBANEX.HLP", "share/man/man1/kvtprice.1", "share/man/man1/orbanex.1",
                 "share/man/man1/kvtsetup.1", "share/man/man1/kvtmachine.1",
                 "share/bash-completion/completions/kvtprice",
                 "share/icons/hicolor/scalable/apps/kvt.svg"]:
        check("installed: " + path, os.path.exists(os.path.join(prefix, path)))
    check("nothing but programs in bin/",
          sorted(os.listdir(os.path.join(prefix, "bin"))) ==
          ["kvt-unsupported", "kvtmachine", "kvtprice", "kvtsetup", "orbanex"],
          str(os.listdir(os.path.join(prefix, "bin"))))
    page = open(os.path.join(prefix, "share/man/man1/kvtprice.1"), errors="replace").read()
    check("kvtprice.1 has each command's options", ".SS convert" in page and "--dry-run" in page,
          page[:600])
    path_env = dict(env, PATH=os.path.join(prefix, "bin") + os.pathsep + env["PATH"])
    got, out, err = run(["kvtprice", "--version"], work, path_env)
    check("kvtprice runs from PATH", got == 0 and version in out, out + err)
    # Completion, as bash runs it: the commands, the options of one, the choices of an option.
    script = ('source "$1"; complete_line() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); '
              '_kvtprice; echo "${COMPREPLY[*]}"; }; complete_line kvtprice ""; '
              'complete_line kvtprice convert --dr; complete_line kvtprice convert --period m')
    got, out, err = run(["bash", "-c", script, "bash",
                         os.path.join(prefix, "share/bash-completion/completions/kvtprice")],
                        work, path_env)
    check("bash completion of kvtprice",
          out.splitlines() == ["convert extract dump chart list data-dir", "--dry-run", "minute"], out + err)
    # The installed data manager finds its help in share/kvt; run from a copy of the build tree's
    # program it finds the copy beside itself.
    with open(os.path.join(work, "help.kvts"), "w") as f:
        f.write("key F1\nexpect text 30003 Data Manager Help\ncommand 105\n")
    help_env = dict(path_env, KVT_UI="headless", KVT_SCRIPT=os.path.join(work, "help.kvts"))
    got, out, err = run(["orbanex"], work, help_env)
    check("the installed orbanex finds share/kvt/ORBANEX.HLP", got == 0, out + err)
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("command_line: %d failed:\n%s" % (len(failures), "\n".join(failures)), file=sys.stderr)
    sys.exit(1)
print("command_line: passed")
