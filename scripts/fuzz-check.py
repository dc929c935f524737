#!/usr/bin/env python3
"""Parses every fuzz target's sources, and the headers they include, with clang.

usage: fuzz-check.py BUILD_DIR [JOBS]

BUILD_DIR is a configured clang tree (the fuzz preset's); its
compile_commands.json gives each source's exact flags. Every source under
fuzz/ is compiled with -fsyntax-only instead of to an object file, so the
templates they use are instantiated and their constant expressions evaluated
as in a full fuzz build, in a fraction of its time. Exits non-zero when any
source has an error; the compiler's messages are printed.
"""
import json
import os
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

# Options that name an output and take the next argument.
OUTPUT_OPTIONS = {"-o", "-MF", "-MT", "-MQ"}
# Options that only ask for outputs.
DROPPED_OPTIONS = {"-c", "-MD", "-MMD"}


def syntax_only(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in OUTPUT_OPTIONS:
            skip = True
            continue
        if a in DROPPED_OPTIONS:
            continue
        out.append(a)
    out.insert(1, "-fsyntax-only")
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    fuzz_dir = os.path.join(source_root, "fuzz") + os.sep

    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if os.path.abspath(e["file"]).startswith(fuzz_dir)]
    if not entries:
        sys.exit(f"fuzz-check: no fuzz sources in {build}/compile_commands.json")
    # One source may be compiled for several targets with the same flags.
    unique = {}
    for e in entries:
        unique.setdefault(os.path.abspath(e["file"]), e)

    def check(item):
        path, entry = item
        r = subprocess.run(syntax_only(entry), cwd=entry["directory"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return path, r.returncode, r.stdout

    start = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, rc, output in pool.map(check, sorted(unique.items())):
            name = os.path.relpath(path, source_root)
            if rc != 0:
                failed.append(name)
                print(f"FAILED: {name}\n{output}", flush=True)
            elif output.strip():
                print(f"{name}:\n{output}", flush=True)
    took = time.monotonic() - start
    print(f"fuzz-check: {len(unique) - len(failed)} of {len(unique)} fuzz sources parse "
          f"({took:.1f} s, {jobs} jobs)")
    if failed:
        print("fuzz-check: errors in " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
