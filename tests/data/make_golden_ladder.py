#!/usr/bin/env python3
"""Writes golden_ladder.plc, the small ladder file the unit tests compare the writer and reader
against. It is built here from the file layout alone, independently of the C++ writer."""
import pathlib

HEADER = b" VELDRVer:1.00"


def default_record(kind, n):
    r = bytearray(16)
    r[0] = 0x80 | n
    if kind == "T":
        r[1], r[6], r[7], r[8] = 0x10, ord(" "), ord(" "), 0x11
    elif kind == "C":
        r[1] = 0x10
        r[4:8] = b"I1I1"
    elif kind == "G":
        r[1] = 0x11
    elif kind == "H":
        r[5] = 0x01
        r[6:10] = b"I1I1"
    elif kind == "F":
        r[3], r[5] = 0x01, 0x01
        r[10:14] = b"I1I1"
    return r


def main():
    grid = bytearray(b" " * 481)
    links = bytearray(481)
    # line 0: I1, mA (M10), coil [T3; line 1: i2 with a vertical link at connector 1, coil ^Q1
    grid[0:2] = b"I1"
    grid[3:5] = b"mA"
    grid[9], grid[10], grid[11] = 3, ord("T"), ord("3")
    grid[12:14] = b"i2"
    grid[21], grid[22], grid[23] = 0xEF, ord("Q"), ord("1")
    for i in (0, 1, 3, 4, 9, 10, 12, 13, 21, 22):
        links[i] = 1
    links[12 + 2] = 3
    # connector glyphs as the decision table gives them
    for line in range(40):
        for c in (2, 5, 8):
            grid[line * 12 + c] = 0
    grid[2] = 2        # line 0 connector 1: junction going down
    grid[5] = ord("-") # line 0 connector 2: wire after mA
    grid[14] = 9       # line 1 connector 1: vertical from above ending here

    row_kinds = bytearray(160)
    row_kinds[0] = 1
    row_kinds[3] = 1

    records = {k: [default_record(k, n) for n in range(1, 16)] for k in "TCGHF"}
    t3 = records["T"][2]
    t3[1] = 0x20            # mode 2
    t3[2], t3[3] = 0x12, 0x34
    t3[6:8] = b"I2"
    f1 = records["F"][0]
    f1[2], f1[3] = 0x60, 0x00
    f1[14] = 0x30           # acceleration 3600.0 s: first digit 3, deceleration 0.1 s
    g2 = records["G"][1]
    g2[1] = 0x33            # mode 3, V3
    g2[2], g2[3] = 0x00, 0x00
    g2[4], g2[5] = 0x02, 0x50
    g2[6] = 0x10            # upper 10000, lower 250
    g2[7] = 3               # Scale

    symbols = [""] * 52
    symbols[0] = "Start"
    symbols[7 + 2 + 9] = "twelve_chars"  # M10

    comments = [["", "", "", ""] for _ in range(160)]
    comments[0] = ["A" * 51, "second line", "", "last"]
    comments[3] = ["", "", "", "row four"]

    title = ["Pump station", "Firm", "", "1.00.00000", "2024-01-31", "R" * 50, "", "x"]

    out = bytearray(HEADER)
    out += b"0401" + b"002"
    for i in range(481):
        out += bytes([grid[i], links[i]])
    out += row_kinds
    for n in range(15):
        for k in "TCGHF":
            out += records[k][n]
    assert len(out) == 2343

    def line(text):
        return text.encode("latin-1") + b"\r\r\n"

    for s in symbols:
        out += line(s)
    for block in comments:
        for s in block:
            out += line(s)
    for s in title:
        out += line(s)
    pathlib.Path(__file__).with_name("golden_ladder.plc").write_bytes(bytes(out))


if __name__ == "__main__":
    main()
