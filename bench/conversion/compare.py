#!/usr/bin/python3
"""kvtprice against the floor of reading a file (wc -l) and against pandas, on 200 MB of data.

Generates (once, then reuses) a delimited daily file of about 200 MB, CR LF lines of seven
numeric fields, and a fixed-record file of the same records; then times, best of --runs:

  wc -l               on each file: what it costs just to read it
  kvtprice convert    on each file, with its peak memory
  pandas + numpy      read_csv, cast to 32-bit floats, tofile (the delimited file)

and prints the times, the ratios and the targets. Outputs are removed before each timed run.
Needs Debian's python3-pandas and time; run with /usr/bin/python3.
"""
import argparse
import os
import subprocess
import sys
import time

FIELDS = ["date", "open", "high", "low", "close", "total_volume", "total_oi"]
# Definition field numbers (delimited) and byte ranges (fixed) of the seven fields.
FIXED_WIDTHS = [6, 10, 10, 10, 10, 10, 10]
FIXED_RECORD = sum(FIXED_WIDTHS) + 2

PANDAS_PROGRAM = r'''
import sys, time
import numpy as np, pandas as pd
start = time.perf_counter()
names = ["date", "open", "high", "low", "close", "total_volume", "total_oi"]
frame = pd.read_csv(sys.argv[1], header=None, names=names)
records = np.zeros((len(frame), 10), dtype=np.float32)  # the 40-byte daily record
for column, name in zip([0, 1, 2, 3, 4, 5, 6], names):
    records[:, column] = frame[name].to_numpy(dtype=np.float32)
records.tofile(sys.argv[2])
print(time.perf_counter() - start)
'''


def generate(work, megabytes):
    delimited = os.path.join(work, "bench.txt")
    fixed = os.path.join(work, "bench.prn")
    stamp = os.path.join(work, "generated-%d" % megabytes)
    if os.path.exists(stamp) and os.path.exists(delimited) and os.path.exists(fixed):
        return delimited, fixed
    import numpy as np
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(1994)
    target = megabytes * 1024 * 1024
    block = 200_000
    written = 0
    day = 0
    with open(delimited, "wb") as d, open(fixed, "wb") as f:
        while written < target:
            dates = 940101 + (np.arange(day, day + block) % 365)
            day += block
            opens = rng.uniform(100, 150, block).round(2)
            highs = (opens + rng.uniform(0, 2, block)).round(2)
            lows = (opens - rng.uniform(0, 2, block)).round(2)
            closes = (lows + rng.uniform(0, 1, block) * (highs - lows)).round(2)
            volumes = rng.integers(1000, 999999, block)
            interest = rng.integers(100, 99999, block)
            rows = list(zip(dates.tolist(), opens.tolist(), highs.tolist(), lows.tolist(), closes.tolist(),
                            volumes.tolist(), interest.tolist()))
            text = "".join("%d,%.2f,%.2f,%.2f,%.2f,%d,%d\r\n" % r for r in rows).encode("ascii")
            d.write(text)
            f.write("".join("%6d%10.2f%10.2f%10.2f%10.2f%10d%10d\r\n" % r for r in rows).encode("ascii"))
            written += len(text)
    open(stamp, "w").close()
    return delimited, fixed


def run_measured(command, log):
    """Wall time, peak resident size (bytes) and exit status of one run of `command`.

    The peak comes from /usr/bin/time, a small program that forks the command: a child started
    straight from this (large) Python process would be charged with Python's own memory.
    """
    report = log + ".time"
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    wrapped = ["/usr/bin/time", "-f", "%M", "-o", report] + command
    start = time.perf_counter()
    pid = os.posix_spawn(wrapped[0], wrapped, os.environ, file_actions=actions)
    _, status, _ = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    with open(report) as f:
        peak_kb = int(f.read().split()[-1])
    return elapsed, peak_kb * 1024, os.waitstatus_to_exitcode(status)


def timed(command, runs, log, before=None):
    """Best wall time of `runs` runs, and the largest peak resident size seen (bytes)."""
    best, peak = None, 0
    for _ in range(runs):
        if before:
            before()
        elapsed, rss, status = run_measured(command, log)
        if status != 0:
            sys.exit("failed: %s\n%s" % (" ".join(command), open(log).read()))
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, rss)
    return best, peak


