"""Starting kelmora-drive for the benchmarks: on a pseudo-terminal reached through a link path."""

import contextlib
import os
import subprocess
import time


def start_drive(bindir, link, args, quiet=False):
    """Starts kelmora-drive with args on a line at link; returns the process once the line is there."""
    proc = subprocess.Popen([os.path.join(bindir, "kelmora-drive"), "--link", link] + list(args),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL if quiet else None)
    for _ in range(100):
        if os.path.exists(link):
            return proc
        time.sleep(0.05)
    proc.terminate()
    proc.wait()
    raise SystemExit("kelmora-drive made no line at " + link)


@contextlib.contextmanager
def drive_line(bindir, link, args):
    """kelmora-drive on a line at link for the time of a with block."""
    proc = start_drive(bindir, link, args)
    try:
        yield link
    finally:
        proc.terminate()
        proc.wait()
