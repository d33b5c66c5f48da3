#!/usr/bin/python3
"""Side-by-side measurement of the stretch tool against rubberband (R2 and R3).

Not run by CI. Installs what it misses (rubberband-cli, python3-numpy) with
apt-get, renders its own test signals at 44.1 kHz, runs every stretcher on
them as a black box (WAV in, WAV out) and prints, per tempo and pitch shift:

  time x    wall time of the stretcher on the 60 s music-like signal,
            relative to the first "ours" binary (median of --runs runs;
            timings are noisy on a shared machine: compare within one run)
  cpu x     the same for the CPU time (user + system) of the process
  len err   output length minus input length x stretch, frames (largest
            magnitude over all signals)
  ghost     click train (a 2 ms click every 0.5 s): level of the strongest
            echo within 20 ms of each click, more than 1.5 ms from its peak,
            relative to the peak (dB; median and worst over the clicks)
  jitter    RMS residual of a straight-line fit of the click positions, ms
  purity    steady sines at 440, 1000 and 3000 Hz: carrier power against
            everything else above 20 Hz (dB)
  cents     pitch error of the 440 Hz sine against the requested pitch

Usage:
  compare_with_peer.py --ours NAME=PATH [--ours NAME=PATH ...] [--runs 3]
                       [--tempos 0.92,1.08,1.25] [--semitones 0,2]
Several --ours binaries (for instance before and after a change) are measured
in the same run.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

RATE = 44100


def ensure_tools():
    missing = []
    if shutil.which("rubberband") is None:
        missing.append("rubberband-cli")
    try:
        import numpy  # noqa: F401
    except ImportError:
        missing.append("python3-numpy")
    if missing:
        print("installing " + " ".join(missing), file=sys.stderr)
        subprocess.run(["apt-get", "install", "-y"] + missing, check=True,
                       stdout=subprocess.DEVNULL)
        if "python3-numpy" in missing:
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)


ensure_tools()
import numpy as np  # noqa: E402


# ---- WAV files (16-bit PCM in, 16-bit or float out)

def write_wav(path, data):
    data = np.atleast_2d(data)
    pcm = np.clip(np.round(data.T * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(data.shape[0])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with open(path, "rb") as f:
        raw = f.read()
    assert raw[:4] == b"RIFF" and raw[8:12] == b"WAVE", path
    pos = 12
    fmt = None
    while pos + 8 <= len(raw):
        cid = raw[pos:pos + 4]
        size = int.from_bytes(raw[pos + 4:pos + 8], "little")
        body = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag = int.from_bytes(body[0:2], "little")
            channels = int.from_bytes(body[2:4], "little")
            bits = int.from_bytes(body[14:16], "little")
            if tag == 0xFFFE:
                tag = int.from_bytes(body[24:26], "little")
            fmt = (tag, channels, bits)
        elif cid == b"data":
            tag, channels, bits = fmt
            if tag == 3:
                x = np.frombuffer(body, dtype="<f4" if bits == 32 else "<f8").astype(np.float64)
            elif bits == 16:
                x = np.frombuffer(body[:len(body) // 2 * 2], dtype="<i2") / 32768.0
            elif bits == 24:
                b = np.frombuffer(body[:len(body) // 3 * 3], dtype=np.uint8).reshape(-1, 3)
                v = b[:, 0].astype(np.int32) | (b[:, 1].astype(np.int32) << 8) | (b[:, 2].astype(np.int32) << 16)
                x = np.where(v >= 1 << 23, v - (1 << 24), v) / float(1 << 23)
            else:
                x = np.frombuffer(body[:len(body) // 4 * 4], dtype="<i4") / 2147483648.0
            n = len(x) // channels
            return x[:n * channels].reshape(n, channels).T
        pos += 8 + size + (size & 1)
    raise RuntimeError("no data in " + path)


# ---- test signals

CLICK_PERIOD = RATE // 2
CLICK_LEN = int(0.002 * RATE)


def click_train(seconds=12.0):
    n = int(seconds * RATE)
    x = np.zeros(n)
    rng = np.random.default_rng(3)
    t = np.arange(CLICK_LEN)
    # a sharp onset and a fast decay, so that a copy 1 ms on stands out
    click = 0.8 * rng.uniform(-1, 1, CLICK_LEN) * np.exp(-t / (0.0003 * RATE))
    click[0] = 0.8
    for start in range(CLICK_PERIOD // 2, n - CLICK_LEN, CLICK_PERIOD):
        x[start:start + CLICK_LEN] += click
    return x


def sine(freq, seconds=8.0):
    t = np.arange(int(seconds * RATE)) / RATE
    return 0.5 * np.sin(2 * np.pi * freq * t)


def music(seconds=60.0):
    """Plucked strings (chords and a melody), a bass line, a kick and a hat,
    stereo."""
    n = int(seconds * RATE)
    left = np.zeros(n)
    right = np.zeros(n)
    rng = np.random.default_rng(11)

    def pluck(freq, dur, amp):
        period = max(2, int(round(RATE / freq)))
        m = int(dur * RATE)
        buf = rng.uniform(-1, 1, period)
        out = np.empty(m)
        for i in range(m):  # Karplus-Strong
            out[i] = buf[i % period]
            buf[i % period] = 0.996 * 0.5 * (buf[i % period] + buf[(i + 1) % period])
        return amp * out

    def add(sig, at, pan):
        a = int(at * RATE)
        e = min(n, a + len(sig))
        left[a:e] += (1 - pan) * sig[:e - a]
        right[a:e] += pan * sig[:e - a]

    beat = 0.5
    chords = [(220.0, 277.2, 329.6), (196.0, 246.9, 293.7), (174.6, 220.0, 261.6), (196.0, 246.9, 329.6)]
    melody = [659.3, 587.3, 523.3, 587.3, 659.3, 659.3, 659.3, 587.3]
    cache = {}
    for b in range(int(seconds / beat)):
        t0 = b * beat
        chord = chords[(b // 4) % len(chords)]
        if b % 2 == 0:
            for k, f in enumerate(chord):
                key = ("c", f)
                if key not in cache:
                    cache[key] = pluck(f, 1.0, 0.12)
                add(cache[key], t0 + 0.01 * k, 0.3 + 0.2 * k)
        f = melody[b % len(melody)]
        key = ("m", f)
        if key not in cache:
            cache[key] = pluck(f, 0.45, 0.10)
        add(cache[key], t0 + beat / 2, 0.65)
        bass = chord[0] / 2
        tb = np.arange(int(0.45 * RATE)) / RATE
        add(0.25 * np.sin(2 * np.pi * bass * tb) * np.exp(-tb * 4), t0, 0.5)
        tk = np.arange(int(0.15 * RATE)) / RATE
        kick = 0.5 * np.sin(2 * np.pi * (50 + 100 * np.exp(-tk * 30)) * tk) * np.exp(-tk * 25)
        add(kick, t0, 0.5)
        th = np.arange(int(0.04 * RATE))
        add(0.15 * rng.uniform(-1, 1, len(th)) * np.exp(-th / (0.008 * RATE)), t0 + beat / 2, 0.6)
    peak = max(np.abs(left).max(), np.abs(right).max())
    return np.vstack([left, right]) * (0.8 / peak)


# ---- running the stretchers

def run_timed(cmd):
    """Wall time and CPU time (user + system) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def commands(engine, path, tempo, semis, src, dst):
    if engine == "R2":
        return ["rubberband", "-2", "-q", "-T", repr(tempo), "-p", str(semis), src, dst]
    if engine == "R3":
        return ["rubberband", "-3", "-q", "-T", repr(tempo), "-p", str(semis), src, dst]
    return [path, "--tempo", repr(tempo), "--semitones", str(semis), src, dst]


