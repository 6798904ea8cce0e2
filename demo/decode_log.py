#!/usr/bin/env python3
"""Prints a manager tool's log as UTF-8 text: the tool writes printable ASCII as is (with \\\\
and \\" escaped) and every other byte as \\xHH, so GBK text stands as its bytes."""
import re
import sys

ESCAPE = re.compile(rb'\\x([0-9A-Fa-f]{2})|\\(.)')


def decode(line: bytes) -> str:
    raw = ESCAPE.sub(lambda m: bytes([int(m.group(1), 16)]) if m.group(1) else m.group(2), line)
    return raw.decode("gbk", errors="backslashreplace")


with open(sys.argv[1], "rb") as log:
    for line in log.read().splitlines():
        print(decode(line))
