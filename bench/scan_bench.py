#!/usr/bin/python3
"""How long kelmora-cli takes to scan the whole bus (stations 1..254) with three paced drives on it
(1, 77 and 254), at 38400 and 9600 baud, each with turnarounds of 2 and 40 ms; and whether it found exactly those three.

usage: scan_bench.py [BUILD_BIN_DIR] [--case BAUD/TURNAROUND ...]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

from emulator import drive_line

DRIVES = [1, 77, 254]
CASES = ["38400/2", "38400/40", "9600/2", "9600/40"]


def scan(bindir, baud, turnaround):
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, "line")
        with drive_line(bindir, link, ["--baud", str(baud), "--turnaround", str(turnaround),
                                       "--stations", ",".join(map(str, DRIVES))]):
            t0 = time.monotonic()
            out = subprocess.run([os.path.join(bindir, "kelmora-cli"), "scan", "--port", link, "--baud", str(baud)],
                                 capture_output=True, text=True).stdout
            took = time.monotonic() - t0
    found = [int(line.split()[0]) for line in out.splitlines() if line[:3].isdigit()]
    return took, found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir", nargs="?", default="build/bin")
    parser.add_argument("--case", action="append", choices=CASES, help="BAUD/TURNAROUND; all when left out")
    args = parser.parse_args()
    print("scan of stations 1..254, drives at %s" % ", ".join("%03d" % d for d in DRIVES))
    for case in args.case or CASES:
        baud, turnaround = (int(x) for x in case.split("/"))
        took, found = scan(args.bindir, baud, turnaround)
        verdict = "all found" if found == DRIVES else "found %s" % found
        print("%5d baud, turnaround %2d ms: %6.1f s  %s" % (baud, turnaround, took, verdict))


if __name__ == "__main__":
    sys.exit(main())
