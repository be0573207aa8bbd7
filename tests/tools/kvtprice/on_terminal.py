#!/usr/bin/env python3
"""kvtprice on a terminal: the progress bar of a large run, the overwrite question, Ctrl+C.

    on_terminal.py KVTPRICE

Runs kvtprice with a pseudo-terminal as its standard input, output and error, as a person at a
terminal would, and checks what they see and what is left on disk.
"""
import os
import pty
import select
import shutil
import sys
import tempfile

KVTPRICE = sys.argv[1]
ARGS = ["convert", "--format", "delimited", "--period", "day", "--field", "date=1",
        "--field", "close=2"]


def run_on_terminal(args, cwd, answer=None):
    """Runs kvtprice on a pty; types `answer` when it asks. Returns (status, everything shown)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execv(KVTPRICE, [KVTPRICE] + args)
    shown = b""
    answered = False
    while True:
        ready, _, _ = select.select([fd], [], [], 30)
        if not ready:
            os.kill(pid, 9)
            raise SystemExit("kvtprice hung; it showed: %r" % shown)
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
        if answer is not None and not answered and b"[y/N]" in shown:
            os.write(fd, answer.encode() + b"\n")
            answered = True
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), shown.decode("latin-1")


def fail(what):
    print("on_terminal: " + what, file=sys.stderr)
    sys.exit(1)


work = tempfile.mkdtemp(prefix="kvtprice-tty-")
try:
    # About 6 MB of daily lines: over the size from which a run shows its bar.
    with open(os.path.join(work, "big.txt"), "w", newline="") as f:
        for i in range(300000):
            f.write("%06d,%d.%02d\r\n" % (900101 + i % 9000, 100 + i % 50, i % 100))
    status, shown = run_on_terminal(ARGS + ["big.txt"], work)
    if status != 0:
        fail("large run ended with status %d: %s" % (status, shown))
    if "[####" not in shown or " MB/s " not in shown or " left" not in shown:
        fail("no progress bar with its rate and time left on the terminal: %r" % shown[-300:])
    # The bar is taken off its line before the result is written there, and at the end.
    # The result line names the input by its absolute path.
    result = shown.index(os.path.join(work, "big.txt") + " -> ")
    if not shown[:result].endswith("\x1b[K") and "[#" in shown[:result]:
        fail("the result line was written onto the bar: %r" % shown[result - 120:result + 40])
    if "Conversion Finished: 1 file converted, 0 kept, 0 failed; 300000 records" not in shown:
        fail("no summary line at the end: %r" % shown[-300:])
    if "[#" in shown[shown.rindex("\x1b[K"):]:
        fail("the bar is left on the screen: %r" % shown[-300:])
    output = os.path.join(work, "big_____.D01")
    if os.path.getsize(output) != 300000 * 40:
        fail("big_____.D01 holds %d bytes" % os.path.getsize(output))

    # An output that exists: asked on the terminal; No keeps the file and skips the input.
    with open(output, "wb") as f:
        f.write(b"keep me")
    status, shown = run_on_terminal(ARGS + ["big.txt"], work, answer="n")
    if "[y/N]" not in shown:
        fail("no question about the existing output: %r" % shown)
    if open(output, "rb").read() != b"keep me":
        fail("answering No did not keep the existing file")
    # Ctrl+C at the question: no answer, the file kept, status 130.
    status, shown = run_on_terminal(ARGS + ["big.txt"], work, answer="\x03")
    if status != 130 or "SIGINT: not converted" not in shown:
        fail("Ctrl+C at the question ended with status %d: %r" % (status, shown[-300:]))
    if open(output, "rb").read() != b"keep me":
        fail("Ctrl+C at the question did not keep the existing file")
    # Yes replaces it.
    status, shown = run_on_terminal(ARGS + ["big.txt"], work, answer="y")
    if status != 0 or os.path.getsize(output) != 300000 * 40:
        fail("answering Yes did not replace the file (status %d)" % status)
finally:
    shutil.rmtree(work, ignore_errors=True)
print("on_terminal: passed")
