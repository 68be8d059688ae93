#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Where a held tick of the whole program goes, on X11 at scale 1.

The program runs on a private Xvfb as in whole_program.py and is held on the
buttons that turn the cube in the xy plane, plus and minus in turn, so that
every tick changes the picture. The first holds measure, unprofiled, its CPU and its X
server's per tick (the schedstat sums of whole_program.hold); the later ones
run under `perf record` (cpu-clock samples with DWARF call stacks, kernel
included) on the program's threads and, apart, on the X server's. Each sample goes to the first part below
whose functions are on its stack, and each part's share of the samples is
applied to the unprofiled CPU per tick (cpu-clock fires at most every
few tens of microseconds here, so many holds are profiled), so that the profiler's own cost does
not show in the figures. Prints a Markdown table; --json writes the counts.
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_program  # noqa: E402

# (part, pattern): a sample is the first part with a frame matching its
# pattern, so the frame's parts go before the loops that call them; samples
# matching none are the toolkit's event loop and timers.
PARTS = [
    ("waiting for the last put's completion", r"ShmPresenter::AwaitReaders|ShmDisplay::WaitFor"
     r"|ShmDisplay::Read"),
    ("damage: the boxes of the figures not drawn as presented, joined", r"Surface::TakeDamage|CoalesceDamage"),
    ("put and flush", r"ShmPresenter::Put|ShmPresenter::Present|xcb_shm_put_image"),
    ("labels", r"winsys::DrawText|CDC::TextOut"),
    ("lines (axes and edges)", r"DrawLineSteps|winsys::DrawLine|CDC::LineTo"),
    ("fill (the background): what the last frame wrote written back",
     r"SurfaceDrawing::DrawBackground"),
    ("buttons", r"DrawRectangleWhole|CDC::Rectangle"),
    ("the rest of the frame (pens, brushes, the focus mark)", r"\bPaintFrame\b|CMyVelmoraDlg::OnPaint"),
    ("the step: transform and projection", r"\bMoveX\b|\bProjectPoint\b"),
    ("the toolkit's X reader thread", r"\AQXcbEventQueue"),
    ("waking: the scheduler switching the thread in", r"\b(__schedule|finish_task_switch)\b"),
    ("waking: poll, in the kernel and the C library", r"\b(do_sys_poll|__poll|__GI___poll)\b"),
    # Every frame of the main thread's stack is below winsys::ModalRun::Run.
    ("the layer's timer message and hold checks", r"[\s<](winsys::(?!ModalRun::Run)|CWnd::"
     r"|CMyVelmoraDlg::|HoldController)"),
]
EVENT_LOOP = "the toolkit's event loop and timers (Qt, GLib)"

# The X server's samples, split the same way; Debian's Xvfb has no symbols of
# its own, so the parts are those of the C library and the kernel.
SERVER_PARTS = [
    # A put of part of the segment, as every put of the damage is, goes
    # through CopyArea from a scratch pixmap on the segment (doShmPutImage),
    # so the pixels' copy is fbCopyArea's; a put of whole rows goes through
    # PutImage, whose copy is the C library's.
    ("copying the puts' pixels into the screen (CopyArea, Render composites)",
     r"\b(fbCopyArea|miDoCopy|fbComposite|pixman_image_composite32)\b"),
    ("copying whole rows of the picture into the screen", r"\b__mem(move|cpy)\w*"),
    ("sending events (the put's completion, the watcher's damage reports) and waking their "
     "readers", r"\b(WriteEventsToClient|unix_stream_sendmsg|do_writev|__writev|sock_sendmsg)\b"),
    ("reading requests", r"\b(unix_stream_recvmsg|__libc_recvmsg|__x64_sys_recvmsg|__read)\b"),
    ("the scheduler switching it in", r"\b(__schedule|finish_task_switch)\b"),
    ("waiting in epoll", r"\b(epoll_wait|do_epoll_wait)\b"),
]
SERVER_REST = "the rest of the server: dispatch, damage, the window"


def classify(stacks, parts=PARTS, rest=EVENT_LOOP):
    counts = Counter()
    patterns = [(name, re.compile(p, re.M)) for name, p in parts]
    for stack in stacks:
        for name, pattern in patterns:
            if pattern.search(stack):
                counts[name] += 1
                break
        else:
            counts[rest] += 1
    return counts


