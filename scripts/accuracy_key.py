#!/usr/bin/env python3
"""Key and tuning accuracy of orvane-key against labelled pieces.

As part of the corpus accuracy run: key_analysis(pieces, bin_dir, args) takes
the corpus pieces (dicts with "wav", "style", "name" and "labels" holding
"key", "tuningHz" and "seconds") and the folder of our programs.

Stand-alone:  accuracy_key.py <orvane-key> <manifest>
with a manifest of tab-separated lines (a '#' line is a comment):
    <audio file> <TAB> <style> <TAB> <key index> <TAB> <tuning Hz>

Key indices count from A: 0 = A major .. 11 = G# major, 12 = A minor .. 23 =
G# minor. orvane-key runs on every piece with the analysis queue's sample
floor and again with --magnitude-floor. Printed: per style the share of
exactly right keys and the weighted score of the usual key-detection
evaluation (1 the same key, 0.5 a fifth above or below in the same mode, 0.3
the relative key, 0.2 the parallel key), for the main answer and for the
second (histogram) answer; the tuning errors per labelled tuning; the CPU
seconds per audio second of orvane-key (decoding included).
"""
import os
import re
import subprocess
import sys

# Corpus styles -> the rows of the key table; drum-only pieces have no key.
STYLE_ROWS = {"organ": "chords only", "strings": "chords only", "piano": "piano",
              "band": "drums + bass + chords"}
FLOORS = [("sample floor", []), ("|x| floor", ["--magnitude-floor"])]

KEY_LINE = re.compile(r"^key:\s+(-?\d+)\s")
SECOND_LINE = re.compile(r"^second key:\s+(-?\d+)\s")
TUNING_LINE = re.compile(r"^tuning:\s+([0-9.]+)\s+Hz")


def key_score(found, truth):
    """The weighted score of one answer against the label."""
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


def run_key(tool, wav, options):
    """(key, second key, tuning Hz, CPU seconds) of one orvane-key run."""
    before = os.times()
    done = subprocess.run([tool] + options + [wav], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          check=False)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    if done.returncode != 0:
        raise RuntimeError("orvane-key %s failed: %s" % (wav, done.stderr.strip()))
    key = second = -1
    tuning = 0.0
    for line in done.stdout.splitlines():
        if m := KEY_LINE.match(line):
            key = int(m.group(1))
        elif m := SECOND_LINE.match(line):
            second = int(m.group(1))
        elif m := TUNING_LINE.match(line):
            tuning = float(m.group(1))
    return key, second, tuning, cpu


def print_rows(title, header, rows):
    print()
    print(title)
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    print("  ".join(str(h).ljust(w) for h, w in zip(header, widths)))
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)))


def score_pieces(tool, pieces):
    """pieces: (wav, table row, key, tuning Hz, audio seconds). Prints the tables."""
    results = {}  # floor -> [(row, truth, key, second, label Hz, found Hz)]
    cpu = 0.0
    audio = 0.0
    for floor, options in FLOORS:
        for wav, row, truth, tuning, seconds in pieces:
            key, second, found_tuning, used = run_key(tool, wav, options)
            results.setdefault(floor, []).append((row, truth, key, second, tuning, found_tuning))
            if not options:
                cpu += used
                audio += seconds
            print(".", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    rows = []
    for floor, _ in FLOORS:
        runs = results.get(floor, [])
        names = []
        for r in runs:
            if r[0] not in names:
                names.append(r[0])
        for name in names + ["all"]:
            sel = [r for r in runs if name == "all" or r[0] == name]
            n = len(sel)
            rows.append([name, floor, n,
                         "%.1f %%" % (100.0 * sum(r[2] == r[1] for r in sel) / n),
                         "%.3f" % (sum(key_score(r[2], r[1]) for r in sel) / n),
                         "%.1f %%" % (100.0 * sum(r[3] == r[1] for r in sel) / n),
                         "%.3f" % (sum(key_score(r[3], r[1]) for r in sel) / n)])
    print_rows("Key (weighted: 1 same, 0.5 fifth, 0.3 relative, 0.2 parallel)",
               ["style", "input", "pieces", "exact", "weighted", "2nd exact", "2nd weighted"], rows)

    rows = []
    runs = results.get(FLOORS[0][0], [])
    for label in sorted({r[4] for r in runs}):
        errors = [abs(r[5] - r[4]) for r in runs if r[4] == label]
        rows.append(["%g" % label, len(errors), "%.2f" % (sum(errors) / len(errors)), "%.2f" % max(errors)])
    print_rows("Tuning (sample floor)", ["label Hz", "pieces", "mean error Hz", "largest error Hz"], rows)
    if audio > 0:
        print_rows("orvane-key CPU time on %.0f s of audio (decoding included)" % audio,
                   ["CPU s", "CPU s per audio s"], [["%.2f" % cpu, "%.5f" % (cpu / audio)]])


def key_analysis(pieces, bin_dir, args):
    """The key section of the corpus accuracy run."""
    del args  # no options of its own
    chosen = []
    for piece in pieces:
        row = STYLE_ROWS.get(piece["style"])
        if row is None or piece["name"].startswith("bench") or not os.path.exists(piece["wav"]):
            continue
        labels = piece["labels"]
        chosen.append((piece["wav"], row, int(labels["key"]), float(labels["tuningHz"]), float(labels["seconds"])))
    score_pieces(os.path.join(bin_dir, "orvane-key"), chosen)


def audio_seconds(wav):
    """Length of a WAV file from its header (0 when it cannot be read)."""
    import wave
    try:
        with wave.open(wav) as w:
            return w.getnframes() / float(w.getframerate())
    except (wave.Error, OSError, EOFError):
        return 0.0


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    pieces = []
    with open(argv[2], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4:
                print("manifest line needs 4 tab-separated fields: %r" % line, file=sys.stderr)
                return 2
            if int(fields[2]) >= 0:
                pieces.append((fields[0], fields[1], int(fields[2]), float(fields[3]), audio_seconds(fields[0])))
    score_pieces(argv[1], pieces)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
