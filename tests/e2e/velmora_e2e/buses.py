# SPDX-License-Identifier: MIT
"""Session buses that misbehave, for the program's start: a socket that takes
every connection and never answers, one that answers the authentication and
then says nothing, a real bus that is stopped, a relay to a real bus that
holds back the bus's first answer on every connection, and a real session
bus whose accessibility bus, or the launcher of that bus, is stopped."""

import os
import re
import shutil
import signal
import socket
import subprocess
import threading
import time

from .checks import check, deadline_loop
from .processes import die_with_parent, log_file


def unescape(value):
    return re.sub(r"%([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), value)


def connect_to(address):
    """A socket connected to the first unix alternative of a D-Bus address."""
    for entry in address.split(";"):
        method, _, rest = entry.partition(":")
        keys = dict(pair.split("=", 1) for pair in rest.split(",") if "=" in pair)
        if method != "unix" or not ({"path", "abstract"} & keys.keys()):
            continue
        name = unescape(keys["path"]) if "path" in keys else "\0" + unescape(keys["abstract"])
        s = socket.socket(socket.AF_UNIX)
        s.connect(name)
        return s
    raise ValueError("no unix socket in the bus address %r" % address)


class Listener:
    """A unix socket in the session's folder, and a thread taking its connections."""

    def __init__(self, directory, name):
        self.path = os.path.join(directory, name)
        self.address = "unix:path=" + self.path
        self.connections = 0
        self.held = []
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.bind(self.path)
        self.sock.listen(16)
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.sock.accept()
            except OSError:
                return
            self.connections += 1
            self.held.append(client)
            self.serve(client)

    def serve(self, client):
        pass  # holds the connection and says nothing

    def close(self):
        self.sock.close()
        os.unlink(self.path)
        for client in self.held:
            client.close()


class SilentBus(Listener):
    """Takes every connection and never answers."""

    def __init__(self, directory, name="silent-bus"):
        super().__init__(directory, name)


class SilentOnceAuthenticated(Listener):
    """Agrees to the client's authentication and then says nothing more."""

    def __init__(self, directory):
        super().__init__(directory, "authenticated-bus")

    def serve(self, client):
        client.settimeout(10)
        try:
            line = b""
            while not line.endswith(b"\r\n"):
                data = client.recv(256)
                if not data:
                    return
                line += data
            client.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
        except OSError:
            pass


class SlowRelay(Listener):
    """Passes every connection on to the bus at `to`, holding back the bus's
    first answer on each for `delay` seconds."""

    def __init__(self, directory, to, delay):
        self.to, self.delay = to, delay
        self.held_back = []  # seconds each connection's first answer was held
        super().__init__(directory, "slow-bus")

    def serve(self, client):
        bus = connect_to(self.to)
        self.held.append(bus)
        threading.Thread(target=self._pass, args=(client, bus, False), daemon=True).start()
        threading.Thread(target=self._pass, args=(bus, client, True), daemon=True).start()

    def _pass(self, source, sink, hold_first):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                if hold_first:
                    began = time.monotonic()
                    time.sleep(self.delay)
                    self.held_back.append(time.monotonic() - began)
                    hold_first = False
                sink.sendall(data)
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def start_session_bus(log):
    """A dbus-daemon of its own, and its address."""
    check(shutil.which("dbus-daemon"), "dbus-daemon is not installed")
    read_end, write_end = os.pipe()
    daemon = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % write_end],
        pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        address = pipe.readline().strip()
    check(address, "dbus-daemon gave no address")
    return daemon, address


class StoppedBus:
    """A session bus of its own, stopped once it has started."""

    def __init__(self, log_directory):
        self.log = log_file(os.path.join(log_directory, "stopped-bus.log"))
        self.daemon, self.address = start_session_bus(self.log)
        # It answers once, to show that the address is a live bus's.
        with connect_to(self.address) as probe:
            probe.sendall(b"\0AUTH EXTERNAL %s\r\n" % str(os.geteuid()).encode().hex().encode())
            check(probe.recv(64).startswith(b"OK"), "dbus-daemon did not answer before it was stopped")
        self.daemon.send_signal(signal.SIGSTOP)

    def close(self):
        self.daemon.send_signal(signal.SIGCONT)
        self.daemon.kill()
        self.daemon.wait()


ATSPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class StoppedAccessibility:
    """A session bus of its own that answers, with the desktop's launcher of
    the accessibility bus on it, and either the accessibility bus the
    launcher started or the launcher itself stopped."""

    def __init__(self, log_directory, stop_launcher=False):
        check(os.path.exists(ATSPI_LAUNCHER), "%s is missing (Debian's at-spi2-core)" % ATSPI_LAUNCHER)
        self.log = log_file(os.path.join(log_directory, "accessibility-buses.log"))
        self.daemon, self.address = start_session_bus(self.log)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        self.launcher = subprocess.Popen([ATSPI_LAUNCHER, "--launch-immediately"], env=env,
                                         stdout=self.log, stderr=subprocess.STDOUT,
                                         preexec_fn=die_with_parent)
        # Its accessibility bus, once the launcher has it up and gives its
        # address on the session bus.
        self.bus = deadline_loop(15, "the launcher's accessibility bus", self._accessibility_bus)
        self.stopped = self.launcher.pid if stop_launcher else self.bus
        os.kill(self.stopped, signal.SIGSTOP)

    def _accessibility_bus(self):
        check(self.launcher.poll() is None, "at-spi-bus-launcher ended at start")
        with open("/proc/%d/task/%d/children" % (self.launcher.pid, self.launcher.pid)) as f:
            children = [int(pid) for pid in f.read().split()]
        asked = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
                               capture_output=True, timeout=10)
        return children[0] if children and asked.returncode == 0 and b"unix:" in asked.stdout else None

    def close(self):
        os.kill(self.stopped, signal.SIGCONT)
        for process in (self.launcher, self.daemon):
            process.kill()
            process.wait()
        try:
            os.kill(self.bus, signal.SIGKILL)
        except ProcessLookupError:
            pass
