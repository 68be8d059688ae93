#!/usr/bin/env python3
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
    values = [v for v in values if v is not None]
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
    table.add("**Frame / fill**", frame, "{:.3f}", "≤ 2", verdict(frame and statistics.median(frame) <= 2.0))
    table.add("Frame with block glyphs for the labels / fill", pairs.get("FrameBlockFont/Fill"),
              "{:.3f}")
    table.add("Far-off frame (µs)", values("BM_FarFrame", 1e3), "{:.1f}")
    table.add("**Far-off frame / frame**", far, "{:.3f}", "≤ 1",
              verdict(far and statistics.median(far) <= 1.0))
    table.add("Far-off frame / its near twin (the same pixels from near end points)",
              pairs.get("FarFrame/FarFrameNearTwin"), "{:.3f}")
    for op in ("MoveX", "MoveY", "MoveZ", "RotateXY", "RotateXZ", "RotateZY"):
        table.add(f"Transform of the 24 points, {op} (ns)", values(f"BM_Transform/{op}"), "{:.1f}")
    table.add("Projection of one point (ns)", values("BM_Projection", 24.0), "{:.2f}")
    tick = pairs.get("Tick/FloorTick", [])
    table.add("Tick through the Qt backend, offscreen: transform, frame, present (µs)",
              values("BM_Tick", 1e3), "{:.1f}")
    table.add("Floor's tick, offscreen: fill its image, repaint (µs)", values("BM_FloorTick", 1e3),
              "{:.1f}")
    table.add("**Tick / floor's tick, in-process**", tick, "{:.3f}", "≤ 1",
              verdict(tick and statistics.median(tick) <= 1.0))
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


def cpu_per_tick(holds):
    return [h["cpu_ns"] / h["ticks"] / 1e3 if h["ticks"] else None for h in holds]


def switches_per_tick(holds):
    return [h["switches"] / h["ticks"] if h["ticks"] else None for h in holds]


