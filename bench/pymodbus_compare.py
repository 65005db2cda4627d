#!/usr/bin/python3
"""A full parameter read from one paced kelmora-drive at 38400 baud, in one run: pymodbus reading
the 156 parameter registers one by one and in the service's 15 runs, then param_read_bench's reads through the drive service
(runs of registers, and one by one) on the same line, then kelmora-cli's whole read command.
Prints the times and the ratios.

usage: pymodbus_compare.py [BUILD_BIN_DIR] [--turnaround MS]

Runs on the system's Python: the Debian package python3-pymodbus (3.0) lives there. That version
takes the framer as a class (framer=ModbusAsciiFramer); the older method="ascii" is swallowed
without a word and leaves the client speaking RTU, which an ASCII line never answers.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from emulator import drive_line
from pymodbus.client import ModbusSerialClient
from pymodbus.framer.ascii_framer import ModbusAsciiFramer

BAUD = 38400
ROUNDS = 3
# Registers 0..159 hold the parameters except these.
NOT_PARAMETERS = {137, 138, 143, 152}
REGISTERS = [r for r in range(160) if r not in NOT_PARAMETERS]
assert len(REGISTERS) == 156


def pymodbus_read(port):
    client = ModbusSerialClient(port, framer=ModbusAsciiFramer, baudrate=BAUD, bytesize=8, parity="N",
                                stopbits=1, timeout=1)
    if not client.connect():
        raise SystemExit("pymodbus cannot open " + port)
    times = []
    try:
        for _ in range(ROUNDS):
            t0 = time.monotonic()
            for reg in REGISTERS:
                reply = client.read_holding_registers(reg, 1, slave=1)
                if reply.isError():
                    raise SystemExit("pymodbus read of register %d failed: %s" % (reg, reply))
            times.append(time.monotonic() - t0)
    finally:
        client.close()
    return statistics.mean(times)


def register_runs():
    """The runs the drive service reads: consecutive parameter registers, at most 12 a request."""
    runs = []
    for reg in REGISTERS:
        if runs and runs[-1][0] + runs[-1][1] == reg and runs[-1][1] < 12:
            runs[-1][1] += 1
        else:
            runs.append([reg, 1])
    return runs


def pymodbus_read_runs(port):
    client = ModbusSerialClient(port, framer=ModbusAsciiFramer, baudrate=BAUD, bytesize=8, parity="N",
                                stopbits=1, timeout=1)
    if not client.connect():
        raise SystemExit("pymodbus cannot open " + port)
    runs = register_runs()
    times = []
    try:
        for _ in range(ROUNDS):
            t0 = time.monotonic()
            for start, count in runs:
                reply = client.read_holding_registers(start, count, slave=1)
                if reply.isError() or len(reply.registers) != count:
                    raise SystemExit("pymodbus read of registers %d..%d failed: %s" % (start, start + count - 1, reply))
            times.append(time.monotonic() - t0)
    finally:
        client.close()
    return statistics.mean(times), len(runs)


def bench_reads(bindir, port, turnaround):
    """measured_s of each benchmark of param_read_bench at this turnaround, by name."""
    env = dict(os.environ, KELMORA_BENCH_LINE=port)
    out = subprocess.run([os.path.join(bindir, "param_read_bench"), "--benchmark_format=json",
                          "--benchmark_filter=/turnaround:%d/" % turnaround],
                         env=env, check=True, capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if "error_message" in b:
            raise SystemExit("%s: %s" % (b["name"], b["error_message"]))
        results[b["name"].split("/iterations")[0]] = b
    return results


def cli_read(bindir, port, out, extra):
    times = []
    for _ in range(ROUNDS):
        t0 = time.monotonic()
        subprocess.run([os.path.join(bindir, "kelmora-cli"), "read", "params", "--port", port, "--station", "1",
                        "-o", out] + extra, check=True)
        times.append(time.monotonic() - t0)
    return statistics.mean(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir", nargs="?", default="build/bin")
    parser.add_argument("--turnaround", type=int, default=2, help="the drive's turnaround in ms")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, "line")
        with drive_line(args.bindir, link, ["--baud", str(BAUD), "--turnaround", str(args.turnaround)]):
            theirs = pymodbus_read(link)
            theirs_runs, run_count = pymodbus_read_runs(link)
            ours = bench_reads(args.bindir, link, args.turnaround)
            cli = cli_read(args.bindir, link, os.path.join(tmp, "a.vdx"), [])
            cli_single = cli_read(args.bindir, link, os.path.join(tmp, "b.vdx"), ["--one-by-one"])

    def service(runs):
        return ours["BM_ServiceParameterRead/runs:%d/turnaround:%d" % (runs, args.turnaround)]

    fast, single = service(1), service(0)
    print("38400 baud, turnaround %d ms, mean of %d reads of the 156 parameters" % (args.turnaround, ROUNDS))
    print("pymodbus %s, one by one:                 %.3f s" % (pymodbus_version(), theirs))
    print("pymodbus %s, runs (%2d requests):         %.3f s" % (pymodbus_version(), run_count, theirs_runs))
    print("service read, runs (%2d requests):        %.3f s  (floor %.3f s)"
          % (fast["requests"], fast["measured_s"], fast["floor_s"]))
    print("service read, one by one (%3d requests):  %.3f s  (floor %.3f s)"
          % (single["requests"], single["measured_s"], single["floor_s"]))
    print("kelmora-cli read params (whole command):  %.3f s" % cli)
    print("kelmora-cli read params --one-by-one:     %.3f s" % cli_single)
    print("pymodbus / service runs:                  %.2f" % (theirs / fast["measured_s"]))
    print("pymodbus / service one by one:            %.2f" % (theirs / single["measured_s"]))
    print("kelmora-cli read params / pymodbus runs:  %.2f  (both in runs)" % (cli / theirs_runs))
    print("kelmora-cli --one-by-one / pymodbus:      %.2f  (both one by one)" % (cli_single / theirs))


def pymodbus_version():
    import pymodbus
    return pymodbus.__version__


if __name__ == "__main__":
    sys.exit(main())
