#!/usr/bin/env python3
"""Builds a set of distribution disks and a set of update disks as directories.

    generate-disks.py OUTDIR

makes OUTDIR/disk1, disk2, disk3 (the installation set) and OUTDIR/update1, update2 (an update
set), each the root directory of one disk, and OUTDIR/manifest.tsv, which lists every file
that a list names: the disk, the row of the directory table it goes to, the name, its size and
whether the disk's copy skips it. Map a drive to a disk directory to use it, for example
KVT_DRIVE_A=OUTDIR/disk1.

The content is the same on every run, so tests can rely on names and sizes.

Installation disks (lists end their lines in CR LF; the counts match the progress ranges
7, 8 and 90 the setup program expects):
  disk1  WINDOWS.LS1  KVT.INI STUDYLIB.DLL COREFNS.DLL
         KVT.LS1      VORTANE.EXE PALVERT.EXE ORBANEX.EXE KVTLIB1.DLL
  disk2  WINDOWS.LS2  AC000WAD.FON
         KVT.LS2      QNDSETUP.EXE TORVILD.EXE SIGNAL.ASC ORBANEX.HLP VORTANE.HLP
         QUOTE.LS2    QUOTEMON.EXE
         C.LS2        KVTCC.EXE
  disk3  DATA.LS3     65 price files (daily, minute and tick records)
         RESULTS.LS3  10 result files
         SYSTEMS.LS3  15 system files
         and, in no list, the feed libraries FEEDSIG.DLL FEEDKNT.DLL FEEDCMS.DLL FEEDBNV.DLL
Update disks:
  update1  UPDATE.MS1 ("3")   WINDOWS.LS1 KVT.INI STUDYLIB.DLL   KVT.LS1 VORTANE.EXE ORBANEX.EXE
  update2  UPDATE.MS2 ("12")  KVT.LS2 PALVERT.EXE   DATA.LS2 10 price files
           RESULTS.LS2 1 file   SYSTEMS.LS2 1 file (an update does not read it)   LASTDISK.FIL
The KVT.INI on update1 is there to show that an update never replaces the user's settings.
"""

import datetime
import os
import random
import shutil
import struct
import sys

# Rows of the directory table and the base names of their lists.
LIST_BASES = ["WINDOWS.LS", "KVT.LS", "DATA.LS", "QUOTE.LS", "C.LS", "RESULTS.LS", "SYSTEMS.LS"]
WINDOWS, KVT, DATA, QUOTE, C, RESULTS, SYSTEMS = range(7)

FEED_LIBRARIES = ["FEEDSIG.DLL", "FEEDKNT.DLL", "FEEDCMS.DLL", "FEEDBNV.DLL"]

SYMBOLS = [
    "AAPX", "BRK", "CTX", "DLV", "EMR", "FNQ", "GRZ", "HLM", "IBM", "JNX", "KLO", "LUM", "MRV",
    "NBT", "OXY", "PRQ", "QTS", "RDX", "SPX", "TNV", "UVW", "VRT", "WKS", "XEN", "YLD", "ZMB",
    "GOLD", "SILV", "COPR", "CRUD", "NATG", "CORN", "WHET", "SOYB", "COTN", "SUGR", "COFE",
    "COCO", "BOND", "NOTE", "BILL", "EURO", "YEN", "POND", "FRNC", "MARK", "LIRA", "PESO",
    "RAND", "KRON",
]

DISK_INI = (
    "[KVT]\r\n"
    "Installed=N\r\n"
    "TimeZone=TZ=PST8PDT\r\n"
    "[Interpreter]\r\n"
    "DefaultDir=C:\\VORTANE\r\n"
    "DataDir=C:\\VORTANE\\DATA\r\n"
    "[Charts]\r\n"
    "Colors=16\r\n"
    "GridLines=Y\r\n"
)


def program_file(rng, name, size, label):
    """A stand-in for a program or library: a readable first line, then fixed noise."""
    head = f"KVT demo file {name} ({label})\r\n".encode("ascii")
    return head + rng.randbytes(max(0, size - len(head)))


