#!/usr/bin/env python3
"""Lists the Windows entry points of the platform that nothing in the tree calls or tests.

    python3 scripts/unused-entry-points.py

An entry point is a function (or constexpr helper) declared at the top level of
platform/include/kvt/*.h under a Windows name (a capital first letter, or _l... as _lread).
A use is any mention of the name as a word in a C or C++ file of the tree outside comments,
other than its own declaration and definition lines. Exits 1 when there is an unused one.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
HEADERS = os.path.join(ROOT, "platform", "include", "kvt")
SOURCE_ENDINGS = (".cpp", ".h", ".c", ".cc")
DECLARATION = re.compile(r"^(?:constexpr\s+|inline\s+)?[A-Za-z_][\w:<>*&,\s]*?[\s*&]([A-Z_]\w*)\s*\(")


def declared_names():
    names = {}
    for header in sorted(os.listdir(HEADERS)):
        if not header.endswith(".h"):
            continue
        with open(os.path.join(HEADERS, header)) as f:
            for line in f:
                m = DECLARATION.match(line)
                if m and not (m.group(1).isupper() and len(m.group(1)) < 4):
                    names.setdefault(m.group(1), header)
    return names


def source_files():
    for directory, subdirectories, files in os.walk(ROOT):
        subdirectories[:] = [d for d in subdirectories if not d.startswith(("build", "."))]
        for name in files:
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(directory, name)


def main():
    names = declared_names()
    word = re.compile(r"\b(" + "|".join(map(re.escape, names)) + r")\b")
    used = set()
    for path in source_files():
        with open(path, errors="replace") as f:
            for line in f:
                code = line.split("//", 1)[0]
                for name in word.findall(code):
                    own = not line[:1].isspace() and re.search(
                        r"[\w*&>]\s+\**" + re.escape(name) + r"\s*\(", code)
                    if not own:
                        used.add(name)
    unused = sorted(set(names) - used)
    for name in unused:
        print("%s (%s)" % (name, names[name]))
    return 1 if unused else 0


if __name__ == "__main__":
    sys.exit(main())
