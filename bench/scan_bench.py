#!/usr/bin/python3
"""How long kelmora-cli takes to scan the whole bus (stations 1..254) with three paced drives on it
(1, 77 and 254), each case a baud rate and the drives' turnaround (or a mixed bus: 2 ms, 300 ms at
077, 60 ms at 254); and whether it found exactly those three.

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
CASES = ["38400/2", "38400/60", "38400/100", "38400/300", "38400/mixed", "9600/2", "9600/mixed"]
MIXED = ["--turnaround", "2", "--turnaround", "300@77", "--turnaround", "60@254"]


def scan(bindir, baud, turnaround):
    timing = MIXED if turnaround == "mixed" else ["--turnaround", turnaround]
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, "line")
        with drive_line(bindir, link, ["--baud", str(baud), "--stations", ",".join(map(str, DRIVES))] + timing):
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
        baud, turnaround = case.split("/")
        took, found = scan(args.bindir, int(baud), turnaround)
        verdict = "all found" if found == DRIVES else "found %s" % found
        label = "mixed" if turnaround == "mixed" else turnaround + " ms"
        print("%5s baud, turnaround %-6s: %6.1f s  %s" % (baud, label, took, verdict))


if __name__ == "__main__":
    sys.exit(main())
