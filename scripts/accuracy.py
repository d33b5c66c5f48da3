#!/usr/bin/env python3
"""Scores the analysis tools on the test corpus against its labels.

usage: accuracy.py <corpus folder> <folder of our programs> [--window S] [--pieces REGEX] [--only NAMES]

The corpus (tools/testpieces) holds per piece <name>.wav, <name>.mid and
<name>.json (labels: tempo map, beats, bar starts, onsets per instrument, key
index, tuning) and corpus.tsv listing the pieces. Each analysis is a list of
runs (our program with its options, and the peers) and a table printer;
later analyses add theirs to ANALYSES.
"""
import argparse
import json
import os
import re
import subprocess
import sys


def load_corpus(folder, pattern):
    pieces = []
    with open(os.path.join(folder, "corpus.tsv")) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            row = dict(zip(header, line.rstrip("\n").split("\t")))
            if pattern and not re.search(pattern, row["name"]):
                continue
            with open(os.path.join(folder, row["name"] + ".json")) as lf:
                row["labels"] = json.load(lf)
            row["wav"] = os.path.join(folder, row["name"] + ".wav")
            pieces.append(row)
    return pieces


def run_timed(cmd):
    """Runs cmd; returns (stdout, stderr, CPU seconds of the child)."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = proc.communicate()
    # communicate() reaped the child; its CPU time is in the children's usage.
    return out, err, proc.returncode


def cpu_of(cmd):
    before = os.times()
    out, err, code = run_timed(cmd)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    if code != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), code, err.strip()))
    return out, err, cpu


def first_column(text):
    values = []
    for line in text.splitlines():
        parts = line.split()
        if parts:
            try:
                values.append(float(parts[0]))
            except ValueError:
                pass
    return values


def match_count(reference, estimate, window):
    """One-to-one matches within +-window (both lists sorted)."""
    i = j = hits = 0
    while i < len(reference) and j < len(estimate):
        d = estimate[j] - reference[i]
        if abs(d) <= window:
            hits += 1
            i += 1
            j += 1
        elif d < 0:
            j += 1
        else:
            i += 1
    return hits


def prf(hits, n_ref, n_est):
    p = hits / n_est if n_est else 0.0
    r = hits / n_ref if n_ref else 0.0
    f = 2 * p * r / (p + r) if p + r else 0.0
    return p, r, f


def print_table(title, header, rows):
    print()
    print(title)
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    print("  ".join(str(h).ljust(w) for h, w in zip(header, widths)))
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)))


# ---- onsets

def onset_runs(bin_dir):
    return [
        ("ours", lambda wav: [os.path.join(bin_dir, "orvane-beats"), "--onsets", wav]),
        ("aubioonset", lambda wav: ["aubioonset", "-i", wav]),
    ]


def onset_reference(piece):
    onsets = piece["labels"]["onsets"]
    style = piece["style"]
    if style in onsets:
        return sorted(onsets[style])
    return sorted({round(t, 6) for times in onsets.values() for t in times})


def onsets_analysis(pieces, bin_dir, args):
    runs = onset_runs(bin_dir)
    totals = {}   # (style, tool) -> [hits, ref, est]
    cpu = {}      # tool -> cpu seconds
    audio_seconds = 0.0
    per_piece = []
    for piece in pieces:
        if not os.path.exists(piece["wav"]) or piece["name"].startswith("bench"):
            continue
        reference = onset_reference(piece)
        audio_seconds += float(piece["labels"]["seconds"])
        row = [piece["name"], piece["style"], len(reference)]
        untaken = "-"
        for tool, cmd in runs:
            out, err, seconds = cpu_of(cmd(piece["wav"]))
            cpu[tool] = cpu.get(tool, 0.0) + seconds
            estimate = sorted(first_column(out))
            hits = match_count(reference, estimate, args.window)
            t = totals.setdefault((piece["style"], tool), [0, 0, 0])
            t[0] += hits
            t[1] += len(reference)
            t[2] += len(estimate)
            row.append("%.3f" % prf(hits, len(reference), len(estimate))[2])
            if tool == "ours":
                m = re.search(r"(\d+) untaken", err)
                untaken = m.group(1) if m else "?"
                row.append(len(estimate))
        row.append(untaken)
        per_piece.append(row)
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    styles = []
    for piece in pieces:
        if piece["style"] not in styles:
            styles.append(piece["style"])
    rows = []
    for style in styles:
        for tool, _ in runs:
            if (style, tool) not in totals:
                continue
            hits, n_ref, n_est = totals[(style, tool)]
            p, r, f = prf(hits, n_ref, n_est)
            rows.append([style, tool, n_ref, n_est, "%.3f" % p, "%.3f" % r, "%.3f" % f])
    print_table("Onsets at +-%d ms (reference: the piece's instrument; band, organ and strings: all instruments)"
                % round(args.window * 1000),
                ["style", "program", "reference", "found", "precision", "recall", "F"], rows)
    header = ["piece", "style", "reference"] + ["F " + tool if tool != "ours" else "F ours" for tool, _ in runs]
    header.insert(4, "ours found")
    header.append("untaken")
    print_table("Per piece", header, per_piece)
    rows = []
    for tool, _ in runs:
        rows.append([tool, "%.2f" % cpu[tool], "%.5f" % (cpu[tool] / audio_seconds),
                     "%.2f" % (cpu[tool] / cpu["ours"])])
    print_table("CPU time on %.0f s of audio (decoding included)" % audio_seconds,
                ["program", "CPU s", "CPU s per audio s", "relative to ours"], rows)


# ---- key and tuning

# Corpus styles -> rows of the key table; drum-only pieces have no key.
KEY_STYLE_ROWS = {"organ": "chords only", "strings": "chords only", "piano": "piano",
                  "band": "drums + bass + chords"}


def key_runs(bin_dir):
    tool = os.path.join(bin_dir, "orvane-key")
    return [
        ("ours", lambda wav: [tool, wav]),
    ]


def key_score(found, truth):
    """Weighted score of a key index (from A, minor + 12) against the label:
    1 the same key, 0.5 a fifth above or below in the same mode, 0.3 the
    relative key, 0.2 the parallel key."""
    if found < 0 or truth < 0:
        return 0.0
    if found == truth:
        return 1.0
    f_minor, t_minor = found >= 12, truth >= 12
    f_tonic, t_tonic = found % 12, truth % 12
    if f_minor == t_minor and (f_tonic - t_tonic) % 12 in (5, 7):
        return 0.5
    if f_minor != t_minor and f_tonic == (t_tonic + (9 if f_minor else 3)) % 12:
        return 0.3
    if f_minor != t_minor and f_tonic == t_tonic:
        return 0.2
    return 0.0


def key_answer(out):
    """(key, second key, tuning Hz) from the output of orvane-key."""
    key = second = -1
    tuning = 0.0
    for line in out.splitlines():
        parts = line.split()
        if line.startswith("key:"):
            key = int(parts[1])
        elif line.startswith("second key:"):
            second = int(parts[2])
        elif line.startswith("tuning:"):
            tuning = float(parts[1])
    return key, second, tuning


def key_analysis(pieces, bin_dir, args):
    runs = key_runs(bin_dir)
    results = {}  # tool -> [(row, truth, key, second, label Hz, found Hz)]
    cpu = 0.0
    audio_seconds = 0.0
    for piece in pieces:
        row = KEY_STYLE_ROWS.get(piece["style"])
        if row is None or not os.path.exists(piece["wav"]) or piece["name"].startswith("bench"):
            continue
        labels = piece["labels"]
        truth = int(labels["key"])
        for tool, cmd in runs:
            out, err, seconds = cpu_of(cmd(piece["wav"]))
            key, second, tuning = key_answer(out)
            results.setdefault(tool, []).append((row, truth, key, second, float(labels["tuningHz"]), tuning))
            if tool == "ours":
                cpu += seconds
                audio_seconds += float(labels["seconds"])
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    if not results:
        return

    rows = []
    for tool, _ in runs:
        done = results[tool]
        names = []
        for r in done:
            if r[0] not in names:
                names.append(r[0])
        for name in names + ["all"]:
            sel = [r for r in done if name == "all" or r[0] == name]
            n = len(sel)
            rows.append([name, tool, n,
                         "%.1f %%" % (100.0 * sum(r[2] == r[1] for r in sel) / n),
                         "%.3f" % (sum(key_score(r[2], r[1]) for r in sel) / n),
                         "%.1f %%" % (100.0 * sum(r[3] == r[1] for r in sel) / n),
                         "%.3f" % (sum(key_score(r[3], r[1]) for r in sel) / n)])
    print_table("Key (weighted: 1 same, 0.5 fifth, 0.3 relative, 0.2 parallel; 2nd: the histogram answer)",
                ["style", "program", "pieces", "exact", "weighted", "2nd exact", "2nd weighted"], rows)
    rows = []
    done = results["ours"]
    for label in sorted({r[4] for r in done}):
        errors = [abs(r[5] - r[4]) for r in done if r[4] == label]
        rows.append(["%g" % label, len(errors), "%.2f" % (sum(errors) / len(errors)), "%.2f" % max(errors)])
    print_table("Tuning (ours)", ["label Hz", "pieces", "mean error Hz", "largest error Hz"], rows)
    print_table("CPU time of orvane-key on %.0f s of audio (decoding included)" % audio_seconds,
                ["CPU s", "CPU s per audio s"], [["%.2f" % cpu, "%.5f" % (cpu / audio_seconds)]])


def meter_answer(out, err):
    values = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) >= 2:
            values[parts[0]] = parts[1].split()[0]
    m = re.search(r"(\d+) Hz.*grid step ([0-9.]+) frames", err)
    if "bar length" not in values or not m:
        return None
    rate = float(m.group(1))
    return {"bar": float(values["bar length"]) / rate, "beats": int(values["beats per bar"]),
            "downbeat": float(values["downbeat"]), "step": float(m.group(2)) / rate}


def meter_analysis(pieces, bin_dir, args):
    """Bar length, beats per bar and downbeat of the first 30 s of every piece."""
    rows = []
    totals = [0, 0, 0, 0, 0]  # pieces, answered, bar ok, beats ok, downbeat ok
    cpu = 0.0
    for piece in pieces:
        if not os.path.exists(piece["wav"]) or piece["name"].startswith("bench"):
            continue
        labels = piece["labels"]
        starts = [t for t in labels["barStarts"] if t < 30.0]
        if len(starts) < 2:
            continue
        true_bar = sorted(b - a for a, b in zip(starts, starts[1:]))[(len(starts) - 1) // 2]
        try:
            out, err, seconds = cpu_of([os.path.join(bin_dir, "orvane-beats"), "--meter", piece["wav"]])
            cpu += seconds
            answer = meter_answer(out, err)
        except RuntimeError:
            answer = None
        totals[0] += 1
        if answer is None:
            rows.append([piece["name"], labels["meter"], "%.3f" % true_bar, "-", "-", "-", "no answer"])
            continue
        totals[1] += 1
        bar_ok = min(abs(answer["bar"] - true_bar), abs(answer["bar"] - 2 * true_bar)) <= answer["step"]
        beats_ok = answer["beats"] in (int(labels["beatsPerBar"]), 2 * int(labels["beatsPerBar"]))
        offset = min(abs(answer["downbeat"] - t) for t in labels["barStarts"])
        downbeat_ok = offset <= 0.070
        totals[2] += bar_ok
        totals[3] += beats_ok
        totals[4] += downbeat_ok
        rows.append([piece["name"], labels["meter"], "%.3f" % true_bar,
                     "%.3f %s" % (answer["bar"], "ok" if bar_ok else "NO"),
                     "%d %s" % (answer["beats"], "ok" if beats_ok else "NO"),
                     "%.3f (%+.0f ms) %s" % (answer["downbeat"], 1000 * offset, "ok" if downbeat_ok else "NO"), ""])
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    if not totals[0]:
        return
    n = totals[0]
    rows.append(["all", "", "", "%d/%d" % (totals[2], n), "%d/%d" % (totals[3], n), "%d/%d" % (totals[4], n),
                 "%d answered, %.2f CPU s" % (totals[1], cpu)])
    print_table("Meter, first 30 s (bar: true bar or twice it within one grid step; beats: the piece's or twice;"
                " downbeat within 70 ms of a bar start)",
                ["piece", "meter", "true bar s", "bar s", "beats per bar", "downbeat s", "note"], rows)


# ---- tempo, beats, meter and downbeats

def beats_answer(out):
    """Results printed by orvane-beats (tracker run)."""
    r = {"tempo": {}, "marksPerBar": 0, "beats": [], "downbeats": [], "marks": []}
    for line in out.splitlines():
        parts = line.split("\t")
        if parts[0] == "tempo dynamic":
            r["tempo"]["dynamic"] = float(parts[1])
        elif parts[0] == "tempo straight":
            r["tempo"]["straight"] = float(parts[1])
        elif parts[0] == "time signature":
            r["marksPerBar"] = int(parts[1].split()[0])
        elif parts[0] == "beat":
            r["beats"].append(float(parts[1]))
        elif parts[0] == "downbeat":
            r["downbeats"].append(float(parts[1]))
        elif parts[0] == "mark":
            r["marks"].append((float(parts[1]), float(parts[2])))
    return r


def tempo_ok(found, truth, factors):
    return any(abs(found - truth * f) <= 0.04 * truth * f for f in factors)


def aubio_tempo_answer(out):
    m = re.search(r"([0-9.]+)\s*bpm", out)
    return float(m.group(1)) if m else 0.0


def true_tempo_at(tempo_map, t):
    """Tempo of the label's tempo map (pairs of seconds and BPM) at t, linearly between entries."""
    if t <= tempo_map[0][0]:
        return tempo_map[0][1]
    for (t0, b0), (t1, b1) in zip(tempo_map, tempo_map[1:]):
        if t0 <= t <= t1:
            return b0 + (b1 - b0) * (t - t0) / (t1 - t0) if t1 > t0 else b0
    return tempo_map[-1][1]


