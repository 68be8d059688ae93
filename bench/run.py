#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs every benchmark, prints the figures and writes them into bench/README.md.

Every figure is a ratio to a floor measured in the same run, side by side,
since absolute times on a shared machine are noisy. Each is reported with its
minimum, median and maximum over the repetitions.
"""

import argparse
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import whole_program  # noqa: E402

README = os.path.join(HERE, "README.md")
BEGIN, END = "<!-- results:begin -->", "<!-- results:end -->"


def spread(values):
    values = [v for v in values or [] if v is not None]
    if not values:
        return None
    return min(values), statistics.median(values), max(values)


class Table:
    def __init__(self):
        self.rows = []  # (figure, (min, median, max) or None, format, goal, verdict)

    def add(self, figure, values, fmt, goal="", verdict=""):
        self.rows.append((figure, spread(values), fmt, goal, verdict))

    def markdown(self):
        lines = ["| Figure | min | median | max | goal | |", "|---|---:|---:|---:|---|---|"]
        for figure, s, fmt, goal, verdict in self.rows:
            cells = [fmt.format(v) for v in s] if s else ["–"] * 3
            lines.append(f"| {figure} | {' | '.join(cells)} | {goal} | {verdict} |")
        return "\n".join(lines)

    def text(self):
        width = max(len(r[0]) for r in self.rows)
        out = []
        for figure, s, fmt, goal, verdict in self.rows:
            cells = " ".join(f"{fmt.format(v):>10}" for v in s) if s else f"{'–':>32}"
            out.append(f"{figure:<{width}}  {cells}  {goal} {verdict}".rstrip())
        return "\n".join(out)


def verdict(ok):
    return "met" if ok else "**not met**"


# In-process.

def run_google_benchmark(build, program, repetitions, log):
    out = tempfile.NamedTemporaryFile(suffix=".json", delete=False).name
    try:
        subprocess.run(
            [os.path.join(build, "bench", program), f"--benchmark_repetitions={repetitions}",
             "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.3",
             f"--benchmark_out={out}", "--benchmark_out_format=json"],
            check=True, stdout=log, stderr=log)
        with open(out) as f:
            return json.load(f)
    finally:
        os.unlink(out)


def in_process_table(data, tick_data, table):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    runs = {}  # name -> [ns per iteration, one per repetition]
    pairs = {}  # "A/B" -> [ratio of A's time to B's, one per repetition]
    for b in data["benchmarks"] + tick_data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        if name.startswith("BM_Pair/"):
            pairs.setdefault(name[len("BM_Pair/"):].removesuffix("/manual_time"), []).append(b["ratio"])
        else:
            runs.setdefault(name, []).append(b["real_time"] * scale[b.get("time_unit", "ns")])

    def values(name, divide=1.0):
        return [v / divide for v in runs.get(name, [])]

    frame = pairs.get("Frame/Fill", [])
    far = pairs.get("FarFrame/Frame", [])
    table.add("Floor: one fill of the 600 x 400 surface (µs)", values("BM_Fill", 1e3), "{:.1f}")
    table.add("Frame drawn into the surface (µs)", values("BM_Frame", 1e3), "{:.1f}")
    table.add("Frame / fill", frame, "{:.3f}")
    table.add("Frame with block glyphs for the labels / fill", pairs.get("FrameBlockFont/Fill"),
              "{:.3f}")
    table.add("Far-off frame (µs)", values("BM_FarFrame", 1e3), "{:.1f}")
    table.add("Far-off frame / frame", far, "{:.3f}")
    table.add("Far-off frame / its near twin (the same pixels from near end points)",
              pairs.get("FarFrame/FarFrameNearTwin"), "{:.3f}")
    scale2 = pairs.get("FrameScale2/Frame", [])
    table.add("Frame at scale 2 / frame at scale 1 (four times the pixels)", scale2, "{:.3f}")
    table.add("Frame at scale 1.5 / frame at scale 1 (2.25 times the pixels)",
              pairs.get("FrameScale1.5/Frame"), "{:.3f}")
    for op in ("MoveX", "MoveY", "MoveZ", "RotateXY", "RotateXZ", "RotateZY"):
        table.add(f"Transform of the 24 points, {op} (ns)", values(f"BM_Transform/{op}"), "{:.1f}")
    table.add("Projection of one point (ns)", values("BM_Projection", 24.0), "{:.2f}")
    tick = pairs.get("Tick/FloorTick", [])
    table.add("Tick through the Qt backend, offscreen: transform, frame, present (µs)",
              values("BM_Tick", 1e3), "{:.1f}")
    table.add("Floor's tick, offscreen: draw the scene into its image, repaint (µs)",
              values("BM_FloorTick", 1e3), "{:.1f}")
    table.add("Tick / floor's tick, in-process", tick, "{:.3f}")
    frames = runs.get("BM_Frame", [])
    table.add("A tick's rotation and its 24 projections, as a share of the frame (%)",
              [100 * (r + p) / f for r, p, f in
               zip(values("BM_Transform/RotateXY"), values("BM_Projection"), frames)], "{:.2f}")


# Whole program.

def median_within(values, bound):
    values = [v for v in values if v is not None]
    return bool(values) and statistics.median(values) <= bound


def ratios(a, b):
    """Element by element: each hold or launch against its pair."""
    return [x / y for x, y in zip(a, b) if x is not None and y]


def per_tick(holds, client=True, server=False, drawing=True, key="cpu_ns", server_key=None):
    """Each hold's figure a tick, in µs for CPU: the client's, its display
    server's, or both; with `drawing`, a tick that drew (a program that puts
    only what changed says how many drew as its presents, every tick of the
    others draws), otherwise every tick held."""
    server_key = server_key or ("server_" + key.removesuffix("_ns") + "_ns"
                                if key == "cpu_ns" else "server_" + key)
    unit = 1e3 if key == "cpu_ns" else 1
    out = []
    for h in holds:
        n = h.get("presents", h["ticks"]) if drawing else h["ticks"]
        if not n or (server and server_key not in h):
            out.append(None)
            continue
        out.append(((h[key] if client else 0) + (h[server_key] if server else 0)) / n / unit)
    return out


def switches(holds, **options):
    return per_tick(holds, key="switches", **options)


def own_counts_note(label, counts, holds):
    same = counts == [h["ticks"] for h in holds]
    return (f"{label} {'equal' if same else 'differ from'} the presents counted for it "
            f"({len(counts)} holds).")


def grid_note(label, holds):
    """How the ticks of a program that presents only what changed were counted."""
    holds = [h for h in holds if "presents" in h]
    if not holds:
        return []
    return [f"{label} are the periods from the press to the release: "
            + ", ".join(str(h["ticks"]) for h in holds) + "; ticks that drew: "
            + ", ".join(str(h["presents"]) for h in holds) + "; of those off the grid of "
            f"periods after the press: {sum(h.get('off_grid', 0) for h in holds)}."]


def hold_rows(table, program, floors, server, label="", goal=None):
    """The program's holds against each floor's, paired hold by hold:
    `floors` is [(name, holds)], `goal` (floor's name, bound) bounds the
    ratio of program and server to that floor and its server. Every figure
    is per drawing tick."""
    server_in_text = server[0].lower() + server[1:] if server == "Compositor" else server
    table.add(f"CPU per drawing tick, program{label} (µs)", per_tick(program), "{:.0f}")
    table.add(f"{server}'s CPU per drawing tick, program{label} (µs)",
              per_tick(program, client=False, server=True), "{:.0f}")
    if any("presents" in h and h["presents"] != h["ticks"] for h in program):
        table.add(f"Program and {server_in_text} per tick held, drawing or not{label} (µs)",
                  per_tick(program, server=True, drawing=False), "{:.0f}")
    for name, holds in floors:
        table.add(f"CPU per drawing tick, {name}{label} (µs)", per_tick(holds), "{:.0f}")
        table.add(f"{server}'s CPU per drawing tick, {name}{label} (µs)",
                  per_tick(holds, client=False, server=True), "{:.0f}")
    both = per_tick(program, server=True)
    for name, holds in floors:
        r = ratios(both, per_tick(holds, server=True))
        figure = f"Program and {server_in_text} / {name} and its {server_in_text}{label}"
        if goal and goal[0] == name:
            table.add(f"**{figure}**", r, "{:.3f}", f"≤ {goal[1]}",
                      verdict(median_within(r, goal[1])))
        else:
            table.add(figure, r, "{:.3f}")
    for name, holds in floors:
        table.add(f"Program / {name}, clients alone{label}", ratios(per_tick(program),
                                                                    per_tick(holds)), "{:.3f}")
    ticks = [h["ticks"] for h in program]
    table.add(f"**Ticks over {whole_program.HOLD_SECONDS:.0f} s of holding{label}**", ticks,
              "{:g}", "100 ± 1", verdict(bool(ticks) and all(99 <= t <= 101 for t in ticks)))
    if any("presents" in h for h in program):
        table.add(f"Ticks that drew, program{label}", [h.get("presents") for h in program], "{:g}")
    table.add(f"Context switches per drawing tick, program{label}", switches(program), "{:.2f}")
    table.add(f"{server}'s context switches per drawing tick, program{label}",
              switches(program, client=False, server=True), "{:.2f}")
    for name, holds in floors:
        table.add(f"Context switches per drawing tick, {name}{label}", switches(holds), "{:.2f}")
    for name, holds in floors:
        table.add(f"Context switches per drawing tick, program and {server_in_text} / {name} "
                  f"and its {server_in_text}{label}",
                  ratios(switches(program, server=True), switches(holds, server=True)), "{:.3f}")


def whole_program_table(results, table):
    launches = results["launches"]
    v_runs = [r for r in results["runs"]["velmora"] if "error" not in r]
    f_runs = [r for r in results["runs"]["floor"] if "error" not in r]
    errors = [r["error"] for side in results["runs"].values() for r in side if "error" in r]

    vs = [r["start_to_hint_ms"] for r in launches["velmora"]]
    fs = [r["start_to_hint_ms"] for r in launches["floor"]]
    start = ratios(vs, fs)
    table.add("Start to the hint box on screen, program (ms)", vs, "{:.1f}")
    table.add("Start to the hint box on screen, toolkit floor (ms)", fs, "{:.1f}")
    table.add("**Start to hint, program / toolkit floor**", start, "{:.3f}", "≤ 0.9",
              verdict(median_within(start, 0.9)))
    table.add("CPU time to the hint box, program / toolkit floor",
              ratios([r["cpu_to_hint_ms"] for r in launches["velmora"]],
                     [r["cpu_to_hint_ms"] for r in launches["floor"]]), "{:.3f}")

    vp = [r["private_kib"] / 1024 for r in v_runs if "private_kib" in r]
    fp = [r["private_kib"] / 1024 for r in f_runs if "private_kib" in r]
    private = ratios(vp, fp)
    table.add("Private memory, main window shown, program (MiB)", vp, "{:.2f}")
    table.add("Private memory, dialog shown, toolkit floor (MiB)", fp, "{:.2f}")
    table.add("**Private memory, program / toolkit floor**", private, "{:.3f}", "≤ 1.0",
              verdict(median_within(private, 1.0)))
    vr = [r["rss_kib"] / 1024 for r in v_runs]
    fr = [r["rss_kib"] / 1024 for r in f_runs]
    table.add("Resident memory, main window shown, program (MiB)", vr, "{:.1f}")
    table.add("Resident memory, dialog shown, toolkit floor (MiB)", fr, "{:.1f}")
    table.add("Resident memory, program / toolkit floor", ratios(vr, fr), "{:.3f}")
    vh = [r["heap_kib"] / 1024 for r in v_runs if "heap_kib" in r]
    fh = [r["heap_kib"] / 1024 for r in f_runs if "heap_kib" in r]
    table.add("Resident heap, program / toolkit floor", ratios(vh, fh), "{:.3f}")

    idle_cpu = [r["idle_cpu_ms"] for r in v_runs]
    idle_sw = [r["idle_switches"] for r in v_runs]
    table.add(f"**CPU time over {whole_program.IDLE_SECONDS:.0f} s idle (ms)**", idle_cpu, "{:.3f}",
              "0", verdict(bool(idle_cpu) and max(idle_cpu) == 0))
    table.add(f"**Context switches over {whole_program.IDLE_SECONDS:.0f} s idle**", idle_sw, "{:g}",
              "0", verdict(bool(idle_sw) and max(idle_sw) == 0))
    table.add("Context switches over the idle stretch, toolkit floor",
              [r["idle_switches"] for r in f_runs], "{:g}")
    notes = []
    if errors:
        notes.append("Runs that failed: " + "; ".join(errors))
    return notes


FLOOR_NAMES = (("xfloor", "Xlib floor"), ("floor", "toolkit floor"),
               ("xfloor_damage", "Xlib damage floor"))


def x11_table(results, table, along_x):
    """The X11 holds with MIT-SHM: turning (every tick draws; the goal), or
    `along_x` (about half the program's ticks draw)."""
    holds = results.get("holds" if along_x else "turn_holds", {})
    program = holds.get("velmora", [])
    floors = [(name, holds[key]) for key, name in FLOOR_NAMES if holds.get(key)]
    hold_rows(table, program, floors, "X server", goal=None if along_x else ("Xlib floor", 0.9))
    table.add("Mean tick period, program (ms)", [h.get("period_ms") for h in program], "{:.3f}",
              "100")
    table.add("First tick after the press, program (ms)",
              [h.get("first_tick_ms") for h in program], "{:.1f}", "100")
    table.add("Largest distance of a tick from its 100 ms grid, program (ms)",
              [h.get("max_phase_error_ms") for h in program], "{:.1f}")
    notes = grid_note("The program's ticks", program)
    damage = holds.get("xfloor_damage", [])
    if damage:
        notes.append("The Xlib damage floor's ticks are its own counts: "
                     + ", ".join(str(h["ticks"]) for h in damage) + "; ticks that drew: "
                     + ", ".join(str(h["presents"]) for h in damage) + ".")
    counts = results.get("own_counts", {})
    if along_x:
        checks = [c["ok"] for c in results.get("checks", [])]
        notes.insert(0, "Tick counts confirmed by the cube's displacement in screenshots: "
                     f"{sum(checks)} of {len(checks)} checks.")
    else:
        # A floor's own counts cover all its holds, along x first.
        for key, label in (("floor", "The toolkit floor's own repaint counts"),
                           ("xfloor", "The Xlib floor's own put counts")):
            if key in counts:
                notes.append(own_counts_note(label, counts[key], results["holds"].get(key, [])
                                             + results["turn_holds"].get(key, [])))
    return notes


def fallback_table(results, table):
    """The program and the toolkit's floor held in turn, each on an X server
    without the shared-memory extension; the notes on the counting."""
    holds = results.get("fallback_holds", {})
    hold_rows(table, holds.get("velmora", []), [("toolkit floor", holds.get("floor", []))],
              "X server")
    counts = results.get("own_counts", {}).get("fallback_floor")
    return grid_note("The program's ticks", holds.get("velmora", [])) + (
        [own_counts_note("The toolkit floor's own repaint counts", counts, holds["floor"])]
        if counts else [])


def scale_table(results, table):
    holds = results.get("scale_holds", {})
    counts = results.get("own_counts", {})
    notes = []
    for s, _ in whole_program.SCALES:
        hold_rows(table, holds.get(f"velmora@{s}", []),
                  [("toolkit floor", holds.get(f"floor@{s}", []))], "X server", f" at scale {s}")
        notes += grid_note(f"At scale {s}, the program's ticks", holds.get(f"velmora@{s}", []))
        if f"scale_floor@{s}" in counts:
            notes.append(own_counts_note(f"At scale {s}, the toolkit floor's own repaint counts",
                                         counts[f"scale_floor@{s}"], holds[f"floor@{s}"]))
    return notes


def wayland_table(results, table, along_x):
    holds = results.get("wayland_x_holds" if along_x else "wayland_holds", {})
    hold_rows(table, holds.get("velmora", []), [("toolkit floor", holds.get("floor", []))],
              "Compositor", goal=None if along_x else ("toolkit floor", 0.5))
    notes = grid_note("The program's ticks", holds.get("velmora", []))
    counts = results.get("own_counts", {}).get("wayland_floor")
    if counts and not along_x:
        notes.append(own_counts_note(
            "The toolkit floor's own repaint counts", counts,
            holds.get("floor", []) + results.get("wayland_x_holds", {}).get("floor", [])))
    return notes


START_LOAD = os.getloadavg()[0]


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()
    return (f"{model or platform.processor()}, {os.cpu_count()} CPUs, "
            f"load average {START_LOAD:.1f} at the start, {load[0]:.1f} at the end")


def write_readme(section):
    with open(README) as f:
        text = f.read()
    if BEGIN in text and END in text:
        text = re.sub(re.escape(BEGIN) + ".*?" + re.escape(END),
                      lambda _: f"{BEGIN}\n{section}\n{END}", text, flags=re.S)
    else:
        text += f"\n{BEGIN}\n{section}\n{END}\n"
    with open(README, "w") as f:
        f.write(text)


ALL_PARTS = ("inprocess",) + whole_program.PARTS


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--repetitions", type=int, default=7,
                        help="repetitions of each in-process benchmark")
    parser.add_argument("--runs", type=int, default=5, help="full runs of each program")
    parser.add_argument("--launches", type=int, default=15,
                        help="start-up measurements of each program")
    parser.add_argument("--parts", default=",".join(ALL_PARTS),
                        help="the parts to run, of " + ", ".join(ALL_PARTS)
                        + "; the results section is written only when all run")
    parser.add_argument("--no-readme", action="store_true",
                        help="print the results section instead of writing it")
    parser.add_argument("--raw", help="the raw results as JSON: written here after the run",
                        default=None)
    parser.add_argument("--from-raw", help="report on these raw results instead of measuring")
    parser.add_argument("--note", default="",
                        help="said beside the machine: what else ran on it at the time")
    args = parser.parse_args()
    parts = args.parts.split(",")
    unknown = set(parts) - set(ALL_PARTS)
    if unknown:
        parser.error("no such part: " + ", ".join(sorted(unknown)))

    if args.from_raw:
        with open(args.from_raw) as f:
            raw = json.load(f)
        frame_data, program = raw["frame_bench"], raw["whole_program"]
        tick_data = raw["tick_bench"]
        args.repetitions, args.runs, args.launches = raw["repetitions"], raw["runs"], raw["launches"]
        parts = raw.get("parts", list(ALL_PARTS))
    elif "inprocess" in parts:
        log_path = os.path.join(args.build, "bench", "frame_bench.log")
        print("in-process: frame_bench and tick_bench, output in " + log_path, file=sys.stderr)
        with open(log_path, "w") as log:
            frame_data = run_google_benchmark(args.build, "frame_bench", args.repetitions, log)
            tick_data = run_google_benchmark(args.build, "tick_bench", args.repetitions, log)
    else:
        frame_data = tick_data = {"benchmarks": []}
    in_table = Table()
    in_process_table(frame_data, tick_data, in_table)
    if not args.from_raw:
        if "inprocess" in parts:
            print(in_table.text() + "\n", file=sys.stderr)
        program = whole_program.measure(args.build, args.runs, args.launches,
                                        parts=[p for p in whole_program.PARTS if p in parts])
        raw_path = args.raw or os.path.join(args.build, "bench", "last-results.json")
        with open(raw_path, "w") as f:
            json.dump({"frame_bench": frame_data, "tick_bench": tick_data, "whole_program": program,
                       "repetitions": args.repetitions, "runs": args.runs,
                       "launches": args.launches, "machine": machine(), "parts": parts,
                       "note": args.note,
                       "when": f"{datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}"},
                      f, indent=1)
    wp_table = Table()
    notes = whole_program_table(program, wp_table)
    turn_table, x_table = Table(), Table()
    turn_notes = x11_table(program, turn_table, along_x=False)
    x_notes = x11_table(program, x_table, along_x=True)
    fb_table = Table()
    fb_notes = fallback_table(program, fb_table)
    sc_table = Table()
    sc_notes = scale_table(program, sc_table)
    wl_table, wlx_table = Table(), Table()
    wl_notes = wayland_table(program, wl_table, along_x=False)
    wlx_notes = wayland_table(program, wlx_table, along_x=True)
    hold = f"{whole_program.HOLD_SECONDS:.0f} s"
    # (part, heading, table, notes), in the order they run.
    sections = [
        ("inprocess", f"In-process, {args.repetitions} repetitions, ratios taken repetition by "
         "repetition:", in_table, []),
        ("start", f"Whole program under Xvfb: {args.launches} launches of the program and of the "
         f"toolkit floor to the hint box, then {args.runs} runs of each for memory and idling, in "
         "alternation:", wp_table, notes),
        ("x11", "Held on the buttons that turn the cube in xy, plus and minus by turns, so that "
         "every tick draws: the program, the Xlib floor putting its whole picture, the toolkit "
         "floor and the Xlib damage floor putting only what changed, each on an Xvfb of its "
         f"own, held in turn for {hold}, {2 * args.runs} holds each, each paired with the "
         "others' next to it; each side's X server counted with it:", turn_table, turn_notes),
        ("x11", "Held on the buttons that move the cube along x, plus and minus by turns, "
         "where the cube is outside the picture for about half the ticks and the program and "
         "the damage floor draw nothing then: the program and the Xlib floors as above, "
         f"{2 * args.runs} holds each:", x_table, x_notes),
        ("fallback", "Without MIT-SHM, where the program presents through the toolkit's backing "
         "store: the program and the toolkit floor, each on an Xvfb of its own started with "
         f"`-extension MIT-SHM`, held turning in turn for {hold}, {args.runs} holds each, each "
         "paired with the other's next to it:", fb_table, fb_notes),
        ("scale", "At device scales 1.5 (`QT_SCREEN_SCALE_FACTORS=1.5`) and 2 "
         "(`QT_SCALE_FACTOR=2`): the program and the toolkit floor with the same variable, each "
         f"on an Xvfb of its own, held turning in turn for {hold}, {args.runs} holds each:",
         sc_table, sc_notes),
        ("wayland", "On Wayland: the program and the toolkit floor, each a client of a weston of "
         f"its own (X11 backend on an Xvfb, pixman renderer), held turning in turn for {hold}, "
         f"{args.runs} holds each; the compositor's CPU is weston's:", wl_table, wl_notes),
        ("wayland", f"On Wayland, held along x, {args.runs} holds each:", wlx_table, wlx_notes),
    ]
    shown = [sec for sec in sections if sec[0] in parts]

    context = frame_data.get("context", {})
    if args.from_raw:
        when, where = raw["when"], raw["machine"]
        args.note = args.note or raw.get("note", "")
    else:
        when, where = f"{datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}", machine()
    lines = [f"Last run: {when}; {where}; labels in {context.get('font', 'the default font')}."
             + (f" {args.note}" if args.note else "")]
    for _, heading, table, table_notes in shown:
        lines += ["", heading, "", table.markdown()]
        if table_notes:
            lines += [""] + [f"- {n}" for n in table_notes]
    section = "\n".join(lines)
    print("\n\n".join(table.text() + "".join("\n" + n for n in table_notes)
                      for _, _, table, table_notes in shown))
    if args.no_readme or set(parts) != set(ALL_PARTS):
        print("\n" + section)
    else:
        write_readme(section)
        print(f"\nresults written to {os.path.relpath(README)}", file=sys.stderr)


if __name__ == "__main__":
    main()
