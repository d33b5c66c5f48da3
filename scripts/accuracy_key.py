#!/usr/bin/env python3
"""Key and tuning accuracy of orvane-key over labelled pieces.

Reads a manifest (tab-separated, one piece a line, '#' starts a comment):
    <audio file> <TAB> <style> <TAB> <key index> <TAB> <tuning Hz>
with key indices counted from A (0 = A major .. 11 = G# major, 12 = A minor
.. 23 = G# minor; -1 for a piece without a key, which is left out of the key
table). Runs orvane-key on every piece (and again with --magnitude-floor),
then prints per style the share of exactly right keys and the weighted score
of the usual key-detection evaluation (1 same key, 0.5 a fifth above or
below in the same mode, 0.3 the relative key, 0.2 the parallel key), for the
main answer and for the second (histogram) answer; the tuning errors per
labelled tuning; and the CPU seconds per audio second of orvane-key.

usage: accuracy_key.py <orvane-key> <manifest> [--no-magnitude-floor]
"""
import os
import re
import subprocess
import sys
import time

KEY_LINE = re.compile(r'^key:\s+(-?\d+)\s')
SECOND_LINE = re.compile(r'^second key:\s+(-?\d+)\s')
TUNING_LINE = re.compile(r'^tuning:\s+([0-9.]+)\s+Hz')
FILE_LINE = re.compile(r'^file: .*\((\d+) Hz, (\d+) channel\(s\), (\d+) frames\)')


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
    if not t_minor and f_minor and f_tonic == (t_tonic + 9) % 12:
        return 0.3
    if t_minor and not f_minor and f_tonic == (t_tonic + 3) % 12:
        return 0.3
    if f_minor != t_minor and f_tonic == t_tonic:
        return 0.2
    return 0.0


def run_tool(tool, path, magnitude_floor):
    """(key, second key, tuning Hz, audio seconds, cpu seconds) of one run."""
    args = [tool, path] + (['--magnitude-floor'] if magnitude_floor else [])
    before = os.times()
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    if done.returncode != 0:
        raise RuntimeError('%s failed: %s' % (' '.join(args), done.stderr.strip()))
    key = second = -1
    tuning = 0.0
    seconds = 0.0
    for line in done.stdout.splitlines():
        if m := KEY_LINE.match(line):
            key = int(m.group(1))
        elif m := SECOND_LINE.match(line):
            second = int(m.group(1))
        elif m := TUNING_LINE.match(line):
            tuning = float(m.group(1))
        elif m := FILE_LINE.match(line):
            seconds = int(m.group(3)) / int(m.group(1))
    return key, second, tuning, seconds, cpu


def read_manifest(path):
    pieces = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            fields = line.split('\t')
            if len(fields) != 4:
                raise ValueError('manifest line needs 4 tab-separated fields: %r' % line)
            pieces.append((fields[0], fields[1], int(fields[2]), float(fields[3])))
    return pieces


def print_key_table(title, rows):
    """rows: (style, truth, main, second)."""
    print(title)
    print('%-24s %6s %11s %11s %13s %13s' % ('style', 'pieces', 'main exact', 'main score', 'second exact',
                                            'second score'))
    styles = []
    for style, *_ in rows:
        if style not in styles:
            styles.append(style)
    for style in styles + ['all']:
        sel = [r for r in rows if style == 'all' or r[0] == style]
        n = len(sel)
        if n == 0:
            continue
        exact = sum(1 for r in sel if r[2] == r[1]) / n
        score = sum(key_score(r[2], r[1]) for r in sel) / n
        exact2 = sum(1 for r in sel if r[3] == r[1]) / n
        score2 = sum(key_score(r[3], r[1]) for r in sel) / n
        print('%-24s %6d %10.1f%% %11.3f %12.1f%% %13.3f' % (style, n, 100 * exact, score, 100 * exact2, score2))
    print()


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    tool, manifest = argv[1], argv[2]
    floors = [False] if '--no-magnitude-floor' in argv[3:] else [False, True]
    pieces = read_manifest(manifest)
    tuning_rows = []
    cpu_total = 0.0
    audio_total = 0.0
    wall_start = time.monotonic()
    for magnitude_floor in floors:
        rows = []
        for path, style, truth, tuning in pieces:
            key, second, found_tuning, seconds, cpu = run_tool(tool, path, magnitude_floor)
            if not magnitude_floor:
                cpu_total += cpu
                audio_total += seconds
                tuning_rows.append((tuning, found_tuning))
            if truth >= 0:
                rows.append((style, truth, key, second))
        floor = 'magnitude floor (|x| < 0.000001 -> 0)' if magnitude_floor else \
            'sample floor of the analysis queue (x < 0.000001 -> 0)'
        print_key_table('Key detection, %s:' % floor, rows)

    print('Tuning (sample floor):')
    print('%-10s %6s %16s %16s' % ('label Hz', 'pieces', 'mean |error| Hz', 'largest Hz'))
    for label in sorted({t for t, _ in tuning_rows}):
        errors = [abs(found - t) for t, found in tuning_rows if t == label]
        print('%-10g %6d %16.2f %16.2f' % (label, len(errors), sum(errors) / len(errors), max(errors)))
    print()
    if audio_total > 0:
        print('orvane-key: %.5f CPU seconds per audio second (decoding included; %.0f s of audio, %.1f s wall)'
              % (cpu_total / audio_total, audio_total, time.monotonic() - wall_start))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
