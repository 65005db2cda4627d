#!/usr/bin/env python3
"""A full parameter read from one paced emulator at 38400 baud, in the same run: pymodbus asking
for the 156 parameter registers one by one, then kelmora-cli's read (runs of registers) and its
--one-by-one read. Prints the times and the ratio.

usage: pymodbus_compare.py BUILD_BIN_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

# Registers 0..159 hold parameters except these.
NOT_PARAMETERS = {137, 138, 143, 152}


def pymodbus_read(port):
    from pymodbus.client import ModbusSerialClient
    client = ModbusSerialClient(method="ascii", port=port, baudrate=38400, bytesize=8, parity="N", stopbits=1,
                                timeout=1)
    if not client.connect():
        raise SystemExit("pymodbus cannot open " + port)
    registers = [r for r in range(160) if r not in NOT_PARAMETERS]
    assert len(registers) == 156
    t0 = time.monotonic()
    for reg in registers:
        reply = client.read_holding_registers(reg, 1, slave=1)
        if reply.isError():
            raise SystemExit("pymodbus read of register %d failed: %s" % (reg, reply))
    elapsed = time.monotonic() - t0
    client.close()
    return elapsed


def cli_read(bindir, port, out, extra):
    t0 = time.monotonic()
    subprocess.run([os.path.join(bindir, "kelmora-cli"), "read", "params", "--port", port, "--station", "1",
                    "-o", out] + extra, check=True)
    return time.monotonic() - t0


def main():
    bindir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, "line")
        drive = subprocess.Popen([os.path.join(bindir, "kelmora-drive"), "--link", link, "--baud", "38400"],
                                 stdout=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(link):
                    break
                time.sleep(0.05)
            theirs = min(pymodbus_read(link) for _ in range(3))
            ours = min(cli_read(bindir, link, os.path.join(tmp, "a.vdx"), []) for _ in range(3))
            single = min(cli_read(bindir, link, os.path.join(tmp, "b.vdx"), ["--one-by-one"]) for _ in range(3))
        finally:
            drive.terminate()
            drive.wait()
    print("pymodbus, 156 reads one by one:          %.3f s" % theirs)
    print("kelmora-cli read params (whole command): %.3f s" % ours)
    print("kelmora-cli read params --one-by-one:    %.3f s" % single)
    print("ratio pymodbus / kelmora-cli:            %.1f" % (theirs / ours))


if __name__ == "__main__":
    main()
