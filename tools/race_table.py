#!/usr/bin/env python3
"""Races the seven autopilots on every track at every difficulty (tools/drive --watch, headless)
and prints one table: mean lap, tows, off-track and stuck counts per run, whether the mean lap
gets shorter from the easiest level to the hardest, and the CPU time per simulated second.

    python3 tools/race_table.py [--drive=build/tools/drive/drive] [--jobs=6] [--laps=3]
                                [--limit=600] [TRACK ...]

Exits 1 when any run misses the bar (a car without its laps, a tow, an off-track or a stuck car,
or a level that is not faster than the one below it)."""
import os
import re
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TRACKS = ["teststrecke", "bauernhof", "herbstwald", "bergpass", "wueste", "schnee", "dschungel", "vulkan",
          "innenstadt", "industrie", "lagerhalle", "hafen", "regenbogen", "burg", "suedsee", "mond"]
LEVELS = [0, 1, 2]

CAR = re.compile(r"^\s+KI\s+\d+:\s+(-?\d+) m(.*?)Abschleppen (\d+), neben der Strecke (\d+), festgefahren (\d+)")
LAP = re.compile(r"Runde \d+\s+([\d.]+) s")
END = re.compile(r"^Ergebnis nach ([\d.]+) s:")


def parse(text, laps):
    """(simulated seconds, [(lap times, tows, off, stuck)]) of the final block."""
    block = text[text.rfind("Ergebnis nach"):] if "Ergebnis nach" in text else ""
    sim, cars = 0.0, []
    for line in block.splitlines():
        m = END.match(line)
        if m:
            sim = float(m.group(1))
            continue
        m = CAR.match(line)
        if m:
            cars.append(([float(x) for x in LAP.findall(m.group(2))], int(m.group(3)), int(m.group(4)), int(m.group(5))))
    return sim, cars


def main(argv):
    drive = os.path.join(ROOT, "build", "tools", "drive", "drive")
    jobs, laps, limit = 6, 3, 600.0
    tracks = []
    for a in argv:
        if a.startswith("--drive="):
            drive = a.split("=", 1)[1]
        elif a.startswith("--jobs="):
            jobs = max(1, min(6, int(a.split("=", 1)[1])))
        elif a.startswith("--laps="):
            laps = int(a.split("=", 1)[1])
        elif a.startswith("--limit="):
            limit = float(a.split("=", 1)[1])
        elif a.startswith("--"):
            print(__doc__)
            return 2
        else:
            tracks.append(a)
    tracks = tracks or TRACKS
    todo = [(t, lv) for t in tracks for lv in LEVELS]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    running, results = {}, {}
    start = time.time()
    while todo or running:
        while todo and len(running) < jobs:
            t, lv = todo.pop(0)
            out = open(os.path.join("/tmp", "race_table_%d_%s_%d.txt" % (os.getpid(), t, lv)), "w+")
            cmd = [drive, os.path.join("scenes", "tracks", t + ".json"), "--watch", "--headless",
                   "--laps=%d" % laps, "--difficulty=%d" % lv, "--seconds=%g" % limit]
            p = subprocess.Popen(cmd, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT, env=env)
            running[p.pid] = (p, t, lv, out)
        pid, status, usage = os.wait4(-1, 0)
        if pid not in running:
            continue
        p, t, lv, out = running.pop(pid)
        out.seek(0)
        text = out.read()
        out.close()
        os.unlink(out.name)
        sim, cars = parse(text, laps)
        results[(t, lv)] = (sim, cars, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status))

    failed = False
    print("%-11s %3s %8s %8s %8s %5s %5s %5s %7s  %s" % ("track", "lv", "lap1", "mean", "slowest", "tow", "off",
                                                         "stuck", "cpu/s", "verdict"))
    for t in tracks:
        means = []
        for lv in LEVELS:
            sim, cars, cpu, rc = results[(t, lv)]
            done = [c for c in cars if len(c[0]) >= laps]
            laps_all = [x for c in cars for x in c[0]]
            mean = sum(laps_all) / len(laps_all) if laps_all else float("nan")
            first = [c[0][0] for c in cars if c[0]]
            lap1 = sum(first) / len(first) if first else float("nan")
            slowest = max(laps_all) if laps_all else float("nan")
            tows = sum(c[1] for c in cars)
            off = sum(c[2] for c in cars)
            stuck = sum(c[3] for c in cars)
            bad = []
            if len(cars) != 7 or len(done) != 7:
                bad.append("%d/7 finished" % len(done))
            if tows or off or stuck:
                bad.append("incidents")
            if means and not (mean < means[-1]):
                bad.append("not faster")
            means.append(mean)
            failed |= bool(bad)
            print("%-11s %3d %8.2f %8.2f %8.2f %5d %5d %5d %7.3f  %s" % (
                t, lv, lap1, mean, slowest, tows, off, stuck, cpu / sim if sim > 0 else float("nan"),
                ", ".join(bad) if bad else "ok"))
    print("wall time %.0f s" % (time.time() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
