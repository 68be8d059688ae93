#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The whole program under private X servers and on weston, against its floors.

Each run starts the program, measures the time until the hint box is on
screen, dismisses the hint, then with the main window shown measures its
resident and private memory, its CPU time and context switches over a stretch
of idling, and the CPU time, its own and its display server's, and the ticks
while a button is held down with real pointer events. The toolkit's floor
(bench/floor, a bare toolkit dialog drawing the program's scene) goes through
the same steps, driven the same way, in alternation with the program. The
Xlib floor (bench/xfloor, no toolkit, the program's scene drawn into a
shared-memory picture, put whole or, with --damage, only where it changed)
has no hint box; it only takes part in the holds. Every floor takes the step
of the button it is held on, as the program does. The holds are on a button
that turns the cube, so that every tick draws, and on one that moves it along
x, where the cube leaves the picture and half the program's ticks draw
nothing. They run on displays with the shared-memory extension, then for the
program and the toolkit's floor on displays without it, where the program
presents as the toolkit does, at device scales 1.5 and 2, and as Wayland
clients of weston.

"On screen" means mapped and drawn into: the watcher (bench/xwatch) reports
every window's map and every time something is drawn into it. One present of
the picture shows as one burst of drawing, so the bursts while a button is
held count the ticks. The count is checked on every run against the cube's
displacement read from a screenshot.
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
from fractions import Fraction

# The end-to-end harness's scale rule and weston's scene graph, read as it reads them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from velmora_e2e.pixels import device  # noqa: E402
from velmora_e2e.wayland import parse_scene_graph, start_weston  # noqa: E402

HOLD_SECONDS = 10.0
IDLE_SECONDS = 10.0
SHORT_HOLD_SECONDS = 2.0
SETTLE_SECONDS = 1.0
BURST_GAP = 0.020  # drawing within this of the previous drawing is one present
# The first tick comes a period after the press; a present before this is the
# toolkit's: it repaints a widget that takes the keyboard focus, and a click on
# a window that is not active gives the program's client area the focus.
NOT_YET_A_TICK = 0.050
PERIOD = 0.100  # of the ticks
# A present further than this from its tick's place on the grid of periods
# after the press is off the grid.
GRID_SLACK = 0.030

# Client points of the panel's buttons: plus x and minus x.
PLUS_X = (45, 20)
MINUS_X = (20, 20)
# And turning in the xy plane, plus and minus: the cube stays in the picture.
PLUS_XY = (45, 100)
MINUS_XY = (20, 100)

# The device scales the program and the toolkit's floor are held at, each
# with the variable that sets it: (name, environment).
SCALES = (("1.5", {"QT_SCREEN_SCALE_FACTORS": "1.5"}), ("2", {"QT_SCALE_FACTOR": "2"}))

# The parts of a run, in the order they run.
PARTS = ("start", "x11", "fallback", "scale", "wayland")


class Display:
    """A private Xvfb with the watcher attached; with `mit_shm` false, the
    server offers no shared-memory extension. `env` goes to every program."""

    def __init__(self, xwatch, mit_shm=True, env=None, size=(1280, 1024)):
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp", "-noreset", *([] if mit_shm else ["-extension", "MIT-SHM"])],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.runtime_dir = tempfile.mkdtemp(prefix="velmora-bench-")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/root"),
            "LANG": "C.UTF-8",
            "DISPLAY": self.name,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": self.runtime_dir,
            **(env or {}),
        }
        # The process that serves the programs, and their environment.
        self.server_pid, self.program_env = self.server.pid, self.env
        # Every event of the display, in order; each Watch reads what concerns it.
        self.log = []
        self.arrived = threading.Condition()
        self.watcher = subprocess.Popen([xwatch, "watch"], env=self.env, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        first = self.watcher.stdout.readline().split()
        if first[:1] != ["ready"]:
            raise RuntimeError("xwatch did not start")
        if (first[-1] == "yes") != mit_shm:
            raise RuntimeError(f"Xvfb {'lacks' if mit_shm else 'still offers'} MIT-SHM")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.watcher.stdout:
            parts = line.split(maxsplit=4) if line.startswith("map") else line.split()
            if len(parts) >= 3:
                with self.arrived:
                    self.log.append((parts[0], float(parts[1]), int(parts[2]), parts[3:]))
                    self.arrived.notify_all()

    def close(self):
        for process in (self.watcher, self.server):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def tool(self, *args):
        return subprocess.run(list(args), env=self.env, check=True, stdout=subprocess.PIPE,
                              text=True).stdout


class WestonDisplay(Display):
    """weston on a private Xvfb, as the end-to-end Wayland runs start it: its
    output is one X window at the top left, which the watcher sees drawn into
    on every output frame, and X input into that window reaches its Wayland
    clients. The Xvfb is a little larger, so that the pointer can wait outside
    the output."""

    SIZE = (1280, 1024)
    SOCKET = "velmora-bench"

    def __init__(self, xwatch):
        width, height = self.SIZE
        super().__init__(xwatch, size=(width + 20, height + 20))
        self.weston = None
        try:
            self._start(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height):
        self.tool("xdotool", "mousemove", str(width + 10), str(height + 10))
        self.weston_log = os.path.join(self.runtime_dir, "weston.log")
        with open(self.weston_log, "w") as log:
            self.weston = start_weston(self.env, self.runtime_dir, (width, height), self.SOCKET, log)
        self.wayland_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.wayland_env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=self.SOCKET)
        self.server_pid, self.program_env = self.weston.pid, self.wayland_env
        end = time.monotonic() + 15
        self.output = None
        while self.output is None or not any(v.label.startswith("background") for v in self.views()):
            if time.monotonic() > end or self.weston.poll() is not None:
                raise RuntimeError("weston did not start")
            with open(self.weston_log) as f:
                m = re.search(r"x11 output \d+x\d+, window id (\d+)", f.read())
            self.output = m and int(m.group(1))
            time.sleep(0.05)
        # Keys go to the X window with the focus: weston's.
        self.tool("xdotool", "windowfocus", "--sync", str(self.output))

    def views(self):
        done = subprocess.run(["weston-debug", "scene-graph"], env=self.wayland_env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return parse_scene_graph(done.stdout.decode(errors="replace"))

    def close(self):
        if self.weston is not None:
            self.weston.terminate()
            try:
                self.weston.wait(5)
            except subprocess.TimeoutExpired:
                self.weston.kill()
        super().close()


class Watch:
    """The watcher's events, as they concern one process."""

    def __init__(self, display, pid):
        self.display = display
        self.pid = pid
        self.windows = set()
        self.log = []  # (kind, time, window)
        self.next = len(display.log)

    def pump(self, timeout):
        with self.display.arrived:
            if self.next >= len(self.display.log) and timeout > 0:
                self.display.arrived.wait(timeout)
            new = self.display.log[self.next:]
            self.next += len(new)
        for kind, t, window, rest in new:
            if kind == "map" and rest and int(rest[0]) == self.pid:
                self.windows.add(window)
            if window in self.windows:
                self.log.append((kind, t, window, rest))

    def drain(self, seconds=0.0):
        """Takes in events for `seconds`, then whatever is still waiting."""
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            self.pump(min(left, 0.05))
        self.pump(0)

    def wait_for(self, predicate, timeout=20.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = predicate()
            if found is not None:
                return found
            self.pump(0.05)
        raise RuntimeError("timed out waiting for the window")

    def first(self, kind, after=0.0, exclude=()):
        for k, t, w, _ in self.log:
            if k == kind and t >= after and w not in exclude:
                return t, w
        return None

    def presents(self, window, start, end, picture=None):
        """Start times of the bursts of drawing into `window` in [start, end);
        with `picture`, a rectangle (x, y, width, height) in the window, only
        of the bursts that drew all of it."""
        bursts = []  # [start, left, top, right, bottom]
        last = None
        for k, t, w, rest in self.log:
            if k != "damage" or w != window or not start <= t < end:
                continue
            x, y, width, height = map(int, rest[:4])
            if last is None or t - last > BURST_GAP:
                bursts.append([t, x, y, x + width, y + height])
            else:
                b = bursts[-1]
                b[1:] = min(b[1], x), min(b[2], y), max(b[3], x + width), max(b[4], y + height)
            last = t
        if picture is not None:
            px, py, pw, ph = picture
            bursts = [b for b in bursts
                      if b[1] <= px and b[2] <= py and b[3] >= px + pw and b[4] >= py + ph]
        return [b[0] for b in bursts]


def cpu_and_switches(pid):
    """On-CPU nanoseconds and context switches, summed over the threads."""
    cpu = switches = threads = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            threads += 1
        except FileNotFoundError:
            pass
    return cpu, switches, threads


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def private_kib(pid):
    """The pages no other process maps: Private_Clean + Private_Dirty of
    /proc/<pid>/smaps_rollup."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


def heap_kib(pid):
    """The resident part of the heap, the [heap] mapping of /proc/<pid>/smaps."""
    total, in_heap = 0, False
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            if re.match(r"[0-9a-f]+-[0-9a-f]+ ", line):
                in_heap = line.rstrip().endswith("[heap]")
            elif in_heap and line.startswith("Rss:"):
                total += int(line.split()[1])
    return total


def grab(display, xwatch, window):
    data = subprocess.run([xwatch, "grab", str(window)], env=display.env, check=True,
                          stdout=subprocess.PIPE).stdout
    header, _, rest = data.partition(b"\n255\n")
    width, height = map(int, header.split()[1:3])
    return width, height, rest


def pixel(image, x, y):
    width, _, data = image
    i = (y * width + x) * 3
    return data[i], data[i + 1], data[i + 2]


BLACK, WHITE, BLUE = (0, 0, 0), (255, 255, 255), (0, 0, 255)


def find_picture(image, scale=1):
    """The 600 x 400 picture's top-left in the window, drawn at the scale in
    D(600) x D(400) device pixels: white inside a black border."""
    width, height, _ = image
    d = lambda v: device(v, scale)  # noqa: E731
    w, h = d(600), d(400)
    for y in range(0, height - h + 1):
        for x in range(0, width - w + 1):
            if (pixel(image, x + d(100), y) == BLACK and pixel(image, x + d(100), y + d(1)) == WHITE
                    and pixel(image, x + d(100), y + h - 1) == BLACK
                    and pixel(image, x, y + d(300)) == BLACK
                    and pixel(image, x + d(1), y + d(300)) == WHITE
                    and pixel(image, x + w - 1, y + d(300)) == BLACK):
                return x, y
    raise RuntimeError("no 600 x 400 picture in the window")


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def depth_scale(z):
    c = f32(z / 300.0)
    if c == 0:
        return 1.0
    s = 1.0 if c > 0 else -1.0
    b = f32(c + s)
    return abs(b if s > 0 else f32(1.0 / b))


def edge_columns(offset_ticks):
    """Client columns of the cube's four vertical edges crossing row 250 after
    `offset_ticks` net steps of +10 along x from the start."""
    columns = set()
    for z in (100.0, -100.0):
        k = depth_scale(z)
        for x in (-100.0, 100.0):
            xs = f32(x + 10.0 * offset_ticks)
            column = int(f32(f32(xs * k) + 300.0))
            if 0 <= column < 600:
                columns.add(column)
    return columns


def read_offset(image, origin):
    """The cube's net displacement in ticks, from the blue columns on row 250."""
    ox, oy = origin
    seen = {x for x in range(600) if pixel(image, ox + x, oy + 250) == BLUE}
    matches = [n for n in range(-45, 46) if edge_columns(n) == seen and seen]
    return matches[0] if len(matches) == 1 else None


def hold(display, watch, pid, window, picture, root_point, seconds=HOLD_SECONDS, grid=False):
    """Holds the left button at a root point for `seconds`; ticks and CPU,
    the program's and its server's. A tick is a present of the whole picture,
    from a period after the press; with `picture` None, any drawing. With
    `grid`, for a program that presents only what changed and so draws
    nothing on a tick that changes nothing (the cube outside the picture),
    the ticks are the periods from the press to the release, and each
    present is the tick of the period it lies on: `presents` counts them,
    `off_grid` those more than GRID_SLACK away from any."""
    display.tool("xdotool", "mousemove", *map(str, root_point))
    watch.drain(0.2)
    cpu0, sw0, _ = cpu_and_switches(pid)
    server0, server_sw0, _ = cpu_and_switches(display.server_pid)
    display.tool("xdotool", "mousedown", "1")
    pressed = time.monotonic()
    time.sleep(max(0.0, seconds - (time.monotonic() - pressed)))
    display.tool("xdotool", "mouseup", "1")
    released = time.monotonic()
    watch.drain(0.3)
    cpu1, sw1, _ = cpu_and_switches(pid)
    server1, server_sw1, _ = cpu_and_switches(display.server_pid)
    ticks = watch.presents(window, pressed + NOT_YET_A_TICK, released + 0.05, picture)
    slots = list(range(1, len(ticks) + 1))
    result = {}
    if grid:
        slots = [round((t - pressed) / PERIOD) for t in ticks]
        result["presents"] = len(ticks)
        result["off_grid"] = sum(abs(t - pressed - k * PERIOD) > GRID_SLACK
                                 for t, k in zip(ticks, slots))
    result.update({
        "pressed": pressed,
        "released": released,
        "held_s": released - pressed,
        "ticks": int((released - pressed) / PERIOD) if grid else len(ticks),
        "cpu_ns": cpu1 - cpu0,
        "switches": sw1 - sw0,
        "server_cpu_ns": server1 - server0,
        "server_switches": server_sw1 - server_sw0,
    })
    if len(ticks) >= 2 and slots[-1] > slots[0]:
        period = (ticks[-1] - ticks[0]) / (slots[-1] - slots[0])
        result["period_ms"] = period * 1e3
        if slots[0] == 1:
            result["first_tick_ms"] = (ticks[0] - pressed) * 1e3
        # How far the k-th tick strays from the first plus k periods of 100 ms.
        result["max_phase_error_ms"] = max(
            abs(t - (ticks[0] + (k - slots[0]) * PERIOD)) for k, t in zip(slots, ticks)) * 1e3
    return result


def launch_to_hint(display, command):
    """Starts a program and ends it as soon as its hint box is on screen."""
    started = time.monotonic()
    process = subprocess.Popen(command, env=display.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    watch = Watch(display, process.pid)
    try:
        hint_map = watch.wait_for(lambda: watch.first("map"))
        drawn = watch.wait_for(lambda: watch.first("damage", hint_map[0]))
        cpu, _, _ = cpu_and_switches(process.pid)
        return {"start_to_hint_ms": (drawn[0] - started) * 1e3,
                "start_to_hint_mapped_ms": (hint_map[0] - started) * 1e3,
                "cpu_to_hint_ms": cpu / 1e6}
    finally:
        process.kill()
        process.wait()
        watch.drain()


class Program:
    """One program started and taken to its main window, the hint dismissed;
    a program without a hint shows its main window first. At a `scale` the
    toolkit was told to use by the display's environment, the picture has
    D(600) x D(400) device pixels. A program that prints its own tick count on
    the release (`own_ticks`) need not draw on every tick: its ticks are that
    count, and any drawing counts as a present. A program that puts only what
    changed (`puts_damage`) ticks with every burst of drawing into its window."""

    def __init__(self, display, xwatch, command, has_hint=True, scale=1, own_ticks=False,
                 puts_damage=False):
        self.display, self.xwatch = display, xwatch
        self.scale, self.own_ticks, self.puts_damage = scale, own_ticks, puts_damage
        started = time.monotonic()
        self.process = subprocess.Popen(command, env=display.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.pid = self.process.pid
        self.watch = Watch(display, self.pid)
        self.result = {}
        self.origin = None
        if not has_hint:
            main_map = self.watch.wait_for(lambda: self.watch.first("map"))
            self.main = main_map[1]
            self.watch.wait_for(lambda: self.watch.first("damage", main_map[0]))
            self.watch.drain(SETTLE_SECONDS)
            return
        hint_map = self.watch.wait_for(lambda: self.watch.first("map"))
        hint = hint_map[1]
        drawn = self.watch.wait_for(lambda: self.watch.first("damage", hint_map[0]))
        self.result["start_to_hint_ms"] = (drawn[0] - started) * 1e3
        self.result["start_to_hint_mapped_ms"] = (hint_map[0] - started) * 1e3
        self.result["cpu_to_hint_ms"] = cpu_and_switches(self.pid)[0] / 1e6

        display.tool("xdotool", "windowfocus", "--sync", str(hint), "key", "Return")
        main_map = self.watch.wait_for(lambda: self.watch.first("map", exclude={hint}))
        self.main = main_map[1]
        self.watch.wait_for(lambda: self.watch.first("damage", main_map[0], exclude={hint}))
        self.watch.drain(SETTLE_SECONDS)

    def memory(self):
        self.result["rss_kib"] = rss_kib(self.pid)
        self.result["heap_kib"] = heap_kib(self.pid)
        self.result["private_kib"] = private_kib(self.pid)

    def move_to(self, x, y):
        """Puts the main window at a root position and finds its picture there."""
        self.display.tool("xdotool", "windowmove", "--sync", str(self.main), str(x), str(y))
        self.watch.drain(0.3)
        self.origin = find_picture(self.grab(), self.scale)
        geometry = self.display.tool("xdotool", "getwindowgeometry", str(self.main))
        position = geometry.split("Position:")[1].split()[0].split(",")
        self.base = (int(position[0]) + self.origin[0], int(position[1]) + self.origin[1])

    def grab(self):
        return grab(self.display, self.xwatch, self.main)

    def hold(self, point, seconds=HOLD_SECONDS):
        d = lambda v: device(v, self.scale)  # noqa: E731
        root = (self.base[0] + d(point[0]), self.base[1] + d(point[1]))
        picture = None if self.own_ticks or self.puts_damage else (*self.origin, d(600), d(400))
        result = hold(self.display, self.watch, self.pid, self.main, picture, root, seconds,
                      grid=self.puts_damage)
        if not self.puts_damage:
            result["other_presents"] = len(self.watch.presents(
                self.main, result["pressed"], result["released"] + 0.05)) - result["ticks"]
        if self.own_ticks:
            result["presents"] = result["ticks"]
            result["ticks"] = own_counts(self.process.stderr.readline())[0]
        return result

    def offset(self):
        return read_offset(self.grab(), self.origin)

    def close(self):
        """Ends the program with Esc; its standard error is returned."""
        try:
            self.display.tool("xdotool", "windowfocus", "--sync", str(self.main), "key", "Escape")
            self.process.wait(5)
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
            self.result["error"] = "did not end on Esc"
        finally:
            if self.process.poll() is None:
                self.process.kill()
            self.process.wait()
        self.result["exit_status"] = self.process.returncode
        return self.process.stderr.read()


class WaylandProgram(Program):
    """One program as a Wayland client of weston, taken to its main window,
    the hint dismissed with Return. Its windows are found in weston's scene
    graph and its picture in weston's output window, where it is drawn and
    counted."""

    def __init__(self, display, xwatch, command, puts_damage=False):
        self.display, self.xwatch = display, xwatch
        self.scale, self.own_ticks, self.puts_damage = 1, False, puts_damage
        self.process = subprocess.Popen(command, env=display.program_env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.pid = self.process.pid
        self.watch = Watch(display, self.pid)
        self.watch.windows.add(display.output)
        self.main = display.output
        self.result = {}
        self.wait_for_window()
        display.tool("xdotool", "key", "Return")
        # The main window is told by its size, not its surface: made after the
        # hint box's is gone, it may get the very same surface id.
        self.wait_for_window(min_size=(600, 400))
        self.watch.drain(SETTLE_SECONDS)
        self.origin = find_picture(self.grab())
        self.base = self.origin  # the output window is at the top left of the X screen

    def wait_for_window(self, min_size=(0, 0)):
        """The surface of the program's first top-level window at least
        `min_size` large."""
        def window():
            if self.process.poll() is not None:
                raise RuntimeError("the program ended")
            for v in self.display.views():
                if (v.pid == self.pid and v.role == "xdg_toplevel" and v.width >= min_size[0]
                        and v.height >= min_size[1]):
                    return v.surface
            return None
        return self.watch.wait_for(window)


def idle_together(programs):
    """Each program's CPU time, context switches and presents over the same
    IDLE_SECONDS, the pointer still."""
    before = [cpu_and_switches(p.pid) for p in programs]
    start = time.monotonic()
    programs[0].watch.drain(IDLE_SECONDS)
    end = time.monotonic()
    for program, (cpu0, sw0, threads) in zip(programs, before):
        cpu1, sw1, _ = cpu_and_switches(program.pid)
        program.watch.drain()
        program.result["threads"] = threads
        program.result["idle_cpu_ms"] = (cpu1 - cpu0) / 1e6
        program.result["idle_switches"] = sw1 - sw0
        program.result["idle_presents"] = len(program.watch.presents(program.main, start, end))


def own_counts(stderr):
    """The counts a floor prints on each release: "repaints N", "puts N" or
    "ticks N"."""
    return [int(line.split()[1]) for line in stderr.splitlines()
            if line.startswith(("repaints ", "puts ", "ticks "))]


def hold_in_turn(programs, runs, label, log, steps=(PLUS_XY, MINUS_XY)):
    """`runs` holds of each program in turn, all at the same button, plus and
    minus of `steps` by turns; which goes first moves on every two rounds, so
    that each goes first both ways."""
    holds = {name: [] for name in programs}
    names = list(programs)
    for i in range(runs):
        step = steps[i % 2]
        turn = (i // 2) % len(names)
        for name in names[turn:] + names[:turn]:
            holds[name].append(programs[name].hold(step))
        print(f"whole program: holds {i + 1}/{runs} of each{label}", file=log)
    return holds


def measure(build, runs, launches, log=sys.stderr, parts=PARTS):
    """The parts asked for, in this order:

    - start: start-up, memory and idling of the program and the toolkit's
      floor: `launches` start-up measurements of each, after one discarded
      warm-up launch each, and `runs` runs of each to its main window for
      memory and idling; the two in alternation, each going first every
      other time.
    - x11: the program, the toolkit's floor and the Xlib floor, putting its
      whole picture and (--damage) only what changed, each on an Xvfb of its
      own, so that no server serves two of them. First the program and the
      Xlib floors held along x in turn, `runs` rounds of two holds each
      (plus and minus), the order turning every round, so that each hold of
      the one has a hold of each other next to it, each round's ticks checked
      against the cube's place in a screenshot; then all four held on the
      buttons that turn the cube in xy, the same way. The turns come last:
      turned there and back in single precision, the cube is not quite the
      starting one, which the screenshot check reads.
    - fallback: the program and the toolkit's floor each on an Xvfb of its
      own without MIT-SHM, `runs` turning holds each in turn.
    - scale: the program and the toolkit's floor at each of SCALES, each on
      an Xvfb of its own, `runs` turning holds each in turn.
    - wayland: the program and the toolkit's floor, each a client of a weston
      of its own, `runs` turning holds each in turn, then `runs` along x.
    """
    commands = {"velmora": [os.path.join(build, "app", "velmora")],
                "floor": [os.path.join(build, "bench", "velmora_floor")],
                "xfloor": [os.path.join(build, "bench", "velmora_xfloor")],
                "xfloor_damage": [os.path.join(build, "bench", "velmora_xfloor"), "--damage"]}
    xwatch = os.path.join(build, "bench", "xwatch")
    results = {"launches": {"velmora": [], "floor": []}, "runs": {"velmora": [], "floor": []},
               "holds": {name: [] for name in commands if name != "floor"},
               "turn_holds": {name: [] for name in commands}, "checks": [],
               "fallback_holds": {}, "scale_holds": {}, "wayland_holds": {},
               "wayland_x_holds": {}, "own_counts": {},
               "separate_displays": True, "parts": list(parts)}
    displays = []
    programs = {}

    def alternate(i):
        return ("velmora", "floor") if i % 2 == 0 else ("floor", "velmora")

    def start(key, name, display=None, scale=1, **options):
        """The program `name` on a display of its own, as `key`."""
        if display is None:
            display = Display(xwatch, **options)
        displays.append(display)
        if isinstance(display, WestonDisplay):
            program = WaylandProgram(display, xwatch, commands[name], puts_damage=name == "velmora")
        else:
            program = Program(display, xwatch, commands[name], has_hint=not name.startswith("xfloor"),
                              scale=scale, own_ticks=name == "xfloor_damage",
                              puts_damage=name == "velmora")
            program.move_to(0, 0)
        programs[key] = program
        return program

    def close_all(counts_key):
        for key in list(programs):
            program = programs.pop(key)
            counts = own_counts(program.close())
            # A program whose ticks are its own counts has had them read already.
            if not key.startswith("velmora") and not program.own_ticks:
                results["own_counts"][f"{counts_key}{key}"] = counts
        while displays:
            displays.pop().close()

    try:
        if "start" in parts:
            display = Display(xwatch)
            displays.append(display)
            for name in ("velmora", "floor"):
                launch_to_hint(display, commands[name])
            for i in range(launches):
                for name in alternate(i):
                    results["launches"][name].append(launch_to_hint(display, commands[name]))
            print(f"whole program: {launches} launches of each to the hint box", file=log)
            for i in range(runs):
                # Both at once, which going first by turns: a library page
                # mapped by one process alone counts as that process's own
                # (Private_Clean), so measured alone each would count every
                # page of the toolkit it touched. With both up, what both map
                # is shared, as on a desktop with other toolkit programs, and
                # what is private is each one's own.
                pair = {name: Program(display, xwatch, commands[name]) for name in alternate(i)}
                for program in pair.values():
                    program.memory()
                idle_together(list(pair.values()))
                for name, program in pair.items():
                    program.close()
                    results["runs"][name].append(program.result)
                print(f"whole program: run {i + 1}/{runs} of each, memory and idling", file=log)
            displays.pop().close()

        if "x11" in parts:
            for name in commands:
                start(name, name)
            # Along x the toolkit's floor is left out: its figures there
            # would only repeat its turning ones, every tick drawing alike.
            names = [name for name in commands if name != "floor"]
            expected = 0
            for i in range(runs):
                held = {}
                order = names[i % len(names):] + names[:i % len(names)]
                for step in (PLUS_X, MINUS_X):
                    for name in order:
                        h = programs[name].hold(step)
                        results["holds"][name].append(h)
                        held.setdefault(name, []).append(h)
                # The cube's displacement in ticks, as the counted ticks put it
                # and as a screenshot shows it.
                velmora = programs["velmora"]
                expected += held["velmora"][0]["ticks"] - held["velmora"][1]["ticks"]
                net = velmora.offset()
                ok = net == expected
                # A short hold whose ticks the screenshot reads absolutely, and back.
                short = velmora.hold(PLUS_X, SHORT_HOLD_SECONDS)
                expected += short["ticks"]
                after = velmora.offset()
                ok = ok and after == expected
                back = velmora.hold(MINUS_X, SHORT_HOLD_SECONDS)
                expected -= back["ticks"]
                results["checks"].append({"counted": expected, "screenshot_after_long_holds": net,
                                          "short_hold_ticks": short["ticks"],
                                          "screenshot_after_short_hold": after, "ok": ok})
                print(f"whole program: holds {i + 1}/{runs} of each along x", file=log)
            names = list(commands)
            for i in range(runs):
                order = names[i % len(names):] + names[:i % len(names)]
                for step in (PLUS_XY, MINUS_XY):
                    for name in order:
                        results["turn_holds"][name].append(programs[name].hold(step))
                print(f"whole program: holds {i + 1}/{runs} of each turning", file=log)
            close_all("")

        if "fallback" in parts:
            for name in ("velmora", "floor"):
                start(name, name, mit_shm=False)
            results["fallback_holds"] = hold_in_turn(programs, runs, " without MIT-SHM", log)
            close_all("fallback_")

        if "scale" in parts:
            for scale, env in SCALES:
                for name in ("velmora", "floor"):
                    start(f"{name}@{scale}", name, scale=Fraction(scale), env=env)
            results["scale_holds"] = hold_in_turn(programs, runs, " at scales 1.5 and 2", log)
            close_all("scale_")

        if "wayland" in parts:
            for name in ("velmora", "floor"):
                start(name, name, WestonDisplay(xwatch))
            results["wayland_holds"] = hold_in_turn(programs, runs, " on Wayland, turning", log)
            results["wayland_x_holds"] = hold_in_turn(programs, runs, " on Wayland, along x", log,
                                                      steps=(PLUS_X, MINUS_X))
            close_all("wayland_")
    finally:
        for program in programs.values():
            program.process.kill()
            program.process.wait()
        for display in displays:
            display.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--launches", type=int, default=15)
    parser.add_argument("--parts", default=",".join(PARTS),
                        help="which parts to run, of " + ", ".join(PARTS))
    parser.add_argument("--json", help="write the raw results here")
    args = parser.parse_args()
    results = measure(args.build, args.runs, args.launches, parts=args.parts.split(","))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    else:
        json.dump(results, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
