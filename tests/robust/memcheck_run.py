#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real velmora program under valgrind's memcheck, on a private Xvfb.

    memcheck_run.py BINARY SOURCE_DIR

The run goes through start-up, the hint box (closed with Return), a held
plus-x button, the About box (Alt+V, A, then Escape), then plus x held again
while the About box opens and closes and Escape ends the program. It fails
when memcheck reports an invalid read, write or free with our own code
anywhere on its stack, or any other error (an uninitialised value in use,
say) that our code made, or when the X server refused a request of the
program. Reports from inside system libraries are listed but do not fail the
run; the known ones are suppressed by memcheck.supp.

The X session and the window handling come from the end-to-end harness.
"""

import importlib
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def load_harness(source_dir):
    sys.path.insert(0, os.path.join(source_dir, "tests", "e2e"))
    return importlib.import_module("velmora_e2e")


# Everything runs some tens of times slower under memcheck; each wait gets
# room for that.
SLOW = 60

# Reports of an access to memory that is not the program's: a fault of our
# code whenever our code is anywhere on the stack that made the access.
ACCESS = re.compile(r"Invalid (read|write|free)|Mismatched free|Source and destination overlap")
# Frames of the C and C++ runtime and of memcheck itself, which only carry
# out what their caller asked for.
RUNTIME = re.compile(r"vgpreload_|/libc\.so|/libm\.so|/ld-linux|/libstdc\+\+\.so|"
                     r"/sysdeps/|/string/|/libio/|/stdlib/|/misc/")


def reports(log):
    """The error reports of a memcheck log: for each, its first line and the
    frames of its first stack, the one where the error happened."""
    found, block = [], []
    for line in log.splitlines() + ["==0== "]:
        m = re.match(r"==\d+== ?(.*)$", line)
        if not m:
            continue
        text = m.group(1)
        if text.strip():
            block.append(text)
            continue
        if len(block) > 1 and re.match(r"\s+at 0x", block[1]):
            frames = []
            for frame in block[1:]:
                if not re.match(r"\s+(at|by) 0x", frame):
                    break
                frames.append(frame.strip())
            found.append((block[0], frames, block))
        block = []
    return found


def ours(report, source_dir, binary):
    """Whether the report is a fault of our code: an access with our code
    anywhere on its stack, or any other report whose innermost frame outside
    the runtime is ours."""
    roots = [os.path.join(source_dir, d) + os.sep for d in ("scene", "view", "app", "res")]

    def mine(frame):
        return any(root in frame for root in roots) or ("(in %s)" % binary) in frame

    kind, frames, _ = report
    if ACCESS.search(kind):
        return any(mine(f) for f in frames)
    for frame in frames:
        if not RUNTIME.search(frame):
            return mine(frame)
    return False


def read_logs(directory):
    logs = []
    for name in sorted(os.listdir(directory)):
        if name.startswith("memcheck.") and name.endswith(".log"):
            with open(os.path.join(directory, name)) as f:
                logs.append(f.read())
    return "\n".join(logs)


def run(e2e, binary, source_dir):
    s = e2e.Session(binary, "memcheck")
    try:
        s.start_server()
        s.app_log = open(os.path.join(s.tmp, "velmora.log"), "w+")
        s.app = subprocess.Popen(
            ["valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=no",
             "--errors-for-leak-kinds=none", "--num-callers=40", "--fullpath-after=",
             "--suppressions=" + os.path.join(HERE, "memcheck.supp"),
             "--log-file=" + os.path.join(s.tmp, "memcheck.%p.log"), binary],
            env=s.env, stdout=s.app_log, stderr=subprocess.STDOUT,
            preexec_fn=e2e.die_with_parent)

        hint = e2e.deadline_loop(SLOW, "the hint box", lambda: s.windows("^Velmora$"))[0]
        print("hint box up")
        s.key(hint, "Return")
        e2e.deadline_loop(SLOW, "the hint box to close", lambda: hint not in s.windows("^Velmora$"))

        def main_window():
            for w in s.windows("^Velmora$"):
                _, _, width, height = s.geometry(w)
                if width >= e2e.PICTURE_W and height >= e2e.PICTURE_H:
                    return w
            return None

        main = e2e.deadline_loop(SLOW, "the main window", main_window)
        s.origin = e2e.deadline_loop(SLOW, "the picture", lambda: e2e.find_picture(s.screen()),
                                     interval=0.5)
        first = s.picture()
        print("main window up")

        # A held button: the motion shows, slowly, and stops on the release.
        s.press(*e2e.PLUS_X)
        time.sleep(1.0)
        e2e.deadline_loop(SLOW, "the cube to move while plus x is held",
                          lambda: s.picture() != first, interval=0.5)
        s.release()
        time.sleep(1.0)
        moved = s.picture()
        time.sleep(2.0)
        e2e.check(s.picture() == moved, "the picture still changes after the release")
        print("plus x held and released")

        before = s.all_visible()
        s.key(main, "alt+v")
        e2e.deadline_loop(SLOW, "the menu to open", lambda: s.all_visible() - before)
        s.key(main, "a")
        about = e2e.deadline_loop(SLOW, "the About box", lambda: s.windows("^About Velmora$"))[0]
        print("About box up")
        s.key(about, "Escape")
        e2e.deadline_loop(SLOW, "the About box to close", lambda: not s.windows("^About Velmora$"))

        # The windows go while each tick puts a new picture on screen.
        s.press(*e2e.PLUS_X)
        before = s.all_visible()
        s.key(main, "alt+v")
        e2e.deadline_loop(SLOW, "the menu to open during the hold", lambda: s.all_visible() - before)
        s.key(main, "a")
        about = e2e.deadline_loop(SLOW, "the About box during the hold",
                                  lambda: s.windows("^About Velmora$"))[0]
        s.key(about, "Escape")
        e2e.deadline_loop(SLOW, "the About box to close during the hold",
                          lambda: not s.windows("^About Velmora$"))
        print("About box opened and closed during a hold")

        s.key(main, "Escape")
        try:
            status = s.app.wait(timeout=2 * SLOW)
        except subprocess.TimeoutExpired:
            raise e2e.Failure("velmora is still running after Escape on the main window")
        s.release()
        e2e.check(status in (0, 99), "velmora under memcheck ended with status %d" % status)
        print("ended with status %d during the hold" % status)
        refused = [line for line in s.read_log(s.app_log).splitlines() if e2e.X_ERROR.search(line)]
        e2e.check(not refused, "the X server refused requests of the program:\n" + "\n".join(refused))

        # A process the toolkit forks writes a log of its own until it execs.
        log = read_logs(s.tmp)
        e2e.check("ERROR SUMMARY" in log, "memcheck wrote no summary:\n" + log)
        found = reports(log)
        mine = [r for r in found if ours(r, source_dir, binary)]
        for r in found:
            print("%s:\n  %s" % ("OURS" if r in mine else "third-party", "\n  ".join(r[2])))
        print("%d reports, %d of them in our code" % (len(found), len(mine)))
        if mine:
            print("FAIL: memcheck found %d faults in our code" % len(mine), file=sys.stderr)
            return 1
    except e2e.Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        if s.app is not None:
            print("--- velmora output ---\n%s" % s.read_log(s.app_log), file=sys.stderr)
        print("--- memcheck log ---\n%s" % read_logs(s.tmp), file=sys.stderr)
        return 1
    finally:
        s.close()
    return 0


def main(argv):
    if len(argv) != 3:
        print("usage: %s BINARY SOURCE_DIR" % argv[0], file=sys.stderr)
        return 2
    binary, source_dir = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    for tool in ("valgrind", "Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("memcheck run: %s is not installed" % tool, file=sys.stderr)
            return 1
    sys.stdout.reconfigure(line_buffering=True)
    began = time.monotonic()
    status = run(load_harness(source_dir), binary, source_dir)
    print("memcheck run %s in %.1f s" % ("passed" if status == 0 else "failed",
                                          time.monotonic() - began))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
