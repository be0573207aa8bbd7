#!/usr/bin/env python3
"""Writes the sample price data that the demo converts, into the directory given.

  IBM.TXT     delimited daily data: date,open,high,low,close,volume,open interest; CR LF lines
  SP500.PRN   fixed records of 5-minute data, 53 bytes each with the CR LF
  MASTER, F1.DOP/.DAT, F2.DOP/.DAT, F3.DOP/.DAT
              a Computrac set: a daily, a 15-minute and a weekly item, data as MBF reals

The numbers are a seeded random walk, so every run writes the same bytes.
"""
import argparse
import os
import random
import struct

TRADING_DAYS = [d for d in range(940103, 940132)] + [d for d in range(940201, 940229)] + \
               [d for d in range(940301, 940332)]


def clock(minutes):
    """HHMM of a number of minutes after midnight."""
    return (minutes // 60) * 100 + minutes % 60


def weekdays(dates):
    # Dates of the sample are YYMMDD numbers; skipping every 6th and 7th keeps a weekly rhythm.
    return [d for i, d in enumerate(dates) if i % 7 < 5]


def walk(rnd, start, count, step):
    price = start
    for _ in range(count):
        open_ = price
        close = max(1.0, open_ + rnd.uniform(-step, step))
        high = max(open_, close) + rnd.uniform(0, step / 2)
        low = min(open_, close) - rnd.uniform(0, step / 2)
        price = close
        yield round(open_, 2), round(high, 2), round(low, 2), round(close, 2)


def write_delimited_daily(path, rnd):
    days = weekdays(TRADING_DAYS)
    with open(path, "wb") as out:
        for date, (o, h, l, c) in zip(days, walk(rnd, 101.5, len(days), 2.0)):
            line = "%d,%.2f,%.2f,%.2f,%.2f,%d,%d\r\n" % (date, o, h, l, c, rnd.randint(80000, 400000),
                                                       rnd.randint(1000, 5000))
            out.write(line.encode("ascii"))


def write_fixed_minutes(path, rnd):
    with open(path, "wb") as out:
        bars = [(date, clock(570 + m)) for date in (940315, 940316) for m in range(0, 390, 5)]
        for (date, time), (o, h, l, c) in zip(bars, walk(rnd, 451.25, len(bars), 0.75)):
            record = "%6d %4d%8.2f%8.2f%8.2f%8.2f%8d\r\n" % (date, time, o, h, l, c, rnd.randint(100, 20000))
            assert len(record) == 53
            out.write(record.encode("ascii"))


def mbf(value):
    """The 4 MBF bytes of a number: IEEE single bits with the exponent moved up by 2."""
    if value == 0:
        return b"\0\0\0\0"
    bits = struct.unpack("<I", struct.pack("<f", value))[0]
    exponent = (bits >> 23) & 0xFF
    sign = (bits >> 24) & 0x80
    return bytes([bits & 0xFF, (bits >> 8) & 0xFF, ((bits >> 16) & 0x7F) | sign, exponent + 2])


def master_record(number, name, letter, minutes=0):
    record = bytearray(b" " * 53)
    record[0] = number
    record[1:1 + len(name)] = name.encode("ascii")
    record[33] = ord(letter)
    record[34:36] = ("%2d" % minutes).encode("ascii") if letter == "I" else b"  "
    return bytes(record)


def name_list(names):
    return "".join('"%s","%s",1\r\n' % (n, n.lower()) for n in names).encode("ascii")


def write_computrac(directory, rnd):
    items = [
        (1, "GOLD", "D", 0, ["DATE", "OPEN", "HIGH", "LOW", "CLOSE", "VOL", "OI"]),
        (2, "BONDS", "I", 15, ["DATE", "TIME", "OPEN", "HIGH", "LOW", "CLOSE", "VOL"]),
        (3, "WHEAT", "W", 0, ["DATE", "HIGH", "LOW", "CLOSE"]),
    ]
    header = bytearray(b"\0" * 53)
    header[0] = len(items)
    with open(os.path.join(directory, "MASTER"), "wb") as out:
        out.write(bytes(header))
        for number, name, letter, minutes, _ in items:
            out.write(master_record(number, name, letter, minutes))
    for number, name, letter, minutes, fields in items:
        with open(os.path.join(directory, "F%d.DOP" % number), "wb") as out:
            out.write(name_list(fields))
        if letter == "I":
            stamps = [(940315, clock(510 + m)) for m in range(0, 240, minutes)]
        elif letter == "W":
            stamps = [(d, 0) for d in TRADING_DAYS[::7]]
        else:
            stamps = [(d, 0) for d in weekdays(TRADING_DAYS)[:30]]
        with open(os.path.join(directory, "F%d.DAT" % number), "wb") as out:
            for (date, time), (o, h, l, c) in zip(stamps, walk(rnd, 380.0 + 10 * number, len(stamps), 3.0)):
                values = {"DATE": date, "TIME": time, "OPEN": o, "HIGH": h, "LOW": l, "CLOSE": c,
                          "VOL": rnd.randint(500, 9000), "OI": rnd.randint(20000, 90000)}
                out.write(b"".join(mbf(values[f]) for f in fields))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("directory")
    args = parser.parse_args()
    os.makedirs(args.directory, exist_ok=True)
    rnd = random.Random(1994)
    write_delimited_daily(os.path.join(args.directory, "IBM.TXT"), rnd)
    write_fixed_minutes(os.path.join(args.directory, "SP500.PRN"), rnd)
    write_computrac(args.directory, rnd)


if __name__ == "__main__":
    main()
