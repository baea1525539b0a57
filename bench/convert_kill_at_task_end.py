#!/usr/bin/env python3
"""Kills the real program (SIGKILL) just as a task ends, and counts sources converted twice.

Usage: bench/convert_kill_at_task_end.py [build-dir] [runs] [seed]

Each run has a program folder of its own (a copy of the program, the build's media engine and
data linked in) on the offscreen platform. Six one-second files are given on the command line and
converted one after another. The output folder is watched: once a new output takes its name (the
task's end, before or while its row's "Done" is being kept), the process is killed 0-30 ms later.
The next start converts what is left; then every source must have exactly one output, whose
length is the source's, and nothing hidden or empty may stay in the output folder.

Prints one line a run and the totals: duplicated (goal 0), missing, short, leftovers.
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import soak_program

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "build"))
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261217
rng = random.Random(seed)
work = tempfile.mkdtemp(prefix="zandoval-taskend-")
SOURCES = 6


def make_sources():
    src = os.path.join(work, "src")
    os.makedirs(src)
    first = os.path.join(src, "s00.avi")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1",
                    "-c:v", "mpeg4", "-c:a", "mp2", first], check=True)
    paths = [first]
    for i in range(1, SOURCES):
        paths.append(os.path.join(src, f"s{i:02d}.avi"))
        shutil.copyfile(first, paths[-1])
    return paths


class Program(soak_program.Program):
    def __init__(self, n):
        super().__init__(os.path.join(work, f"run{n}"), os.path.join(build, "Zandoval"))

    def all_done(self):
        try:
            with open(os.path.join(self.prog, "Tasks.json"), "rb") as f:
                rows = json.loads(f.read()).get("rows", [])
        except (FileNotFoundError, ValueError):
            return False
        return len(rows) == SOURCES and all(r["record"].get("State") == "Done" for r in rows)

    def outputs(self):
        try:
            return sorted(o for o in os.listdir(self.output) if not o.startswith("."))
        except FileNotFoundError:
            return []


def wait(cond, seconds, p):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        if p.poll() is not None:
            return cond()
        time.sleep(0.001)
    return False


def main():
    sources = make_sources()
    totals = dict(duplicated=0, missing=0, short=0, leftovers=0, no_kill=0)
    print(f"{'run':>3} {'ended':>5} {'delay_ms':>8} {'outputs':>7} {'dup':>4} {'miss':>4}")
    for n in range(runs):
        prog = Program(n)
        p = prog.start(sources, run=True)
        # Kill as the k-th task ends: its output has just taken its name.
        k = rng.randint(1, SOURCES - 1)
        delay = rng.uniform(0.0, 0.030)
        if wait(lambda: len(prog.outputs()) >= k, 120, p):
            time.sleep(delay)
        else:
            totals["no_kill"] += 1
        p.send_signal(signal.SIGKILL)
        p.wait()
        ended = len(prog.outputs())

        # The next start converts the rest; the program is ended once every row is kept as done.
        q = prog.start([], run=True)
        wait(prog.all_done, 120, q)
        q.send_signal(signal.SIGTERM)
        try:
            q.wait(60)
        except subprocess.TimeoutExpired:
            q.kill()
            q.wait()

        outputs = prog.outputs()
        dup = miss = 0
        for src in sources:
            stem = os.path.splitext(os.path.basename(src))[0]
            mine = [o for o in outputs if o.startswith(stem + "_(new")]
            dup += max(0, len(mine) - 1)
            miss += 1 if not mine else 0
            for o in mine:
                if abs(soak_program.duration(os.path.join(prog.output, o)) - soak_program.duration(src)) > 0.15:
                    totals["short"] += 1
        hidden = [o for o in os.listdir(prog.output) if o.startswith(".")] if os.path.isdir(prog.output) else []
        totals["duplicated"] += dup
        totals["missing"] += miss
        totals["leftovers"] += len(hidden)
        print(f"{n:>3} {ended:>5} {delay * 1000:>8.1f} {len(outputs):>7} {dup:>4} {miss:>4}", flush=True)
        shutil.rmtree(prog.root, ignore_errors=True)

    for key, value in totals.items():
        print(f"{key:<12} {value}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
