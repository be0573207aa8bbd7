#!/usr/bin/python3
"""kvtprice convert on several threads against wc -l, pandas and its own single thread.

Makes (once, then reuses) a delimited daily file, a fixed-record file of the same records and a
Computrac item of the same records (MASTER, F1.DOP, F1.DAT of seven MBF fields), at each size
asked for (the larger sizes are copies of the first laid end to end). Then, for --rounds rounds,
runs every command once per round, in an order that turns by one command each round (so that no
command always follows the same one on a machine that others share), and prints for each the
median wall time, the fastest and slowest round, and the peak resident size; then the ratios of
the medians and the targets.

Commands per size and input kind: wc -l; kvtprice --jobs 1 (the stepped run, as before the
threads); kvtprice held to 1, 2, 4 and 8 processors by taskset (its default of threads follows
the processors it may use); kvtprice on the whole machine (at most 8 threads); pandas read_csv,
float32 and tofile on the delimited file. Needs python3-numpy, python3-pandas, time, taskset.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (the generator and the measured run)

MB = 1024 * 1024


def computrac_from(delimited, directory):
    """The records of the delimited file as a Computrac daily item F1 in `directory`."""
    import numpy as np
    os.makedirs(directory, exist_ok=True)
    data = os.path.join(directory, "F1.DAT")
    if os.path.exists(data) and os.path.getsize(data) > 0:
        return data
    master = bytearray(b" " * 106)
    master[53] = 1
    master[53 + 33] = ord("D")
    open(os.path.join(directory, "MASTER"), "wb").write(bytes(master))
    names = ["DATE", "OPEN", "HIGH", "LOW", "CLOSE", "VOL", "OI"]
    open(os.path.join(directory, "F1.DOP"), "wb").write(
        b"".join(b'"%s",1\r' % n.encode() for n in names))
    with open(data, "wb") as out:
        for frame in __import__("pandas").read_csv(delimited, header=None, chunksize=1_000_000):
            values = frame.to_numpy(dtype=np.float32)
            bits = values.view(np.uint32)
            exponent = (bits >> 23) & 0xFF
            mbf = np.where(exponent == 0, 0,
                           ((exponent + 2) << 24) | ((bits >> 31) << 23) | (bits & 0x7FFFFF))
            out.write(mbf.astype("<u4").tobytes())
    return data


def inputs(work, megabytes):
    """The three inputs at `megabytes`; sizes above the first are copies of the first one."""
    base = os.path.join(work, "base")
    first_d, first_f = compare.generate(base, min(megabytes))
    first_c = computrac_from(first_d, os.path.join(base, "computrac"))
    made = {}
    for size in megabytes:
        copies = max(1, round(size / min(megabytes)))
        folder = os.path.join(work, "%dMB" % size)
        os.makedirs(os.path.join(folder, "computrac"), exist_ok=True)
        paths = {"delimited": os.path.join(folder, "bench.txt"), "fixed": os.path.join(folder, "bench.prn"),
                 "computrac": os.path.join(folder, "computrac", "F1.DAT")}
        for source, target in [(first_d, paths["delimited"]), (first_f, paths["fixed"]),
                               (first_c, paths["computrac"])]:
            if not os.path.exists(target) or os.path.getsize(target) != copies * os.path.getsize(source):
                with open(target, "wb") as out:
                    for _ in range(copies):
                        with open(source, "rb") as part:
                            while True:
                                block = part.read(64 * MB)
                                if not block:
                                    break
                                out.write(block)
        for name in ["MASTER", "F1.DOP"]:
            with open(os.path.join(base, "computrac", name), "rb") as src:
                open(os.path.join(folder, "computrac", name), "wb").write(src.read())
        made[size] = paths
    return made


def kvtprice_commands(kvtprice, paths, out):
    fields = ["--field=%s=%d" % (name, i + 1) for i, name in enumerate(compare.FIELDS)]
    fixed_fields, first = [], 1
    for name, width in zip(compare.FIELDS, compare.FIXED_WIDTHS):
        fixed_fields.append("--field=%s=%d-%d" % (name, first, first + width - 1))
        first += width
    common = [kvtprice, "convert", "--out-dir", out, "--overwrite", "--quiet"]
    return {
        "delimited": (common + ["--format", "delimited", "--period", "day"] + fields + [paths["delimited"]],
                      os.path.join(out, "bench___.D01")),
        "fixed": (common + ["--format", "fixed", "--period", "day", "--record-length", str(compare.FIXED_RECORD)]
                  + fixed_fields + [paths["fixed"]], os.path.join(out, "bench___.D01")),
        "computrac": (common + ["--format", "computrac", paths["computrac"]], os.path.join(out, "F1______.D01")),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kvtprice", required=True)
    parser.add_argument("--work", default="bench-work")
    parser.add_argument("--megabytes", type=int, nargs="+", default=[100, 1000])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pandas-rounds", type=int, default=3)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    print("making the inputs (once) in %s ..." % work, flush=True)
    made = inputs(work, args.megabytes)
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    log = os.path.join(work, "last-run.log")
    for size in args.megabytes:
        paths = made[size]
        commands = {}
        for kind, (command, output) in kvtprice_commands(args.kvtprice, paths, out).items():
            commands["wc -l, %s" % kind] = (["wc", "-l", paths[kind]], None)
            commands["%s, --jobs 1" % kind] = (command[:2] + ["--jobs", "1"] + command[2:], output)
            commands["%s, --jobs 1, 2 cores" % kind] = (
                ["taskset", "-c", "0-1"] + command[:2] + ["--jobs", "1"] + command[2:], output)
            for cores in [1, 2, 4, 8]:
                commands["%s, %d cores" % (kind, cores)] = (
                    ["taskset", "-c", "0-%d" % (cores - 1)] + command, output)
            commands["%s, all cores" % kind] = (command, output)
        pandas_out = os.path.join(out, "pandas.f32")
        names = list(commands)
        times = {name: [] for name in names}
        peaks = {name: 0 for name in names}
        pandas = []
        for r in range(args.rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for name in order:
                command, output = commands[name]
                if output and os.path.exists(output):
                    os.remove(output)
                elapsed, rss, status = compare.run_measured(command, log)
                if status != 0:
                    sys.exit("failed: %s\n%s" % (" ".join(command), open(log).read()))
                times[name].append(elapsed)
                peaks[name] = max(peaks[name], rss)
            if r < args.pandas_rounds:
                if os.path.exists(pandas_out):
                    os.remove(pandas_out)
                done = subprocess.run([sys.executable, "-c", compare.PANDAS_PROGRAM, paths["delimited"], pandas_out],
                                      capture_output=True, text=True)
                if done.returncode:
                    sys.exit("pandas failed:\n" + done.stderr)
                pandas.append(float(done.stdout))
            print("  round %d of %d done (%d MB)" % (r + 1, args.rounds, size), flush=True)
        median = {name: statistics.median(t) for name, t in times.items()}
        pandas_median = statistics.median(pandas) if pandas else float("nan")
        print()
        print("%d MB inputs (delimited %.1f MB, fixed %.1f MB, Computrac %.1f MB); %d rounds, pandas %d"
              % (size, os.path.getsize(paths["delimited"]) / MB, os.path.getsize(paths["fixed"]) / MB,
                 os.path.getsize(paths["computrac"]) / MB, args.rounds, len(pandas)))
        print("%-26s %9s %9s %9s %8s %9s %8s" % ("", "median s", "fastest", "slowest", "/ wc -l", "/ --jobs 1",
                                               "peak MB"))
        for kind in ["delimited", "fixed", "computrac"]:
            wc = median["wc -l, %s" % kind]
            single = median["%s, --jobs 1" % kind]
            for name in names:
                if not name.endswith(kind) and not name.startswith(kind):
                    continue
                t = times[name]
                print("%-26s %9.3f %9.3f %9.3f %7.2fx %9.2fx %8.1f" % (
                    name, median[name], min(t), max(t), median[name] / wc, median[name] / single, peaks[name] / MB))
            if kind == "delimited":
                print("%-26s %9.3f   kvtprice all cores / pandas: %.3fx" % (
                    "pandas + numpy", pandas_median, median["delimited, all cores"] / pandas_median))
        print()
        for kind, limit in [("delimited", 3), ("fixed", 3), ("computrac", 5)]:
            ratio = median["%s, all cores" % kind] / median["wc -l, %s" % kind]
            two = median["%s, 2 cores" % kind] / max(median["%s, --jobs 1" % kind],
                                                     median["%s, --jobs 1, 2 cores" % kind])
            print("target %-10s <= %dx wc -l: %.2fx (%s); 2 cores / one thread (the slower of free and on the same 2): %.2fx (%s)" % (
                kind, limit, ratio, "met" if ratio <= limit else "missed", two, "met" if two <= 1 else "missed"))
        pd_ratio = median["delimited, all cores"] / pandas_median
        print("target delimited <= 0.05x pandas: %.3fx (%s)" % (pd_ratio, "met" if pd_ratio <= 0.05 else "missed"))
        worst = max(peaks.values()) / MB
        print("peak resident of any kvtprice run: %.1f MB (target < 64 MB: %s)" % (
            worst, "met" if worst < 64 else "missed"))
        print(flush=True)


if __name__ == "__main__":
    main()
