#!/usr/bin/env python3
"""Side-by-side figures from the JSON that `make bench` leaves.

usage: bench-pairs.py RESULTS_DIR [RESULTS_DIR ...]

A benchmark program names its pairs in its context: "ours" lists the words
that mark our side of a pair and "references" the words that mark a
reference (space-separated). Two benchmarks of one program form a pair when
their names differ only in that one word, for example BM_FillOurs/bpp:8 and
BM_FillPixman/bpp:8. For each pair the script prints the reference's
time over ours: above 1, ours is faster. Given several result directories
(runs of different times or commits) it prints one column per directory and
the spread between them.
"""
import json
import os
import sys

UNIT_NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(directory):
    """{program: {"ours": [...], "references": [...], "median": {...}, "cv": {...}}}"""
    programs = {}
    for entry in sorted(os.listdir(directory)):
        if not entry.endswith(".json"):
            continue
        try:
            with open(os.path.join(directory, entry)) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{entry}: unreadable ({e})", file=sys.stderr)
            continue
        context = data.get("context", {})
        program = {
            "ours": context.get("ours", "").split(),
            "references": context.get("references", "").split(),
            "median": {},
            "cv": {},
        }
        samples = {}
        for b in data.get("benchmarks", []):
            if b.get("error_occurred") or b.get("run_type") not in ("aggregate", "iteration"):
                continue
            name = b["run_name"]
            # Benchmarks timed by the wall clock or by hand say so in their name.
            key = "real_time" if "/real_time" in name or "/manual_time" in name else "cpu_time"
            kind = b.get("aggregate_name")
            if b.get("run_type") == "iteration":
                if "cpu_ms" in b:
                    # The program measured the processor time of all its
                    # threads itself: the figure other load disturbs least.
                    samples.setdefault(name, []).append(b["cpu_ms"] * 1e6)
                else:
                    samples.setdefault(name, []).append(
                        b[key] * UNIT_NS.get(b.get("time_unit", "ns"), 1))
                continue
            if kind == "median":
                program["median"][name] = b[key] * UNIT_NS.get(b.get("time_unit", "ns"), 1)
            elif kind == "cv":
                program["cv"][name] = b[key]
        # Other programs on the machine only ever add time, so the fastest
        # repetitions are the steadiest figure: where the file holds every
        # repetition, the mean of the fastest quarter stands for the median.
        for name, times in samples.items():
            times.sort()
            fastest = times[: max(1, len(times) // 4)]
            program["median"][name] = sum(fastest) / len(fastest)
        programs[entry[: -len(".json")]] = program
    return programs


TIMED_BY_WALL = (("/manual_time", "/real_time"), ("/real_time", "/manual_time"))


def pairs(program):
    """(ours name, reference name, reference word) for every pair present."""
    found = []
    names = program["median"]
    for ref in sorted(names):
        for word in program["references"]:
            at = ref.find(word)
            while at >= 0:
                before, after = ref[:at], ref[at + len(word):]
                for ours in program["ours"]:
                    name = before + ours + after
                    if name not in names:
                        # Wall-clock and hand-timed benchmarks both give real
                        # time: one side may time itself by hand, the other not.
                        for a, b in TIMED_BY_WALL:
                            if name.endswith(a) and name[: -len(a)] + b in names:
                                name = name[: -len(a)] + b
                    if name in names:
                        found.append((name, ref, word))
                    elif "/" not in ref:
                        # A reference without arguments serves every argument of ours.
                        found += [(n, ref, word) for n in names if n.startswith(name + "/")]
                at = ref.find(word, at + 1)
    return sorted(set(found))


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    runs = [load(d) for d in argv[1:]]
    print("\n== pairs: reference time / our time (above 1, ours is faster)")
    print("   (each time is the mean of a benchmark's fastest quarter of repetitions;")
    print("    a benchmark that reports cpu_ms is compared by that processor time)")
    if len(runs) > 1:
        print("   columns: " + "  ".join(argv[1:]) + "  spread")
    for program in sorted(runs[0]):
        rows = pairs(runs[0][program])
        if not rows:
            continue
        print(program)
        width = max(len(ours) for ours, _, _ in rows)
        words = max(len(word) for _, _, word in rows)
        for ours, ref, word in rows:
            ratios, noise = [], []
            for run in runs:
                p = run.get(program)
                if not p or ours not in p["median"] or ref not in p["median"]:
                    ratios.append(None)
                    continue
                ratios.append(p["median"][ref] / p["median"][ours] if p["median"][ours] else None)
                noise.append(max(p["cv"].get(ours, 0), p["cv"].get(ref, 0)))
            cells = "  ".join(f"{r:6.3g}x" if r else "     - " for r in ratios)
            line = f"  {ours:<{width}}  vs {word:<{words}}  {cells}"
            known = [r for r in ratios if r]
            if len(runs) > 1 and len(known) > 1:
                line += f"  {100 * (max(known) / min(known) - 1):5.1f} %"
            if noise:
                line += f"   (cv up to {100 * max(noise):.1f} %)"
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
