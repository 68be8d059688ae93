#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end runs of the real velmora program.

    run_e2e.py BINARY SCENARIO [--platform x11|wayland|x11-without-mit-shm|x11-over-tcp|
                                            x11-with-qt-xcb-no-mitshm|x11-at-scale-2|
                                            wayland-at-scale-2|...]

The scenarios are the functions named in SCENARIOS in
velmora_e2e/scenarios/__init__.py; run without arguments, the script lists
them. The harness is the package velmora_e2e beside this script.
"""

import argparse
import os
import shutil
import signal
import sys
import time
import traceback
from fractions import Fraction

from velmora_e2e.checks import Failure
from velmora_e2e.scenarios import NEED_WINDOW_MANAGER, SCENARIOS
from velmora_e2e.session import (X_ERROR, AtScaleOneAndAHalf, AtScaleThree, InArabic, AtScaleTwo,
                                 AtScaleTwoWithoutTheToolkitsSharedMemory, AtXftDpi144, OverTcp, Session,
                                 OnTwoMonitors, OnTwoMonitorsPlacingUnderThePointer, OnTwoMonitorsWithSmallFiles,
                                 WithSettingsDaemon, WithSmallFiles, WithoutSharedMemory,
                                 WithoutTheToolkitsSharedMemory, on_screen)
from velmora_e2e.wayland import (WaylandAtScaleOneAndAHalf, WaylandAtScaleThree, WaylandAtScaleTwo,
                                 WaylandSession, WaylandWithSmallFiles, WaylandWithTinyFiles, on_output_at_scale_two)

PLATFORMS = {"x11": Session, "wayland": WaylandSession, "x11-without-mit-shm": WithoutSharedMemory,
             "x11-over-tcp": OverTcp, "x11-with-qt-xcb-no-mitshm": WithoutTheToolkitsSharedMemory,
             "x11-at-scale-2": AtScaleTwo,
             "x11-at-scale-2-with-qt-xcb-no-mitshm": AtScaleTwoWithoutTheToolkitsSharedMemory,
             "x11-at-scale-1.5": AtScaleOneAndAHalf, "x11-at-scale-3": AtScaleThree,
             "x11-at-xft-dpi-144": AtXftDpi144, "x11-640x480": on_screen(640, 480),
             "x11-1366x768-at-1.5": on_screen(1366, 768, Fraction(3, 2)),
             "x11-800x600-at-1.5": on_screen(800, 600, Fraction(3, 2)), "x11-two-monitors": OnTwoMonitors,
             "x11-two-monitors-small-files": OnTwoMonitorsWithSmallFiles,
             "x11-two-monitors-under-pointer": OnTwoMonitorsPlacingUnderThePointer,
             "x11-with-xsettings": WithSettingsDaemon,
             "wayland-at-scale-2": WaylandAtScaleTwo, "wayland-at-scale-1.5": WaylandAtScaleOneAndAHalf,
             "wayland-at-scale-3": WaylandAtScaleThree,
             "x11-in-ar-eg": InArabic, "x11-with-small-files": WithSmallFiles,
             "wayland-with-small-files": WaylandWithSmallFiles,
             "wayland-with-tiny-files": WaylandWithTinyFiles}
# weston's output at scale 2 and the toolkit's own scaling on top, to ratios
# that are not whole: 1.5, 1.75 and 2.25.
for factor, ratio in (("0.75", "1.5"), ("0.875", "1.75"), ("1.125", "2.25")):
    PLATFORMS["wayland-at-%s-on-output-scale-2" % ratio] = on_output_at_scale_two(factor)
TOOLS = {"x11": ("Xvfb", "xdotool", "import"),
         "wayland": ("Xvfb", "xdotool", "import", "weston", "weston-debug", "weston-simple-shm")}
for platform in ("x11-without-mit-shm", "x11-over-tcp", "x11-with-qt-xcb-no-mitshm", "x11-at-scale-2",
                 "x11-at-scale-2-with-qt-xcb-no-mitshm",
                 "x11-at-scale-1.5", "x11-at-scale-3", "x11-640x480", "x11-1366x768-at-1.5", "x11-800x600-at-1.5"):
    TOOLS[platform] = TOOLS["x11"]
TOOLS["x11-at-xft-dpi-144"] = TOOLS["x11"] + ("xrdb",)
TOOLS["x11-in-ar-eg"] = TOOLS["x11"] + ("localedef", "convert")
TOOLS["wayland-at-scale-2"] = TOOLS["wayland-at-scale-1.5"] = TOOLS["wayland-at-scale-3"] = TOOLS["wayland"]
for ratio in ("1.5", "1.75", "2.25"):
    TOOLS["wayland-at-%s-on-output-scale-2" % ratio] = TOOLS["wayland"]
TOOLS["x11-with-small-files"] = TOOLS["x11"]
TOOLS["wayland-with-small-files"] = TOOLS["wayland-with-tiny-files"] = TOOLS["wayland"]
TOOLS["x11-two-monitors"] = TOOLS["x11-two-monitors-small-files"] = TOOLS["x11"] + ("xrandr",)
TOOLS["x11-two-monitors-under-pointer"] = TOOLS["x11-two-monitors"]
TOOLS["x11-with-xsettings"] = TOOLS["x11"] + ("xsettingsd",)
WINDOW_MANAGER_TOOLS = ("openbox", "xprop", "wmctrl")


def main(argv):
    parser = argparse.ArgumentParser(description="End-to-end runs of the real velmora program.")
    parser.add_argument("binary")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--platform", choices=sorted(PLATFORMS), default="x11")
    parser.add_argument("--limit", type=int, default=0,
                        help="seconds the caller allows the run; 10 s before that it fails and says where it was")
    args = parser.parse_args(argv[1:])
    binary, name = os.path.abspath(args.binary), args.scenario
    needs_wm = name in NEED_WINDOW_MANAGER and not issubclass(PLATFORMS[args.platform], WaylandSession)
    for tool in TOOLS[args.platform] + (WINDOW_MANAGER_TOOLS if needs_wm else ()):
        if shutil.which(tool) is None:
            print("e2e: %s is not installed" % tool, file=sys.stderr)
            return 1
    sys.stdout.reconfigure(line_buffering=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("e2e: terminated"))
    if args.limit:
        # CTest kills a test at its limit without a word; this says where the run was.
        def out_of_time(signum, frame):
            raise Failure("still running %d s after the start; it was at:\n%s"
                          % (args.limit - 10, "".join(traceback.format_stack(frame))))

        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(max(args.limit - 10, 1))

    s = PLATFORMS[args.platform](binary, name, window_manager=needs_wm)
    began = time.monotonic()
    try:
        s.start_server()
        SCENARIOS[name](s)
        signal.alarm(0)
    except Failure as failure:
        signal.alarm(0)
        print("FAIL: %s" % failure, file=sys.stderr)
        s.report_failure()
        return 1
    except Exception:
        signal.alarm(0)
        print("FAIL: the harness broke down:\n%s" % traceback.format_exc(), file=sys.stderr)
        s.report_failure()
        return 1
    finally:
        s.close()
    log = s.program_output() if s.app is not None else ""
    refused = [line for line in log.splitlines() if X_ERROR.search(line)]
    if refused:
        print("FAIL: the X server refused requests of the program:\n%s" % "\n".join(refused),
              file=sys.stderr)
        return 1
    print("%s on %s passed in %.1f s" % (name, args.platform, time.monotonic() - began))
    if log.strip():
        print("--- velmora output ---\n%s" % log)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
