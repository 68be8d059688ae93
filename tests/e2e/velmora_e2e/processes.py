# SPDX-License-Identifier: MIT
"""The children a session starts: their logs, and how they go."""

import ctypes
import os
import signal
import subprocess

# The harness's folder, which holds the files given to the children.
E2E_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def log_file(path):
    """A new, empty log for a child's output, read back while it runs. It is
    opened for appending: the child shares its file offset with the reader,
    and would otherwise write wherever the last read left the offset."""
    open(path, "w").close()
    return open(path, "a+")


def kill_all(*procs):
    """Kills the processes that are still running, in order, and reaps them."""
    for proc in procs:
        if proc is not None and proc.poll() is None:
            proc.kill()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


def die_with_parent():
    # If this script is killed (a CTest timeout), the server and the program go too.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
