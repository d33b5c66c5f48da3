#!/usr/bin/env python3
"""The start of `orvane` with an empty home and the no-sound output, under its
own virtual display: seconds until the main window shows the painted skin,
the process's CPU seconds by then, the resident memory 3 s later and the
number of threads then, each start in a new empty home. Prints the median
and the range of each figure beside the figures stored in
startup_baseline.json (the commit they come from is named there), so that a
change that adds to the start shows.

    bench/app/startup/startup_bench.py build/release/bin/orvane [--runs 3]
        [--against OTHER_ORVANE ...] [--threads] [--store COMMIT]

--against (once or more) alternates the starts with other builds (A B C A B C
...) and prints each; --threads lists the threads by name after the 3 s of the last start;
--store COMMIT writes this run's figures as the stored ones. The window is
polled every 5 ms (tools/startup/startup_time.py tells the painted skin from
the splash picture and a plain fill, with a few requests to the X server, no
program started per poll). Arguments of other benchmarks (as
scripts/bench.sh passes them to all) are ignored."""
import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "startup"))
import startup_time  # noqa: E402  (the painted-window test and the X screen reader)

BASELINE = os.path.join(HERE, "startup_baseline.json")
POLL_SECONDS = 0.005
SETTLE_SECONDS = 3.0
TICKS = os.sysconf("SC_CLK_TCK")
FIGURES = (("painted", "painted after", "s"), ("cpu", "CPU used by then", "s"),
           ("resident", "resident 3 s later", "MiB"), ("threads", "threads when idle", ""))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime and stime of all threads


def thread_names(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        except OSError:
            pass
    return sorted(names)


def one_start(binary, display, screen, list_threads):
    """The figures of one start in a new empty home; the program is then
    ended with SIGTERM and waited for."""
    with tempfile.TemporaryDirectory(prefix="orvane-startup-bench-") as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
                   XDG_CACHE_HOME=f"{home}/.cache", DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   ORVANE_SOUND_HARDWARE="0")
        env.pop("WAYLAND_DISPLAY", None)
        began = time.monotonic()
        proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while startup_time.painted_window(display, screen) is None:
                if proc.poll() is not None:
                    raise RuntimeError(f"{binary} ended with {proc.returncode} before its window was painted")
                time.sleep(POLL_SECONDS)
            painted = time.monotonic() - began
            cpu = cpu_seconds(proc.pid)
            time.sleep(SETTLE_SECONDS)
            figures = {"painted": painted, "cpu": cpu, "resident": startup_time.resident_mib(proc.pid),
                       "threads": len(os.listdir(f"/proc/{proc.pid}/task"))}
            names = thread_names(proc.pid) if list_threads else None
        finally:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=120)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    return figures, names


def summary(runs):
    out = {}
    for key, _, _ in FIGURES:
        values = [r[key] for r in runs]
        out[key] = {"median": statistics.median(values), "min": min(values), "max": max(values)}
    return out


def text(figure, unit):
    if unit == "MiB":
        return f"{figure['median']:.0f} ({figure['min']:.0f}-{figure['max']:.0f}) MiB"
    if unit == "s":
        return f"{figure['median']:.2f} ({figure['min']:.2f}-{figure['max']:.2f}) s"
    return f"{figure['median']:.0f} ({figure['min']:.0f}-{figure['max']:.0f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--against", action="append", default=[])
    parser.add_argument("--threads", action="store_true")
    parser.add_argument("--store", metavar="COMMIT")
    args, _ = parser.parse_known_args()
    builds = [os.path.abspath(b) for b in [args.binary] + args.against]
    runs = {b: [] for b in builds}
    names = {}
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        screen = startup_time.Screen(display)
        try:
            for _ in range(args.runs):
                for binary in builds:
                    figures, listed = one_start(binary, display, screen, args.threads)
                    runs[binary].append(figures)
                    names[binary] = listed
        finally:
            screen.close()
    finally:
        xvfb.terminate()
        xvfb.wait()

    stored = None
    if os.path.exists(BASELINE):
        with open(BASELINE) as f:
            stored = json.load(f)
    print(f"{args.runs} starts each, empty home, no-sound output; load average {os.getloadavg()}")
    for binary in builds:
        got = summary(runs[binary])
        print(f"== {binary}")
        for key, label, unit in FIGURES:
            line = f"  {label:<20} {text(got[key], unit)}"
            if stored and key in stored["figures"]:
                line += f"   stored ({stored['commit']}): {text(stored['figures'][key], unit)}"
            print(line)
        if names.get(binary):
            print("  threads: " + ", ".join(names[binary]))
    if args.store:
        with open(BASELINE, "w") as f:
            json.dump({"commit": args.store, "load": os.getloadavg()[0], "runs": args.runs,
                       "figures": summary(runs[builds[0]])}, f, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