def remove(*paths):
    def clean():
        for p in paths:
            if os.path.exists(p):
                os.remove(p)
    return clean


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kvtprice", required=True)
    parser.add_argument("--work", default="bench-work")
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    print("generating the files (once) in %s ..." % work, flush=True)
    delimited, fixed = generate(work, args.megabytes)
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    lines = int(subprocess.run(["wc", "-l", delimited], capture_output=True, text=True).stdout.split()[0])

    delimited_fields = ["--field=%s=%d" % (name, i + 1) for i, name in enumerate(FIELDS)]
    fixed_fields, first = [], 1
    for name, width in zip(FIELDS, FIXED_WIDTHS):
        fixed_fields.append("--field=%s=%d-%d" % (name, first, first + width - 1))
        first += width
    kvt_delimited = [args.kvtprice, "convert", "--format", "delimited", "--period", "day", "--out-dir", out,
                     "--overwrite"] + delimited_fields + [delimited]
    kvt_fixed = [args.kvtprice, "convert", "--format", "fixed", "--period", "day", "--record-length",
                 str(FIXED_RECORD), "--out-dir", out, "--overwrite"] + fixed_fields + [fixed]
    delimited_out = os.path.join(out, "bench___.D01")
    pandas_out = os.path.join(out, "pandas.f32")

    results = {}
    log = os.path.join(work, "last-run.log")
    results["wc -l delimited"] = timed(["wc", "-l", delimited], args.runs, log)
    results["kvtprice delimited"] = timed(kvt_delimited, args.runs, log, remove(delimited_out))
    pandas_times = []
    for _ in range(args.runs):
        remove(pandas_out)()
        start = time.perf_counter()
        done = subprocess.run([sys.executable, "-c", PANDAS_PROGRAM, delimited, pandas_out], capture_output=True,
                              text=True)
        if done.returncode:
            sys.exit("pandas failed:\n" + done.stderr)
        pandas_times.append((float(done.stdout), time.perf_counter() - start))
    pandas_inside, pandas_wall = min(pandas_times)
    same = open(delimited_out, "rb").read() == open(pandas_out, "rb").read()
    results["wc -l fixed"] = timed(["wc", "-l", fixed], args.runs, log)
    results["kvtprice fixed"] = timed(kvt_fixed, args.runs, log, remove(os.path.join(out, "bench___.D01")))
    # The same run with no field named: reading, chunking and writing the records, no numbers.
    no_fields = [a for a in kvt_fixed if not a.startswith("--field")]
    results["kvtprice fixed, no fields"] = timed(no_fields, args.runs, log, remove(os.path.join(out, "bench___.D01")))

    wc_d = results["wc -l delimited"][0]
    wc_f = results["wc -l fixed"][0]
    kd, kd_peak = results["kvtprice delimited"][0], results["kvtprice delimited"][1]
    kf, kf_peak = results["kvtprice fixed"][0], results["kvtprice fixed"][1]
    mb = 1024 * 1024
    print()
    print("delimited file %.1f MB, %d lines; fixed file %.1f MB (records of %d bytes); best of %d runs"
          % (os.path.getsize(delimited) / mb, lines, os.path.getsize(fixed) / mb, FIXED_RECORD, args.runs))
    print("%-30s %9s %10s %10s %10s" % ("", "seconds", "/ wc -l", "/ pandas", "peak MB"))
    print("%-30s %9.3f" % ("wc -l, delimited", wc_d))
    print("%-30s %9.3f %9.1fx %9.3fx %10.1f" % ("kvtprice, delimited", kd, kd / wc_d, kd / pandas_inside,
                                                kd_peak / mb))
    print("%-30s %9.3f   (%.3f s with start-up and import)" % ("pandas + numpy, delimited", pandas_inside,
                                                               pandas_wall))
    print("%-30s %9.3f" % ("wc -l, fixed", wc_f))
    print("%-30s %9.3f %9.1fx %10s %10.1f" % ("kvtprice, fixed", kf, kf / wc_f, "", kf_peak / mb))
    kn = results["kvtprice fixed, no fields"][0]
    print("%-30s %9.3f %9.1fx   (reading and writing only)" % ("kvtprice, fixed, no fields", kn, kn / wc_f))
    print()
    print("outputs of kvtprice and pandas are %s" % ("identical" if same else "different (pandas rounds its "
                                                     "own way)"))
    print("targets: delimited <= 5x wc -l (%s) and <= 0.1x pandas (%s); fixed <= 3x wc -l (%s); peak < 16 MB (%s)"
          % ("met" if kd <= 5 * wc_d else "missed", "met" if kd <= 0.1 * pandas_inside else "missed",
             "met" if kf <= 3 * wc_f else "missed", "met" if max(kd_peak, kf_peak) < 16 * mb else "missed"))


if __name__ == "__main__":
    main()
