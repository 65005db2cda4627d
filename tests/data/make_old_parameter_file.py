#!/usr/bin/env python3
"""Writes old_v100.vdx: a parameter file as version 1.00 wrote it (150 rows, no 2-08, 4-06,
5-10, 5-11, 12-07, 12-08), with 3-11 stored above its range and 5-10's slot empty."""
import os

SIZES = [9, 8, 9, 30, 7, 12, 9, 6, 6, 16, 10, 8, 9, 5, 5, 7]
MISSING = {(2, 8), (4, 6), (5, 10), (5, 11), (12, 7), (12, 8)}
VALUES = {(3, 0): 5000, (3, 11): 250, (6, 0): 500, (15, 0): 401, (13, 0): 3}


def line(text):
    return text.encode("ascii") + b"\r\r\n"


def pack(v):
    d = "%05d" % v
    return bytes([int(d[0]), int(d[1]) << 4 | int(d[2]), int(d[3]) << 4 | int(d[4])])


out = bytearray(b"VVELDRVer:1.00" + b"0401" + b"150")
for g, size in enumerate(SIZES):
    for i in range(size):
        if (g, i) not in MISSING:
            out += bytes([1, 0x80 | g, 0x80 | i])
for g in range(16):
    for i in range(30):
        out += pack(VALUES.get((g, i), 0))
for slot in range(255):
    out += line("Mixer" if slot == 2 else "")
for n in range(8):
    out += line("Old plant" if n == 0 else "")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "old_v100.vdx"), "wb") as f:
    f.write(out)