def samples(perf_data):
    """Each sample of `perf script`: its thread name, then its frames' symbols."""
    out = subprocess.run(["perf", "script", "-i", perf_data, "-F", "comm,ip,sym"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return [block.strip() for block in out.split("\n\n") if block.strip()]


def measure(build, holds, profiled_holds, period, log=sys.stderr):
    xwatch = os.path.join(build, "bench", "xwatch")
    display = whole_program.Display(xwatch)
    program = None
    try:
        program = whole_program.Program(display, xwatch, [os.path.join(build, "app", "velmora")],
                                        puts_damage=True)
        program.move_to(0, 0)
        # Turned, the cube stays in the picture, so every tick draws and puts.
        steps = [whole_program.PLUS_XY, whole_program.MINUS_XY]
        plain = [program.hold(steps[i % 2]) for i in range(holds)]
        print(f"tick profile: {holds} holds unprofiled", file=log)
        with tempfile.TemporaryDirectory() as tmp:
            perfs = {}
            for name, pid in (("program", program.pid), ("server", display.server_pid)):
                perfs[name] = subprocess.Popen(
                    ["perf", "record", "-e", "cpu-clock", "-c", str(period), "--call-graph",
                     "dwarf", "-p", str(pid), "-o", os.path.join(tmp, name)],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            profiled = [program.hold(steps[i % 2]) for i in range(profiled_holds)]
            for perf in perfs.values():
                perf.send_signal(signal.SIGINT)
                perf.wait()
            print(f"tick profile: {profiled_holds} holds under perf", file=log)
            stacks = samples(os.path.join(tmp, "program"))
            server_stacks = samples(os.path.join(tmp, "server"))
    finally:
        if program is not None:
            program.close()
        display.close()
    ticks = sum(h["ticks"] for h in plain)
    return {
        "ticks": ticks,
        "cpu_us": sum(h["cpu_ns"] for h in plain) / ticks / 1e3,
        "server_us": sum(h["server_cpu_ns"] for h in plain) / ticks / 1e3,
        "switches": sum(h["switches"] for h in plain) / ticks,
        "profiled_ticks": sum(h["ticks"] for h in profiled),
        "profiled_cpu_us": sum(h["cpu_ns"] for h in profiled) / sum(h["ticks"] for h in profiled)
        / 1e3,
        "samples": dict(classify(stacks)),
        "server_samples": dict(classify(server_stacks, SERVER_PARTS, SERVER_REST)),
    }


def table(result):
    lines = ["| Where | µs a tick | share |", "|---|---:|---:|"]
    for key, us, names, whole in (
            ("samples", result["cpu_us"], [n for n, _ in PARTS] + [EVENT_LOOP],
             "the program, all threads"),
            ("server_samples", result["server_us"], [n for n, _ in SERVER_PARTS] + [SERVER_REST],
             "the X server (Xvfb)")):
        total = sum(result[key].values())
        for name in names:
            share = result[key].get(name, 0) / total
            lines.append(f"| {name} | {share * us:.1f} | {100 * share:.1f} % |")
        lines.append(f"| **{whole}** | **{us:.1f}** | 100 % |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--holds", type=int, default=4, help="unprofiled holds")
    parser.add_argument("--profiled-holds", type=int, default=10, help="holds under perf")
    parser.add_argument("--period", type=int, default=10000,
                        help="perf's sampling period, in ns of CPU time")
    parser.add_argument("--json", help="write the figures here")
    args = parser.parse_args()
    result = measure(args.build, args.holds, args.profiled_holds, args.period)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)
    print(f"{result['ticks']} ticks unprofiled: {result['cpu_us']:.1f} µs of the program's CPU, "
          f"{result['server_us']:.1f} µs of the X server's, {result['switches']:.2f} switches "
          f"a tick; {result['profiled_ticks']} ticks under perf ({result['profiled_cpu_us']:.1f} "
          f"µs a tick there), {sum(result['samples'].values())} samples of the program's, "
          f"{sum(result['server_samples'].values())} of the server's")
    print(table(result))


if __name__ == "__main__":
    main()
