#!/usr/bin/python3
"""How much longer a whole site takes than its slowest bus alone: four buses of ten paced drives
each (38400 baud, the emulator's 2 ms turnaround), `kelmora-cli site backup` and `site check` of the
four buses against each bus alone (a site of that one bus), in the same run. The goal is a ratio of
at most 1.2: the buses are worked at once, so the site should take about as long as its slowest bus.

usage: site_bench.py [BUILD_BIN_DIR] [--buses N] [--drives N] [--baud B]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

from emulator import start_drive


def start_bus(bindir, tmp, name, drives, baud):
    link = os.path.join(tmp, name)
    return start_drive(bindir, link, ["--baud", str(baud), "--stations", "1-%d" % drives], quiet=True), link


def cli(bindir, *args):
    t0 = time.monotonic()
    r = subprocess.run([os.path.join(bindir, "kelmora-cli")] + list(args), capture_output=True, text=True)
    took = time.monotonic() - t0
    if r.returncode != 0:
        raise SystemExit("kelmora-cli %s: status %d\n%s%s" % (" ".join(args), r.returncode, r.stdout, r.stderr))
    return took


def write_site(path, buses, drives, baud):
    site = {"buses": [{"name": name, "port": link, "baud": baud,
                       "stations": [{"station": s, "name": "drive%02d" % s, "model": 201,
                                     "params": "golden.vdx", "ladder": "golden.plc"} for s in range(1, drives + 1)]}
                      for name, link in buses]}
    with open(path, "w") as f:
        json.dump(site, f, indent=1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir", nargs="?", default="build/bin")
    parser.add_argument("--buses", type=int, default=4)
    parser.add_argument("--drives", type=int, default=10)
    parser.add_argument("--baud", type=int, default=38400)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        procs, buses = [], []
        try:
            for b in range(args.buses):
                proc, link = start_bus(args.bindir, tmp, "bus%d" % (b + 1), args.drives, args.baud)
                procs.append(proc)
                buses.append(("bus%d" % (b + 1), link))
            # The golden files: what every drive holds (all start from the same factory settings).
            port = ["--port", buses[0][1], "--baud", str(args.baud), "--station", "1"]
            cli(args.bindir, "read", "params", *port, "-o", os.path.join(tmp, "golden.vdx"))
            cli(args.bindir, "read", "ladder", *port, "-o", os.path.join(tmp, "golden.plc"))
            whole = os.path.join(tmp, "site.json")
            write_site(whole, buses, args.drives, args.baud)
            alone = []
            for name, link in buses:
                path = os.path.join(tmp, name + ".json")
                write_site(path, [(name, link)], args.drives, args.baud)
                alone.append((name, path))

            print("%d buses of %d paced drives, %d baud" % (args.buses, args.drives, args.baud))
            for command in ("backup", "check"):
                def run(site, out):
                    extra = ["-o", os.path.join(tmp, out)] if command == "backup" else []
                    return cli(args.bindir, "site", command, site, *extra)
                times = [(name, run(path, "alone-" + name)) for name, path in alone]
                slowest_name, slowest = max(times, key=lambda t: t[1])
                site_time = run(whole, "site")
                print("site %-6s  every bus alone: %s" % (command, ", ".join("%s %.2f s" % t for t in times)))
                print("site %-6s  %d buses at once: %.2f s, slowest bus alone (%s): %.2f s, ratio %.2f" %
                      (command, args.buses, site_time, slowest_name, slowest, site_time / slowest))
        finally:
            for p in procs:
                p.terminate()
                p.wait()


if __name__ == "__main__":
    sys.exit(main())
