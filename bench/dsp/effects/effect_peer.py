#!/usr/bin/env python3
"""Effect engines against sox in CPU time, in paired runs on the same music.

  bench/dsp/effects/effect_peer.py <bench> [pairs] [engine ...]
  ORVANE_PEER_BASELINE=<older bench> bench/dsp/effects/effect_peer.py <bench> ...

<bench> is build/release/bin/dsp_effect_peer_bench.

For each engine of BM_EffectPeer that names a sox effect (its label), every
pair runs ours (thread CPU of the processing loop per second of music) and
then sox on the same file: CPU time (user + system) of
`sox --single-threaded music.wav -n <effect>` minus that of `sox music.wav -n`,
per second of music. Prints each engine's ratio ours / sox as the median and
range over the pairs, with the load average beside it (the machine may be
shared). With ORVANE_PEER_BASELINE naming the benchmark built from older code,
each pair also runs that one, and its ratio to sox is printed beside ours.
sox comes with scripts/install-deps.sh.
"""
import json
import os
import resource
import shutil
import subprocess
import sys

SECONDS = 20 * 44100 // 512 * 512 / 44100.0  # the music the bench processes (whole blocks)


def child_cpu(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def ours(bench, index):
    out = subprocess.run([bench, f"--benchmark_filter=^BM_EffectPeer/engine:{index}$", "--benchmark_format=json",
                          "--benchmark_min_time=1"], check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["cpu_per_s"], run.get("label", ""), run["name"]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    only = set(sys.argv[3:])
    if shutil.which("sox") is None:
        print("sox is missing: run scripts/install-deps.sh", file=sys.stderr)
        return 1
    wav = os.environ.setdefault("ORVANE_PEER_WAV", "/tmp/orvane_peer_music.wav")
    listing = subprocess.run([bench, "--benchmark_list_tests=true", "--benchmark_filter=^BM_EffectPeer/"],
                             check=True, capture_output=True, text=True).stdout.split()
    print(f"music: {wav}, {SECONDS:.2f} s; {pairs} pairs; load average at start {os.getloadavg()}")
    baseline = os.environ.get("ORVANE_PEER_BASELINE")
    for index in range(len(listing)):
        ratios, mine, peers, before = [], [], [], []
        label = name = ""
        for _ in range(pairs):
            cpu, label, name = ours(bench, index)
            if not label or (only and name.split("/")[-1] not in only and label not in only):
                break
            effect = label.split()
            sox = child_cpu(["sox", "--single-threaded", wav, "-n"] + effect) - child_cpu(["sox", wav, "-n"])
            sox /= SECONDS
            mine.append(cpu)
            peers.append(sox)
            ratios.append(cpu / sox if sox > 0 else float("inf"))
            if baseline:
                before.append(ours(baseline, index)[0] / sox if sox > 0 else float("inf"))
        if not ratios:
            continue
        ratios.sort()
        before.sort()
        older = f"  baseline ratio median {before[len(before)//2]:.2f} ({before[0]:.2f}-{before[-1]:.2f})" if before else ""
        print(f"{name:28s} ours {min(mine)*1e3:6.2f}-{max(mine)*1e3:6.2f} ms/s  sox {min(peers)*1e3:6.2f}-"
              f"{max(peers)*1e3:6.2f} ms/s  ratio median {ratios[len(ratios)//2]:.2f} "
              f"({ratios[0]:.2f}-{ratios[-1]:.2f}){older}  [{label}]  load {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