def business_days(first_yymmdd, count):
    year, month, day = 1900 + first_yymmdd // 10000, first_yymmdd // 100 % 100, first_yymmdd % 100
    d = datetime.date(year, month, day)
    out = []
    while len(out) < count:
        if d.weekday() < 5:
            out.append((d.year % 100) * 10000 + d.month * 100 + d.day)
        d += datetime.timedelta(days=1)
    return out


def daily_file(rng, records, start=940103):
    price = rng.uniform(20, 400)
    out = bytearray()
    for date in business_days(start, records):
        opening = price
        close = max(1.0, price * (1 + rng.gauss(0, 0.015)))
        high = max(opening, close) * (1 + abs(rng.gauss(0, 0.005)))
        low = min(opening, close) * (1 - abs(rng.gauss(0, 0.005)))
        volume = float(rng.randrange(1000, 90000))
        oi = float(rng.randrange(5000, 200000))
        out += struct.pack("<9f4x", date, opening, high, low, close, volume, oi, volume / 3, oi / 3)
        price = close
    return bytes(out)


def minute_file(rng, records):
    price = rng.uniform(20, 400)
    out = bytearray()
    for i in range(records):
        minute = 930 + (i // 60) * 100 + i % 60
        opening = price
        close = max(1.0, price * (1 + rng.gauss(0, 0.001)))
        high, low = max(opening, close), min(opening, close)
        out += struct.pack("<7f", 940103, opening, high, low, close, float(rng.randrange(1, 500)), minute)
        price = close
    return bytes(out)


def tick_file(rng, records):
    price = rng.uniform(20, 400)
    out = bytearray()
    for i in range(records):
        price = max(1.0, price + rng.choice((-0.125, 0, 0.125)))
        out += struct.pack("<iifi", 940103, 930 + i // 40, price, rng.randrange(1, 50))
    return bytes(out)


class Disk:
    def __init__(self, name):
        self.name = name
        self.lists = {}  # row -> names in order
        self.files = {}  # name -> bytes
        self.skipped = set()  # listed names the disk's copy leaves alone

    def add(self, row, name, data):
        self.lists.setdefault(row, []).append(name)
        self.files[name] = data

    def write(self, out_dir, number):
        root = os.path.join(out_dir, self.name)
        shutil.rmtree(root, ignore_errors=True)  # nothing of an earlier set stays behind
        os.makedirs(root)
        for row, names in sorted(self.lists.items()):
            text = "".join(n + "\r\n" for n in names)
            with open(os.path.join(root, LIST_BASES[row] + str(number)), "wb") as f:
                f.write(text.encode("ascii"))
        for name, data in self.files.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)

    def manifest(self):
        for row, names in sorted(self.lists.items()):
            for n in names:
                yield f"{self.name}\t{row}\t{n}\t{len(self.files[n])}\t{'skip' if n in self.skipped else 'copy'}"


def installation_disks(rng):
    d1, d2, d3 = Disk("disk1"), Disk("disk2"), Disk("disk3")
    label = "installation"
    d1.add(WINDOWS, "KVT.INI", DISK_INI.encode("ascii"))
    d1.add(WINDOWS, "STUDYLIB.DLL", program_file(rng, "STUDYLIB.DLL", 61_440, label))
    d1.add(WINDOWS, "COREFNS.DLL", program_file(rng, "COREFNS.DLL", 40_960, label))
    d1.add(KVT, "VORTANE.EXE", program_file(rng, "VORTANE.EXE", 412_672, label))
    d1.add(KVT, "PALVERT.EXE", program_file(rng, "PALVERT.EXE", 96_256, label))
    d1.add(KVT, "ORBANEX.EXE", program_file(rng, "ORBANEX.EXE", 151_552, label))
    d1.add(KVT, "KVTLIB1.DLL", program_file(rng, "KVTLIB1.DLL", 12_288, label))

    d2.add(WINDOWS, "AC000WAD.FON", program_file(rng, "AC000WAD.FON", 23_040, label))
    for name, size in (("QNDSETUP.EXE", 88_064), ("TORVILD.EXE", 57_344), ("ORBANEX.HLP", 31_990),
                       ("VORTANE.HLP", 64_000)):
        d2.add(KVT, name, program_file(rng, name, size, label))
    d2.add(KVT, "SIGNAL.ASC", b"".join(b"%-6s %10.4f\r\n" % (s.encode(), rng.uniform(1, 500))
                                       for s in SYMBOLS[:30]))
    d2.add(QUOTE, "QUOTEMON.EXE", program_file(rng, "QUOTEMON.EXE", 45_056, label))
    d2.add(C, "KVTCC.EXE", program_file(rng, "KVTCC.EXE", 128_000, label))

    # 50 daily, 10 minute and 5 tick files; the first daily file is longer than two copy
    # buffers and shorter than three.
    for i, symbol in enumerate(SYMBOLS):
        records = 1750 if i == 0 else rng.randrange(100, 600)
        d3.add(DATA, f"{symbol:_<8}.D01", daily_file(rng, records))
    for symbol in SYMBOLS[:10]:
        d3.add(DATA, f"{symbol:_<8}.M05", minute_file(rng, rng.randrange(200, 400)))
    for symbol in SYMBOLS[10:15]:
        d3.add(DATA, f"{symbol:_<8}.T01", tick_file(rng, rng.randrange(300, 900)))
    for i in range(1, 11):
        d3.add(RESULTS, f"RESULT{i:02}.RES", program_file(rng, f"RESULT{i:02}.RES", rng.randrange(500, 5000), label))
    for i in range(1, 16):
        d3.add(SYSTEMS, f"SYSTEM{i:02}.KVS", program_file(rng, f"SYSTEM{i:02}.KVS", rng.randrange(800, 8000), label))
    for lib in FEED_LIBRARIES:
        d3.files[lib] = program_file(rng, lib, 20_480 + 1024 * FEED_LIBRARIES.index(lib), "feed library")
    return [d1, d2, d3]


def update_disks(rng):
    u1, u2 = Disk("update1"), Disk("update2")
    label = "update"
    u1.add(WINDOWS, "KVT.INI", DISK_INI.encode("ascii"))
    u1.skipped.add("KVT.INI")
    u1.add(WINDOWS, "STUDYLIB.DLL", program_file(rng, "STUDYLIB.DLL", 63_488, label))
    u1.add(KVT, "VORTANE.EXE", program_file(rng, "VORTANE.EXE", 420_864, label))
    u1.add(KVT, "ORBANEX.EXE", program_file(rng, "ORBANEX.EXE", 153_600, label))
    u1.files["UPDATE.MS1"] = b"3\r\n"

    u2.add(KVT, "PALVERT.EXE", program_file(rng, "PALVERT.EXE", 97_280, label))
    for symbol in SYMBOLS[:10]:
        u2.add(DATA, f"{symbol:_<8}.D01", daily_file(rng, rng.randrange(600, 900)))
    u2.add(RESULTS, "RESULT11.RES", program_file(rng, "RESULT11.RES", 2_000, label))
    u2.add(SYSTEMS, "SYSTEM16.KVS", program_file(rng, "SYSTEM16.KVS", 3_000, label))
    u2.skipped.add("SYSTEM16.KVS")
    u2.files["UPDATE.MS2"] = b"12\r\n"
    u2.files["LASTDISK.FIL"] = b"\r\n"
    return [u1, u2]


def main(argv):
    if len(argv) != 2 or argv[1].startswith("-"):
        print("usage: generate-disks.py OUTDIR", file=sys.stderr)
        return 2
    out_dir = argv[1]
    rng = random.Random(1994)
    sets = [installation_disks(rng), update_disks(rng)]
    lines = ["disk\trow\tname\tsize\tcopy"]
    for disks in sets:
        for number, disk in enumerate(disks, start=1):
            disk.write(out_dir, number)
            lines.extend(disk.manifest())
    with open(os.path.join(out_dir, "manifest.tsv"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
