#!/usr/bin/env python3
"""Kills the real program (SIGKILL) at random moments and starts it again, many times.

Usage: bench/tasks_kill_soak.py [build-dir] [runs] [seed]

Each run has a program folder of its own (a copy of the program, the build's media engine and
data linked in) on the offscreen platform, and is one of three kinds, in turn:
  adding  a folder of 2000 files given on the command line; killed 0.3-4 s after the window
          showed, while they are being added and the list saved again and again;
  run     four files (one of 10 s) converted at once; killed 0.5-6 s after the first task began;
  save    the same; killed just as the next save after a seen one is due: the saves of a list
          that keeps changing start about every half second, the kill lands 0-40 ms after that.
The list file as the killed process left it is then compared with what the next start brings
back (that start's own save after one more file was handed to it, then SIGTERM): rows and every field of every row, where
a "Converting" or "Waiting" task is "Ready" again. After a run kind the next start converts the
rest; each source must then have exactly one output whose length is the source's, and the
outputs finished before the kill must not be written again.

Prints one line a run and the totals: rows and fields restored (goal 100 %), lists refused,
outputs duplicated or overwritten, partial outputs left (goal 0).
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
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261217
rng = random.Random(seed)
built = os.path.join(build, "Zandoval")
work = tempfile.mkdtemp(prefix="zandoval-soak-")


def ffmpeg(path, seconds):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", f"testsrc=size=160x120:rate=25:duration={seconds}",
                    "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=22050:duration={seconds}",
                    "-c:v", "mpeg4", "-c:a", "mp2", path], check=True)


def make_sources():
    src = os.path.join(work, "src")
    os.makedirs(src)
    ffmpeg(os.path.join(src, "short.avi"), 1)
    ffmpeg(os.path.join(src, "long.avi"), 10)
    lots = os.path.join(work, "lots")
    os.makedirs(lots)
    for i in range(2000):
        shutil.copyfile(os.path.join(src, "short.avi"), os.path.join(lots, f"g{i:04d}.avi"))
    batch = []
    for name, base in (("b0.avi", "short.avi"), ("b1.avi", "long.avi"), ("b2.avi", "short.avi"),
                       ("b3.avi", "short.avi")):
        p = os.path.join(src, name)
        shutil.copyfile(os.path.join(src, base), p)
        batch.append(p)
    return batch, lots


class Program(soak_program.Program):
    def __init__(self, n):
        super().__init__(os.path.join(work, f"run{n}"), built)

    def start(self, files, run=False):
        log = open(os.path.join(self.root, f"log{time.monotonic_ns()}"), "w+")
        p = super().start(files, run, stderr=log)
        p.log = log
        return p

    def rows(self):
        try:
            with open(self.list, "rb") as f:
                return json.loads(f.read()).get("rows", [])
        except FileNotFoundError:
            return []

    def states(self):
        try:
            return {r["record"].get("FileName"): r["record"].get("State") for r in self.rows()}
        except (ValueError, KeyError):
            return {}


def wait(cond, seconds, p=None):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if cond():
            return True
        if p is not None and p.poll() is not None:
            return cond()
        time.sleep(0.005)
    return False


def logged(p, text):
    p.log.flush()
    p.log.seek(0)
    return text in p.log.read()


def kill(p):
    os.kill(p.pid, signal.SIGKILL)
    p.wait()


def end(p):
    os.kill(p.pid, signal.SIGTERM)
    try:
        p.wait(120)
    except subprocess.TimeoutExpired:
        kill(p)
        return False
    return p.returncode == 0


def expected_after_restart(row):
    """A kept row as a new start gives it back: interrupted tasks are ready again, and a task
    whose chosen output stands whole is done."""
    row = json.loads(json.dumps(row))
    rec = row["record"]
    out = rec.get("OutputFile") or ""
    if rec.get("State") != "Done" and rec.get("ProfileName") != "---" and os.path.isfile(out) \
            and not os.path.islink(out) and os.path.getsize(out) > 0:
        rec["State"] = "Done"
    elif rec.get("State") in ("Converting", "Waiting"):
        rec["State"] = "Ready"
    row.pop("sourceSize", None)
    row.pop("sourceModified", None)
    row["rows"] = [expected_after_restart(c) for c in row.get("rows", [])]
    return row


def fields(rows):
    n = 0
    for r in rows:
        n += len(r["record"]) + 1 + fields(r.get("rows", []))
    return n


def compare(kept, back):
    """Rows and fields of `kept` that came back the same in `back`, in the same places."""
    rows_ok = fields_ok = 0
    for i, k in enumerate(kept):
        want = expected_after_restart(k)
        got = expected_after_restart(back[i]) if i < len(back) else {"record": {}, "rows": []}
        fields_ok += sum(1 for name, v in want["record"].items() if got["record"].get(name) == v)
        fields_ok += 1 if want.get("check") == got.get("check") else 0
        sub_rows, sub_fields = compare(want.get("rows", []), got.get("rows", []))
        fields_ok += sub_fields
        rows_ok += sub_rows + (1 if want["record"] == got["record"] and want.get("check") == got.get("check") else 0)
    return rows_ok, fields_ok


def count_rows(rows):
    return sum(1 + count_rows(r.get("rows", [])) for r in rows)


def main():
    batch, lots = make_sources()
    marker = os.path.join(work, "src", "marker.avi")
    shutil.copyfile(os.path.join(work, "src", "short.avi"), marker)
    totals = dict(rows=0, rows_ok=0, fields=0, fields_ok=0, refused=0, duplicated=0, overwritten=0,
                  partial=0, short=0, failed_starts=0)
    print(f"{'run':>3} {'kind':<7} {'kill_s':>7} {'rows':>5} {'back':>5} {'fields':>7} {'back':>7} "
          f"{'outputs':>7} {'dup':>4} {'over':>4}")
    for n in range(runs):
        kind = ("adding", "run", "save")[n % 3]
        prog = Program(n)
        files = batch if kind == "run" else [lots]
        p = prog.start(files, run=kind == "run")
        t0 = time.monotonic()
        done_before = {}
        if kind == "adding":
            wait(lambda: logged(p, "main window shown"), 120, p)
            time.sleep(rng.uniform(0.3, 4.0))
        elif kind == "run":
            if not wait(lambda: "Converting" in prog.states().values(), 120, p):
                totals["failed_starts"] += 1
            time.sleep(rng.uniform(0.5, 6.0))
        else:
            wait(lambda: os.path.exists(prog.list), 120, p)
            seen = os.stat(prog.list).st_mtime_ns if os.path.exists(prog.list) else 0
            wait(lambda: os.path.exists(prog.list) and os.stat(prog.list).st_mtime_ns != seen, 30, p)
            # The next save starts about half a second after this one did (its text was written
            # within milliseconds of its start).
            time.sleep(0.49 + rng.uniform(0.0, 0.04))
        if kind == "run":
            done = {os.path.splitext(f)[0] for f, s in prog.states().items() if s == "Done"}
            for o in (os.listdir(prog.output) if os.path.isdir(prog.output) else []):
                if os.path.splitext(o)[0] in done:
                    out = os.path.join(prog.output, o)
                    done_before[out] = os.stat(out).st_mtime_ns
        killed_at = time.monotonic() - t0
        kill(p)
        kept = prog.rows()
        try:
            with open(prog.list, "rb") as f:
                json.loads(f.read())
        except FileNotFoundError:
            pass
        except ValueError:
            totals["refused"] += 1

        # The next start gets one file more, so the list it brought back is written again, and
        # ends.
        q = prog.start([marker])
        if not wait(lambda: logged(q, "task list restored"), 120, q):
            totals["failed_starts"] += 1
        if logged(q, "could not be read") or os.path.exists(prog.list + ".broken"):
            totals["refused"] += 1
        wait(lambda: "marker.avi" in prog.states(), 120, q)
        end(q)
        back = [r for r in prog.rows() if r["record"].get("FileName") != "marker.avi"]
        outputs = []
        if kind == "run":
            # Once more, now converting what is left (the marker too).
            q = prog.start([], run=True)
            if not wait(lambda: prog.states() and all(s == "Done" for s in prog.states().values()), 300, q):
                totals["failed_starts"] += 1
            end(q)
        rows_ok, fields_ok = compare(kept, back)
        n_rows, n_fields = count_rows(kept), fields(kept)
        dup = over = 0
        if kind == "run":
            outputs = sorted(os.listdir(prog.output))
            # An output is named after its source; a second one would get a number or a
            # suffix of its own ("b1(1).mp4").
            claimed = set()
            for src in batch + [marker]:
                stem = os.path.splitext(os.path.basename(src))[0]
                mine = [o for o in outputs if os.path.splitext(o)[0] == stem or o.startswith(stem + "(")
                        or o.startswith(stem + "_") or o.startswith(stem + " ")]
                claimed.update(mine)
                dup += max(0, len(mine) - 1)
                for o in mine:
                    if abs(soak_program.duration(os.path.join(prog.output, o)) - soak_program.duration(src)) > 0.15:
                        totals["short"] += 1
            totals["partial"] += len([o for o in outputs if o not in claimed])
            for out, mtime in done_before.items():
                if not os.path.exists(out) or os.stat(out).st_mtime_ns != mtime:
                    over += 1
        totals["rows"] += n_rows
        totals["rows_ok"] += rows_ok
        totals["fields"] += n_fields
        totals["fields_ok"] += fields_ok
        totals["duplicated"] += dup
        totals["overwritten"] += over
        print(f"{n:>3} {kind:<7} {killed_at:>7.2f} {n_rows:>5} {rows_ok:>5} {n_fields:>7} {fields_ok:>7} "
              f"{len(outputs):>7} {dup:>4} {over:>4}", flush=True)
        shutil.rmtree(prog.root, ignore_errors=True)

    pct = lambda a, b: 100.0 * a / b if b else 100.0
    print(f"rows restored    {totals['rows_ok']}/{totals['rows']} ({pct(totals['rows_ok'], totals['rows']):.1f} %)")
    print(f"fields restored  {totals['fields_ok']}/{totals['fields']} ({pct(totals['fields_ok'], totals['fields']):.1f} %)")
    for key in ("refused", "duplicated", "overwritten", "partial", "short", "failed_starts"):
        print(f"{key:<16} {totals[key]}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
