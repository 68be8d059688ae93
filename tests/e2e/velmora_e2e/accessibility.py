# SPDX-License-Identifier: MIT
"""A screen reader's view: the desktop's accessibility bus in this process's
own D-Bus session, and atspi_client.py, which asks it about the program."""

import ctypes
import json
import os
import signal
import subprocess

from .checks import check
from .processes import E2E_DIR, log_file


# A screen reader's side: Debian's python3-pyatspi lives in Debian's own
# interpreter, which runs the client whatever runs this script.
ATSPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ATSPI_PYTHON = "/usr/bin/python3"
ATSPI_CLIENT = os.path.join(E2E_DIR, "atspi_client.py")


class AccessibilityBus:
    """A session's accessibility bus and what a screen reader finds through
    it. Needs the session's env, tmp, app and run()."""

    def start_accessibility(self):
        """Starts the desktop's accessibility bus in this script's own D-Bus
        session and turns the program's accessibility bridge on."""
        bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        check(bus, "no D-Bus session: run this scenario under dbus-run-session")
        check(os.path.exists(ATSPI_LAUNCHER), "%s is missing (Debian's at-spi2-core)" % ATSPI_LAUNCHER)
        check(os.path.exists(ATSPI_PYTHON), "%s is missing" % ATSPI_PYTHON)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus
        self.env.pop("NO_AT_BRIDGE", None)
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.app_env = self.env
        self.atspi_log = log_file(os.path.join(self.tmp, "atspi.log"))
        # In a process group of its own, with the bus it starts: stopping the
        # group leaves no bus behind, and a launcher told to stop ends its bus.
        def own_group():
            os.setpgid(0, 0)
            ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG

        self.atspi = subprocess.Popen([ATSPI_LAUNCHER, "--launch-immediately"], env=self.env,
                                      stdout=self.atspi_log, stderr=subprocess.STDOUT,
                                      preexec_fn=own_group)

    def stop_accessibility(self):
        if self.atspi is None:
            return
        if self.atspi.poll() is None:
            self.atspi.terminate()
            try:
                self.atspi.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(self.atspi.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.atspi.wait()

    def accessible_tree(self):
        """The program's accessible objects, depth first, as dictionaries."""
        self.app_alive()
        done = self.run(ATSPI_PYTHON, ATSPI_CLIENT, str(self.app.pid), "tree", timeout=30, ok=(0, 1))
        if done.returncode != 0:
            return []
        return [json.loads(line) for line in done.stdout.decode().splitlines() if line.strip()]

    def accessible_press(self, name):
        check(self.accessible_press_answer(name), "Press on %r answered false" % name)

    def accessible_press_answer(self, name):
        """What the program answers to the Press action of the push button
        NAME: true, or false (a refusal too)."""
        done = self.run(ATSPI_PYTHON, ATSPI_CLIENT, str(self.app.pid), "press", name, timeout=30,
                        ok=(0, 3))
        return done.returncode == 0
