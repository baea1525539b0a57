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


def duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                          "-of", "default=nw=1:nk=1", path], capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return -1.0


class Program:
    def __init__(self, n):
        self.root = os.path.join(work, f"run{n}")
        self.prog = os.path.join(self.root, "Zandoval")
        os.makedirs(self.prog)
        shutil.copy2(os.path.join(build, "Zandoval"), self.prog)
        for item in ("LibAV", "format.dat", "data", "Complete.wav"):
            if os.path.exists(os.path.join(build, item)):
                os.symlink(os.path.join(build, item), os.path.join(self.prog, item))
        for d in ("run", "home"):
            os.makedirs(os.path.join(self.root, d), mode=0o700)
        self.output = os.path.join(self.prog, "Output")

    def start(self, files):
        env = dict(os.environ)
        for var in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(var, None)
        env.update(QT_QPA_PLATFORM="offscreen", HOME=os.path.join(self.root, "home"),
                   XDG_CONFIG_HOME=os.path.join(self.root, "home", ".config"),
                   XDG_RUNTIME_DIR=os.path.join(self.root, "run"), ZANDOVAL_TEST_NO_SPLASH="1",
                   ZANDOVAL_TEST_START="1")
        return subprocess.Popen([os.path.join(self.prog, "Zandoval")] + files, env=env, cwd=self.prog,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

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
        p = prog.start(sources)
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
        q = prog.start([])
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
                if abs(duration(os.path.join(prog.output, o)) - duration(src)) > 0.15:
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