def beats_analysis(pieces, bin_dir, args):
    ours = os.path.join(bin_dir, "orvane-beats")
    kinds = ["dynamic", "straight", "aubio tempo", "bpm"]
    exact = {k: [0, 0] for k in kinds}
    octave = {k: [0, 0] for k in kinds}
    beat_f = {"ours dynamic": [0, 0, 0], "ours straight": [0, 0, 0], "aubiotrack": [0, 0, 0]}
    meter = {}
    down_f = {"dynamic": [0, 0, 0], "straight": [0, 0, 0]}
    ramp_errors = []
    cpu = {"orvane-beats": 0.0, "aubiotrack": 0.0, "aubio tempo": 0.0, "bpm": 0.0}
    audio_seconds = 0.0
    rows = []
    window = 0.070
    for piece in pieces:
        if not os.path.exists(piece["wav"]) or piece["name"].startswith("bench"):
            continue
        labels = piece["labels"]
        truth = float(labels["tempo"])
        ramp = abs(float(labels["tempoEnd"]) - truth) > 1e-6
        audio_seconds += float(labels["seconds"])
        out, _, sec = cpu_of([ours, "--marks", piece["wav"]])
        cpu["orvane-beats"] += sec
        dyn = beats_answer(out)
        out, _, _ = cpu_of([ours, "--mode", "straight", piece["wav"]])
        st = beats_answer(out)
        out, _, sec = cpu_of(["aubio", "tempo", "-i", piece["wav"]])
        cpu["aubio tempo"] += sec
        aubio_bpm = aubio_tempo_answer(out)
        out, _, sec = cpu_of(["sh", "-c", 'sox "$1" -t raw -r 44100 -e float -b 32 -c 1 - | bpm', "sh", piece["wav"]])
        cpu["bpm"] += sec
        bpm_bpm = float(out.split()[0]) if out.split() else 0.0
        out, _, sec = cpu_of(["aubiotrack", "-i", piece["wav"]])
        cpu["aubiotrack"] += sec
        aubio_beats = sorted(first_column(out))

        found = {"dynamic": dyn["tempo"].get("dynamic", 0.0), "straight": dyn["tempo"].get("straight", 0.0),
                 "aubio tempo": aubio_bpm, "bpm": bpm_bpm}
        if not ramp:
            for k in kinds:
                exact[k][0] += tempo_ok(found[k], truth, [1])
                exact[k][1] += 1
                octave[k][0] += tempo_ok(found[k], truth, [1, 2, 3, 0.5, 1.0 / 3.0])
                octave[k][1] += 1
        reference = sorted(labels["beats"])
        for name, estimate in (("ours dynamic", dyn["beats"]), ("ours straight", st["beats"]),
                               ("aubiotrack", aubio_beats)):
            t = beat_f[name]
            t[0] += match_count(reference, sorted(estimate), window)
            t[1] += len(reference)
            t[2] += len(estimate)
        bars = sorted(labels["barStarts"])
        for name, answer in (("dynamic", dyn), ("straight", st)):
            t = down_f[name]
            t[0] += match_count(bars, sorted(answer["downbeats"]), window)
            t[1] += len(bars)
            t[2] += len(answer["downbeats"])
        m = meter.setdefault(labels["meter"], [0, 0])
        m[0] += dyn["marksPerBar"] == 2 * int(labels["beatsPerBar"])
        m[1] += 1
        if ramp:
            errors = []
            for t, tempo in dyn["marks"]:
                real = true_tempo_at(labels["tempoMap"], t)
                errors.append(min(abs(tempo * f - real) for f in (0.5, 1.0, 2.0)))
            errors.sort()
            if errors:
                ramp_errors.append((piece["name"], truth, float(labels["tempoEnd"]), errors[len(errors) // 2]))
        rows.append([piece["name"], labels["meter"], "%.2f%s" % (truth, " ramp" if ramp else ""),
                     "%.2f" % found["dynamic"], "%.2f" % found["straight"], "%.2f" % aubio_bpm, "%.2f" % bpm_bpm,
                     "%d" % dyn["marksPerBar"],
                     "%.3f" % prf(match_count(reference, sorted(dyn["beats"]), window), len(reference),
                                  len(dyn["beats"]))[2],
                     "%.3f" % prf(match_count(reference, aubio_beats, window), len(reference), len(aubio_beats))[2]])
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    if not rows:
        return

    def share(v):
        return "%d/%d (%.0f %%)" % (v[0], v[1], 100.0 * v[0] / v[1]) if v[1] else "-"

    print_table("Tempo, steady pieces: within 4 % of the true tempo (also: x2, x3, /2, /3 count)",
                ["program", "exact", "with octaves"], [[k, share(exact[k]), share(octave[k])] for k in kinds])
    print_table("Beats at +-%d ms (ours: the kept beats, every second mark)"
                % round(window * 1000),
                ["program", "reference", "found", "precision", "recall", "F"],
                [[k, v[1], v[2]] + ["%.3f" % x for x in prf(v[0], v[1], v[2])] for k, v in beat_f.items()])
    print_table("Meter (ours, dynamic): marks per bar equal twice the piece's beats per bar",
                ["meter", "pieces right"], [[k, share(v)] for k, v in sorted(meter.items())]
                + [["all", share([sum(v[0] for v in meter.values()), sum(v[1] for v in meter.values())])]])
    print_table("Downbeats at +-%d ms (ours: the implied downbeats)" % round(window * 1000),
                ["mode", "reference", "found", "precision", "recall", "F"],
                [[k, v[1], v[2]] + ["%.3f" % x for x in prf(v[0], v[1], v[2])] for k, v in down_f.items()])
    if ramp_errors:
        print_table("Tempo ramps: median local tempo error of the dynamic marks (octave-adjusted)",
                    ["piece", "from BPM", "to BPM", "median error BPM"],
                    [[n, "%.2f" % a, "%.2f" % b, "%.2f" % e] for n, a, b, e in ramp_errors])
    print_table("Per piece", ["piece", "meter", "true BPM", "dynamic", "straight", "aubio tempo", "bpm",
                              "marks/bar", "beat F ours", "beat F aubiotrack"], rows)
    base = cpu["orvane-beats"]
    print_table("CPU time on %.0f s of audio (decoding included; bpm: with sox decoding)" % audio_seconds,
                ["program", "CPU s", "CPU s per audio s", "relative to orvane-beats"],
                [[k, "%.2f" % v, "%.5f" % (v / audio_seconds), "%.2f" % (v / base if base else 0.0)]
                 for k, v in cpu.items()])


# ---- the full pass (orvane-analyse): agreement with the single tools, loudness

FULL_PASS = {}  # (bin_dir, wav files) -> {wav: answer}


def full_pass_answers(out):
    """What orvane-analyse printed per file: Bpm column, key index, beat count, first beats, loudness."""
    answers = {}
    path = None
    for line in out.splitlines():
        if not line.startswith("  "):
            path = line.strip()
            continue
        m = re.search(r"Bpm (\S*)\s+Key (\S*) .*beats (\d+) \[([^\]]*)\].*loudness (\S+)", line)
        if path and m:
            answers[path] = {"bpm": float(m.group(1) or 0.0), "key": int(m.group(2)) if m.group(2) else -1,
                             "count": int(m.group(3)),
                             "first": [float(x) for x in m.group(4).split(",") if x.strip()],
                             "loudness": float(m.group(5))}
    return answers


def full_pass(pieces, bin_dir):
    """Runs orvane-analyse once over every piece's WAV file (the analysis queue's default, straight grid)."""
    wavs = tuple(p["wav"] for p in pieces if os.path.exists(p["wav"]) and not p["name"].startswith("bench"))
    if (bin_dir, wavs) not in FULL_PASS:
        answers = {}
        if wavs:
            out, _, _ = cpu_of([os.path.join(bin_dir, "orvane-analyse")] + list(wavs))
            answers = full_pass_answers(out)
        FULL_PASS[(bin_dir, wavs)] = answers
    return FULL_PASS[(bin_dir, wavs)]


def agreement_analysis(pieces, bin_dir, args):
    """The full pass against orvane-beats --mode straight (tempo, beat count, first beats) and orvane-key."""
    answers = full_pass(pieces, bin_dir)
    rows = []
    agreed = 0
    for piece in pieces:
        wav = piece["wav"]
        if not os.path.exists(wav) or piece["name"].startswith("bench"):
            continue
        full = answers.get(os.path.abspath(wav))
        out, _, _ = cpu_of([os.path.join(bin_dir, "orvane-beats"), "--mode", "straight", wav])
        beats = beats_answer(out)
        out, _, _ = cpu_of([os.path.join(bin_dir, "orvane-key"), wav])
        key = key_answer(out)[0]
        if full is None:
            rows.append([piece["name"], "-", "%.3f" % beats["tempo"].get("straight", 0.0), "-", len(beats["beats"]),
                         "-", key, "no answer"])
            continue
        differences = []
        if abs(full["bpm"] - beats["tempo"].get("straight", 0.0)) > 0.01:
            differences.append("tempo")
        if full["count"] != len(beats["beats"]) or any(
                abs(a - b) > 0.0011 for a, b in zip(full["first"], beats["beats"])):
            differences.append("beats")
        if full["key"] != key:
            differences.append("key")
        agreed += not differences
        rows.append([piece["name"], "%g" % full["bpm"], "%.3f" % beats["tempo"].get("straight", 0.0),
                     full["count"], len(beats["beats"]), full["key"], key,
                     "ok" if not differences else "DIFFERS: " + ", ".join(differences)])
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    if not rows:
        return
    rows.append(["all", "", "", "", "", "", "", "%d/%d agree" % (agreed, len(rows))])
    print_table("Full pass (orvane-analyse) against orvane-beats --mode straight and orvane-key"
                " (tempo within 0.01 BPM, same beat count, first beats within 1 ms, same key)",
                ["piece", "full BPM", "beats BPM", "full beats", "beats beats", "full key", "key key", "result"],
                rows)


def ebur128_loudness(wav):
    """Integrated loudness in LUFS from FFmpeg's ebur128 filter (its summary on the error stream)."""
    _, err, _ = cpu_of(["ffmpeg", "-hide_banner", "-nostats", "-i", wav, "-af", "ebur128", "-f", "null", "-"])
    values = re.findall(r"I:\s+(-?[0-9.]+|-inf) LUFS", err)
    return float(values[-1]) if values else float("nan")


def loudness_analysis(pieces, bin_dir, args):
    """The full pass's programme loudness next to FFmpeg's ebur128 filter."""
    answers = full_pass(pieces, bin_dir)
    rows = []
    differences = []
    for piece in pieces:
        wav = piece["wav"]
        full = answers.get(os.path.abspath(wav))
        if full is None or piece["name"].startswith("bench"):
            continue
        reference = ebur128_loudness(wav)
        difference = full["loudness"] - reference
        differences.append(difference)
        rows.append([piece["name"], piece["style"], "%.2f" % full["loudness"], "%.2f" % reference,
                     "%+.2f" % difference])
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    if not differences:
        return
    n = len(differences)
    mean = sum(differences) / n
    spread = (sum((d - mean) ** 2 for d in differences) / (n - 1)) ** 0.5 if n > 1 else 0.0
    rows.append(["all", "", "", "", "mean %+.2f, sd %.2f, %+.2f .. %+.2f" % (mean, spread, min(differences),
                                                                         max(differences))])
    print_table("Loudness: the full pass's programme loudness next to FFmpeg's ebur128 integrated loudness",
                ["piece", "style", "ours LUFS", "ebur128 LUFS", "difference LU"], rows)


# ---- one song in four encodings

# The copies of each piece: (label, suffix, FFmpeg output options). MP3 at
# LAME's -V2, Vorbis at oggenc's -q5, and the WAV resampled to 48 kHz.
ENCODINGS = [("wav", ".wav", None),
             ("mp3 V2", ".mp3", ["-codec:a", "libmp3lame", "-q:a", "2"]),
             ("ogg q5", ".ogg", ["-codec:a", "libvorbis", "-q:a", "5"]),
             ("wav 48k", "-48k.wav", ["-ar", "48000", "-codec:a", "pcm_s16le"])]


def encoded_copies(piece, folder):
    """The piece's four files (made once into <corpus>/encodings)."""
    files = []
    for label, suffix, options in ENCODINGS:
        if options is None:
            files.append((label, piece["wav"]))
            continue
        path = os.path.join(folder, piece["name"] + suffix)
        if not os.path.exists(path):
            cpu_of(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", piece["wav"]]
                   + options + [path])
        files.append((label, path))
    return files


def spread(values):
    return max(values) - min(values) if values else float("nan")


def phase_spread(times, period):
    """Largest distance between the times modulo the beat period, in seconds."""
    if not times or period <= 0:
        return float("nan")
    phases = [t % period for t in times]
    return max(min(abs(a - b), period - abs(a - b)) for a in phases for b in phases)


def encodings_analysis(pieces, bin_dir, args):
    """Per piece the spread of our answers across its four encodings, next to aubio tempo's tempo spread."""
    folder = os.path.join(args.folder, "encodings")
    os.makedirs(folder, exist_ok=True)
    songs = [p for p in pieces if os.path.exists(p["wav"]) and not p["name"].startswith("bench")]
    if args.encodings_pieces:
        songs = [p for p in songs if re.search(args.encodings_pieces, p["name"])]
    copies = {p["name"]: encoded_copies(p, folder) for p in songs}
    if not copies:
        return
    every = [path for files in copies.values() for _, path in files]
    out, _, _ = cpu_of([os.path.join(bin_dir, "orvane-analyse")] + every)
    stored = full_pass_answers(out)
    rows = []
    bounds = {"tempo": 0, "first beat": 0, "downbeat": 0, "meter": 0, "key": 0}
    for piece in songs:
        answers = []
        for label, path in copies[piece["name"]]:
            out, _, _ = cpu_of([os.path.join(bin_dir, "orvane-beats"), "--mode", "straight", path])
            beats = beats_answer(out)
            key = key_answer(cpu_of([os.path.join(bin_dir, "orvane-key"), path])[0])[0]
            aubio_bpm = aubio_tempo_answer(cpu_of(["aubio", "tempo", "-i", path])[0])
            full = stored.get(os.path.abspath(path), {})
            answers.append({"tempo": beats["tempo"].get("straight", 0.0),
                            "first": beats["beats"][0] if beats["beats"] else float("nan"),
                            "downbeat": beats["downbeats"][0] if beats["downbeats"] else float("nan"),
                            "meter": beats["marksPerBar"] // 2, "key": key, "aubio": aubio_bpm,
                            "loudness": full.get("loudness", float("nan"))})
        tempo = spread([a["tempo"] for a in answers])
        period = 60.0 / (sum(a["tempo"] for a in answers) / len(answers)) if answers[0]["tempo"] > 0 else 0.0
        first = spread([a["first"] for a in answers])
        phase = phase_spread([a["first"] for a in answers], period)
        downbeat = spread([a["downbeat"] for a in answers])
        meters = sorted({a["meter"] for a in answers})
        keys = sorted({a["key"] for a in answers})
        bounds["tempo"] += tempo <= 0.1
        bounds["first beat"] += first <= 0.010
        bounds["downbeat"] += downbeat <= 0.010
        bounds["meter"] += len(meters) == 1
        bounds["key"] += len(keys) == 1
        rows.append([piece["name"], piece["meter"],
                     "%.2f" % float(piece["labels"]["tempo"]), "%.3f" % tempo, "%.1f" % (1000 * first),
                     "%.1f" % (1000 * phase), "%.1f" % (1000 * downbeat), "/".join(str(m) for m in meters),
                     "/".join(str(k) for k in keys), "%.2f" % spread([a["loudness"] for a in answers]),
                     "%.2f" % spread([a["aubio"] for a in answers])])
        print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    n = len(rows)
    rows.append(["all", "", "", "%d/%d <= 0.1" % (bounds["tempo"], n), "%d/%d <= 10" % (bounds["first beat"], n),
                 "", "%d/%d <= 10" % (bounds["downbeat"], n), "%d/%d one" % (bounds["meter"], n),
                 "%d/%d one" % (bounds["key"], n), "", ""])
    print_table("One song in four encodings (%s): the spread of each answer across them (largest minus smallest;"
                " phase: first beats modulo the beat; meter and key: the answers found)"
                % ", ".join(label for label, _, _ in ENCODINGS),
                ["piece", "meter", "true BPM", "tempo BPM", "first beat ms", "phase ms", "first downbeat ms",
                 "beats/bar", "key", "loudness LU", "aubio tempo BPM"], rows)


ANALYSES = [("onsets", onsets_analysis), ("key", key_analysis), ("meter", meter_analysis),
            ("beats", beats_analysis), ("agreement", agreement_analysis), ("loudness", loudness_analysis),
            ("encodings", encodings_analysis)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("bin_dir")
    parser.add_argument("--window", type=float, default=0.05, help="onset tolerance in seconds (0.05)")
    parser.add_argument("--pieces", default="", help="only pieces whose name matches this regular expression")
    parser.add_argument("--only", default="", help="only the analyses of these names, separated by commas (%s)"
                        % ", ".join(n for n, _ in ANALYSES))
    parser.add_argument("--encodings-pieces", default="",
                        help="the encodings analysis only on pieces whose name matches this regular expression")
    args = parser.parse_args()
    pieces = load_corpus(args.folder, args.pieces)
    for name, analysis in ANALYSES:
        if not args.only or name in args.only.split(","):
            analysis(pieces, args.bin_dir, args)


if __name__ == "__main__":
    main()
