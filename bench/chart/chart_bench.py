#!/usr/bin/python3
"""kvtprice chart on a large minute file against reading the file.

    chart_bench.py --kvtprice PATH --work DIR [--megabytes 1024]

Writes a minute price file of the given size (a random walk, 28-byte records), then times
reading it whole (cat to /dev/null) and charting it as PNG, SVG and terminal text, each after
the file was read once so that all runs find it in the page cache. Prints the times and the
chart's peak memory (from /usr/bin/time), which should not grow with the file. Needs Debian's
python3-numpy and time; run with /usr/bin/python3.
"""
import argparse
import os
import re
import subprocess
import time

import numpy as np


def write_minutes(path, records):
    layout = np.dtype([("date", "<f4"), ("open", "<f4"), ("high", "<f4"), ("low", "<f4"),
                       ("close", "<f4"), ("volume", "<f4"), ("time", "<f4")])
    rng = np.random.default_rng(1994)
    chunk = 1 << 21
    price = 100.0
    with open(path, "wb") as out:
        for first in range(0, records, chunk):
            n = min(chunk, records - first)
            index = np.arange(first, first + n)
            # Round the clock, so that a gigabyte (about 73 years) stays within the family's dates.
            day = index // 1440
            minute = index % 1440
            block = np.zeros(n, dtype=layout)
            # Calendar days from 1 January 1950 (no weekends skipped: the chart places bars by
            # index, so it does not matter).
            dates = np.datetime64("1950-01-01") + day.astype("timedelta64[D]")
            years = dates.astype("datetime64[Y]").astype(int) + 1970
            months = dates.astype("datetime64[M]").astype(int) % 12 + 1
            days = (dates - dates.astype("datetime64[M]")).astype(int) + 1
            block["date"] = (years - 1900) * 10000 + months * 100 + days
            block["time"] = minute // 60 * 100 + minute % 60
            walk = price * np.exp(np.cumsum(rng.normal(0, 0.0004, n)))
            price = float(walk[-1])
            block["open"] = walk
            block["close"] = walk * (1 + rng.normal(0, 0.0002, n))
            block["high"] = np.maximum(block["open"], block["close"]) * 1.0001
            block["low"] = np.minimum(block["open"], block["close"]) * 0.9999
            block["volume"] = rng.integers(100, 5000, n)
            block.tofile(out)


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit("%s failed: %s" % (command, done.stderr))
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    return seconds, int(rss.group(1)) if rss else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kvtprice", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--megabytes", type=int, default=1024)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    path = os.path.join(args.work, "BIG_____.M01")
    records = args.megabytes * 1024 * 1024 // 28
    if not os.path.exists(path) or os.path.getsize(path) != records * 28:
        print("writing %d records (%.0f MB) to %s" % (records, records * 28 / 1e6, path))
        write_minutes(path, records)
    timed(["cat", path])  # into the page cache
    runs = [
        ("read (cat)", ["sh", "-c", "cat '%s' >/dev/null" % path]),
        ("chart PNG", [args.kvtprice, "chart", path, "--volume", "--out",
                       os.path.join(args.work, "big.png")]),
        ("chart SVG", [args.kvtprice, "chart", path, "--out", os.path.join(args.work, "big.svg")]),
        ("chart text", [args.kvtprice, "chart", path, "--size", "120x40"]),
        ("chart a year", [args.kvtprice, "chart", path, "--start", "2000-01-01", "--stop",
                          "2000-12-31", "--out", os.path.join(args.work, "year.png")]),
    ]
    for name, command in runs:
        best = min(timed(command) for _ in range(3))
        print("%-14s %6.2f s   peak memory %6.1f MB" % (name, best[0], best[1] / 1024))


if __name__ == "__main__":
    main()