def own_counts_note(label, counts, holds):
    same = counts == [h["ticks"] for h in holds]
    return (f"{label} {'equal' if same else 'differ from'} the presents counted for it "
            f"({len(counts)} holds).")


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
    table.add("**Start to hint, program / toolkit floor**", start, "{:.3f}", "≤ 1.0",
              verdict(median_within(start, 1.0)))
    table.add("CPU time to the hint box, program / toolkit floor",
              ratios([r["cpu_to_hint_ms"] for r in launches["velmora"]],
                     [r["cpu_to_hint_ms"] for r in launches["floor"]]), "{:.3f}")

    vr = [r["rss_kib"] / 1024 for r in v_runs]
    fr = [r["rss_kib"] / 1024 for r in f_runs]
    rss = ratios(vr, fr)
    table.add("Resident memory, main window shown, program (MiB)", vr, "{:.1f}")
    table.add("Resident memory, dialog shown, toolkit floor (MiB)", fr, "{:.1f}")
    table.add("**Resident memory, program / toolkit floor**", rss, "{:.3f}", "≤ 1.0",
              verdict(median_within(rss, 1.0)))

    idle_cpu = [r["idle_cpu_ms"] for r in v_runs]
    idle_sw = [r["idle_switches"] for r in v_runs]
    table.add(f"**CPU time over {whole_program.IDLE_SECONDS:.0f} s idle (ms)**", idle_cpu, "{:.3f}",
              "0", verdict(bool(idle_cpu) and max(idle_cpu) == 0))
    table.add(f"**Context switches over {whole_program.IDLE_SECONDS:.0f} s idle**", idle_sw, "{:g}",
              "0", verdict(bool(idle_sw) and max(idle_sw) == 0))
    table.add("Context switches over the idle stretch, toolkit floor",
              [r["idle_switches"] for r in f_runs], "{:g}")

    holds = results["holds"]["velmora"]
    floor_holds = results["holds"]["floor"]
    xfloor_holds = results["holds"].get("xfloor", [])
    vt, ft, xt = cpu_per_tick(holds), cpu_per_tick(floor_holds), cpu_per_tick(xfloor_holds)
    to_floor, to_xfloor = ratios(vt, ft), ratios(vt, xt)
    table.add("CPU per tick while a button is held, program (µs)", vt, "{:.0f}")
    table.add("CPU per repaint, toolkit floor repainting its image every 100 ms (µs)", ft, "{:.0f}")
    table.add("CPU per put, Xlib floor putting its shared image every 100 ms (µs)", xt, "{:.0f}")
    table.add("**CPU per tick, program / toolkit floor**", to_floor, "{:.3f}", "≤ 0.75",
              verdict(median_within(to_floor, 0.75)))
    table.add("**CPU per tick, program / Xlib floor**", to_xfloor, "{:.3f}", "≤ 1.4",
              verdict(median_within(to_xfloor, 1.4)))

    ticks = [h["ticks"] for h in holds]
    table.add(f"**Ticks over {whole_program.HOLD_SECONDS:.0f} s of holding**", ticks, "{:g}",
              "100 ± 1", verdict(bool(ticks) and all(99 <= t <= 101 for t in ticks)))
    table.add("Mean tick period (ms)", [h.get("period_ms") for h in holds], "{:.3f}", "100")
    table.add("First tick after the press (ms)", [h.get("first_tick_ms") for h in holds], "{:.1f}",
              "100")
    table.add("Largest distance of a tick from its 100 ms grid (ms)",
              [h.get("max_phase_error_ms") for h in holds], "{:.1f}")
    vs_, fs_, xs_ = switches_per_tick(holds), switches_per_tick(floor_holds), switches_per_tick(
        xfloor_holds)
    table.add("**Context switches per tick**", vs_, "{:.2f}", "≤ 1.5", verdict(median_within(vs_, 1.5)))
    table.add("Context switches per repaint, toolkit floor", fs_, "{:.2f}")
    table.add("Context switches per put, Xlib floor", xs_, "{:.2f}")
    table.add("Context switches per tick, program / toolkit floor", ratios(vs_, fs_), "{:.3f}")
    table.add("Context switches per tick, program / Xlib floor", ratios(vs_, xs_), "{:.3f}")

    checks = [c["ok"] for c in results["checks"]]
    counts = results.get("own_counts", {"floor": results.get("floor_own_counts", [])})
    notes = [
        f"Tick counts confirmed by the cube's displacement in screenshots: "
        f"{sum(checks)} of {len(checks)} checks.",
    ]
    for key, label, held in (("floor", "The toolkit floor's own repaint counts", floor_holds),
                             ("xfloor", "The Xlib floor's own put counts", xfloor_holds)):
        if key in counts:
            notes.append(own_counts_note(label, counts[key], held))
    if errors:
        notes.append("Runs that failed: " + "; ".join(errors))
    return notes