# ---- measurements

def analytic_envelope(x, smooth):
    n = len(x)
    spectrum = np.fft.fft(x)
    h = np.zeros(n)
    h[0] = 1
    h[1:(n + 1) // 2] = 2
    if n % 2 == 0:
        h[n // 2] = 1
    env = np.abs(np.fft.ifft(spectrum * h))
    return np.convolve(env, np.ones(smooth) / smooth, mode="same")


def click_metrics(y, stretch):
    env = analytic_envelope(y, max(1, int(0.00025 * RATE)))
    half = int(0.020 * RATE)
    near = int(0.0015 * RATE)
    ghosts = []
    positions = []
    index = []
    k = 0
    while True:
        expected = int((CLICK_PERIOD // 2 + k * CLICK_PERIOD) * stretch)
        if expected + 2 * half >= len(env):
            break
        a = max(0, expected - 2 * half)
        seg = env[a:expected + 2 * half]
        p = a + int(np.argmax(seg))
        lo, hi = max(0, p - half), min(len(env), p + half)
        around = env[lo:hi].copy()
        around[max(0, p - near - lo):p + near - lo + 1] = 0
        if k > 0:  # the first click meets the start-up of some stretchers
            ghosts.append(20 * np.log10(max(around.max(), 1e-12) / env[p]))
            positions.append(p)
            index.append(k)
        k += 1
    fit = np.polyfit(index, positions, 1)
    resid = np.array(positions) - np.polyval(fit, index)
    jitter_ms = float(np.sqrt(np.mean(resid ** 2)) / RATE * 1000)
    return float(np.median(ghosts)), float(np.max(ghosts)), jitter_ms


def blackman_harris(n):
    t = 2 * np.pi * np.arange(n) / (n - 1)
    return 0.35875 - 0.48829 * np.cos(t) + 0.14128 * np.cos(2 * t) - 0.01168 * np.cos(3 * t)


def sine_metrics(y, freq):
    n = 1 << 16
    mid = len(y) // 2
    seg = y[mid - n // 2:mid + n // 2]
    w = blackman_harris(n)
    p = np.abs(np.fft.rfft(seg * w)) ** 2
    binhz = RATE / n
    k = int(round(freq / binhz))
    k = k - 8 + int(np.argmax(p[k - 8:k + 9]))
    carrier = p[k - 6:k + 7].sum()
    rest = p[int(20 / binhz):].sum() - carrier
    purity = 10 * np.log10(carrier / max(rest, 1e-30))
    # frequency: parabola through the log power of the three top bins
    a = np.log(p[k - 1]); b = np.log(p[k]); c = np.log(p[k + 1])
    measured = (k + 0.5 * (a - c) / (a - 2 * b + c)) * binhz
    return float(purity), measured


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ours", action="append", required=True, help="NAME=PATH of an orvane-stretch binary")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--tempos", default="0.92,1.08,1.25")
    ap.add_argument("--semitones", default="0,2")
    ap.add_argument("--keep", help="keep the rendered files in this folder")
    args = ap.parse_args()
    ours = [tuple(o.split("=", 1)) for o in args.ours]
    engines = [(name, path) for name, path in ours] + [("R2", None), ("R3", None)]
    tempos = [float(t) for t in args.tempos.split(",")]
    semis_list = [float(s) for s in args.semitones.split(",")]

    work = args.keep or tempfile.mkdtemp(prefix="stretch-compare-")
    os.makedirs(work, exist_ok=True)
    signals = {"click": click_train(), "music": music()}
    for f in (440, 1000, 3000):
        signals["sine%d" % f] = sine(f)
    for name, x in signals.items():
        write_wav(os.path.join(work, name + ".wav"), x)
    lengths = {name: np.atleast_2d(x).shape[1] for name, x in signals.items()}

    print("%-6s %-3s %-6s %7s %6s %7s %6s %6s %6s %6s %6s %6s %7s" %
          ("tempo", "st", "engine", "time x", "cpu x", "len err", "ghost", "worst", "jit ms",
           "p440", "p1000", "p3000", "cents"))
    for tempo in tempos:
        for semis in semis_list:
            pitch = 2 ** (semis / 12)
            stretch = 1 / tempo
            rows = []
            for name, path in engines:
                walls = []
                cpus = []
                for _ in range(args.runs):
                    dst = os.path.join(work, "out-%s-music.wav" % name)
                    wall, cpu = run_timed(commands(name, path, tempo, semis, os.path.join(work, "music.wav"), dst))
                    walls.append(wall)
                    cpus.append(cpu)
                lerr = 0
                outs = {}
                for sig in signals:
                    dst = os.path.join(work, "out-%s-%g-%g-%s.wav" % (name, tempo, semis, sig))
                    if sig != "music":
                        run_timed(commands(name, path, tempo, semis, os.path.join(work, sig + ".wav"), dst))
                    else:
                        shutil.copy(os.path.join(work, "out-%s-music.wav" % name), dst)
                    y = read_wav(dst)
                    err = y.shape[1] - lengths[sig] * stretch
                    lerr = err if abs(err) > abs(lerr) else lerr
                    outs[sig] = y[0]
                med, worst, jit = click_metrics(outs["click"], stretch)
                pur = []
                cents = 0.0
                for f in (440, 1000, 3000):
                    pu, meas = sine_metrics(outs["sine%d" % f], f * pitch)
                    pur.append(pu)
                    if f == 440:
                        cents = 1200 * np.log2(meas / (f * pitch))
                rows.append((name, statistics.median(walls), statistics.median(cpus), lerr, med, worst, jit, pur,
                             cents))
            base_wall, base_cpu = rows[0][1], rows[0][2]
            for name, wall, cpu, lerr, med, worst, jit, pur, cents in rows:
                print("%-6g %-3g %-6s %7.2f %6.2f %7.1f %6.1f %6.1f %6.2f %6.1f %6.1f %6.1f %7.2f" %
                      (tempo, semis, name, wall / base_wall, cpu / base_cpu, lerr, med, worst, jit, pur[0], pur[1],
                       pur[2], cents))
            sys.stdout.flush()
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