def fallback_table(results, table):
    """The program and the toolkit's floor held in turn, each on an X server
    without the shared-memory extension; the notes on the counting."""
    holds = results.get("fallback_holds", {})
    v, f = holds.get("velmora", []), holds.get("floor", [])
    vt, ft = cpu_per_tick(v), cpu_per_tick(f)
    table.add("CPU per tick, program (µs)", vt, "{:.0f}")
    table.add("CPU per repaint, toolkit floor (µs)", ft, "{:.0f}")
    table.add("CPU per tick, program / toolkit floor", ratios(vt, ft), "{:.3f}")
    ticks = [h["ticks"] for h in v]
    table.add(f"**Ticks over {whole_program.HOLD_SECONDS:.0f} s of holding**", ticks, "{:g}",
              "100 ± 1", verdict(bool(ticks) and all(99 <= t <= 101 for t in ticks)))
    vs, fs = switches_per_tick(v), switches_per_tick(f)
    table.add("Context switches per tick, program", vs, "{:.2f}")
    table.add("Context switches per repaint, toolkit floor", fs, "{:.2f}")
    table.add("Context switches per tick, program / toolkit floor", ratios(vs, fs), "{:.3f}")
    counts = results.get("own_counts", {}).get("fallback_floor")
    return [own_counts_note("The toolkit floor's own repaint counts", counts, f)] if counts else []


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--repetitions", type=int, default=7,
                        help="repetitions of each in-process benchmark")
    parser.add_argument("--runs", type=int, default=5, help="full runs of each program")
    parser.add_argument("--launches", type=int, default=15,
                        help="start-up measurements of each program")
    parser.add_argument("--no-readme", action="store_true",
                        help="print the results section instead of writing it")
    parser.add_argument("--raw", help="the raw results as JSON: written here after the run",
                        default=None)
    parser.add_argument("--from-raw", help="report on these raw results instead of measuring")
    args = parser.parse_args()

    if args.from_raw:
        with open(args.from_raw) as f:
            raw = json.load(f)
        frame_data, program = raw["frame_bench"], raw["whole_program"]
        tick_data = raw["tick_bench"]
        args.repetitions, args.runs, args.launches = raw["repetitions"], raw["runs"], raw["launches"]
    else:
        log_path = os.path.join(args.build, "bench", "frame_bench.log")
        print("in-process: frame_bench and tick_bench, output in " + log_path, file=sys.stderr)
        with open(log_path, "w") as log:
            frame_data = run_google_benchmark(args.build, "frame_bench", args.repetitions, log)
            tick_data = run_google_benchmark(args.build, "tick_bench", args.repetitions, log)
    in_table = Table()
    in_process_table(frame_data, tick_data, in_table)
    if not args.from_raw:
        print(in_table.text() + "\n", file=sys.stderr)
        program = whole_program.measure(args.build, args.runs, args.launches)
        raw_path = args.raw or os.path.join(args.build, "bench", "last-results.json")
        with open(raw_path, "w") as f:
            json.dump({"frame_bench": frame_data, "tick_bench": tick_data, "whole_program": program,
                       "repetitions": args.repetitions, "runs": args.runs,
                       "launches": args.launches, "machine": machine(),
                       "when": f"{datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}"},
                      f, indent=1)
    wp_table = Table()
    notes = whole_program_table(program, wp_table)
    fb_table = Table()
    fb_notes = fallback_table(program, fb_table)
    has_fallback = bool(fb_table.rows[0][1])

    context = frame_data.get("context", {})
    if args.from_raw:
        when, where = raw["when"], raw["machine"]
    else:
        when, where = f"{datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}", machine()
    section = "\n".join([
        f"Last run: {when}; {where}; "
        f"labels in {context.get('font', 'the default font')}.",
        "",
        f"In-process, {args.repetitions} repetitions, ratios taken repetition by repetition:",
        "",
        in_table.markdown(),
        "",
        f"Whole program under Xvfb: {args.launches} launches of the program and of the toolkit "
        f"floor to the hint box, {args.runs} runs of each for memory and idling, in alternation; "
        f"then the program, the toolkit floor and the Xlib floor, each on an Xvfb of its own, "
        f"held in turn for {whole_program.HOLD_SECONDS:.0f} s, {2 * args.runs} holds each, "
        "each paired with the others' next to it:",
        "",
        wp_table.markdown(),
        "",
        *[f"- {n}" for n in notes],
        *(["",
           f"Without MIT-SHM, where the program presents through the toolkit's backing store: "
           f"the program and the toolkit floor, each on an Xvfb of its own started with "
           f"`-extension MIT-SHM`, held in turn for {whole_program.HOLD_SECONDS:.0f} s, "
           f"{args.runs} holds each, each paired with the other's next to it:",
           "",
           fb_table.markdown(),
           "",
           *[f"- {n}" for n in fb_notes]] if has_fallback else []),
    ])
    print("\n" + in_table.text() + "\n\n" + wp_table.text() + "\n\n" + "\n".join(notes)
          + ("\n\nWithout MIT-SHM:\n" + fb_table.text() + "\n\n" + "\n".join(fb_notes)
             if has_fallback else ""))
    if args.no_readme:
        print("\n" + section)
    else:
        write_readme(section)
        print(f"\nresults written to {os.path.relpath(README)}", file=sys.stderr)


if __name__ == "__main__":
    main()
