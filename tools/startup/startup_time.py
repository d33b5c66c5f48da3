#!/usr/bin/env python3
"""Times the start of `orvane` until its main window is painted (the first
frame with the skin drawn: the window of the program's title that is not the
splash picture, viewable, and showing many colours rather than a plain
fill), with an empty library and with a generated one, each start after a
clean shut-down.

    python3 tools/startup/startup_time.py build/release/bin/orvane [--tracks 100000] [--runs 5]

Runs its own X server (Xvfb) and home folder. The library is generated like
the benchmarks' one (bench/library/library_database_generator.h) into the
ORVANE.db that a first start created; a second start takes in the changed
file (its check runs); then every timed start follows a clean shut-down
(SIGTERM, which ends the program the way closing its window does, without
the quit question)."""
import argparse
import ctypes
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

TITLE = "ORVANE 40"


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    """Xlib's XWindowAttributes."""
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
IS_VIEWABLE = 2
ANY_PROPERTY_TYPE = 0
WM_NAME = 39  # the predefined atom
PAINTED_COLOURS = 16  # distinct colours on a sample grid that tell the skin from a plain fill
SAMPLE_GRID = (64, 36)


class Screen:
    """A connection to the X server for finding windows and reading their
    pixels. Every look is a few requests on this connection, no program is
    started for it, so that a poll every few milliseconds stays cheap and the
    moment the window is painted is seen soon after it happens."""

    def __init__(self, display):
        x = self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        # A window that goes away between the look and the read is an error
        # to ignore, not the end of this process.
        self.handler = X_ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self.handler)
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the X display {display}")
        self.root = x.XDefaultRootWindow(self.display)
        self.net_wm_name = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.window_type = x.XInternAtom(self.display, b"_NET_WM_WINDOW_TYPE", 0)
        self.splash_type = x.XInternAtom(self.display, b"_NET_WM_WINDOW_TYPE_SPLASH", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def top_level_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        try:
            return [children[i] for i in range(count.value)]
        finally:
            if children:
                self.x.XFree(children)

    def property(self, wid, atom):
        """The property's bytes (8-bit data) or its items (32-bit data), or
        None."""
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, wid, atom, 0, 1024, 0, ANY_PROPERTY_TYPE, ctypes.byref(kind),
                                     ctypes.byref(form), ctypes.byref(items), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if form.value == 8:
                return ctypes.string_at(data.value, items.value)
            if form.value == 32:  # Xlib hands 32-bit items as longs
                return list(ctypes.cast(data.value, ctypes.POINTER(ctypes.c_ulong))[:items.value])
            return None
        finally:
            self.x.XFree(data)

    def title(self, wid):
        return self.property(wid, self.net_wm_name) or self.property(wid, WM_NAME) or b""

    def is_splash(self, wid):
        return self.splash_type in (self.property(wid, self.window_type) or [])

    def viewable_size(self, wid):
        """The window's width and height when it is viewable, else None."""
        attributes = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, wid, ctypes.byref(attributes)):
            return None
        if attributes.map_state != IS_VIEWABLE:
            return None
        return attributes.width, attributes.height

    def colours(self, wid, width, height):
        """The number of distinct colours on a grid of the window's pixels (0
        when they cannot be read). Only the grid's rows are read."""
        seen = set()
        columns, rows = SAMPLE_GRID
        for r in range(rows):
            y = (2 * r + 1) * height // (2 * rows)
            image = self.x.XGetImage(self.display, wid, 0, y, width, 1, ALL_PLANES, Z_PIXMAP)
            if not image:
                return 0
            try:
                img = image.contents
                if img.bits_per_pixel != 32:
                    raise RuntimeError(f"{img.bits_per_pixel} bits per pixel: a 24-bit screen is needed")
                data = img.data
                for c in range(columns):
                    at = (2 * c + 1) * width // (2 * columns) * 4
                    seen.add((data[at], data[at + 1], data[at + 2]))
            finally:
                self.x.XFree(image.contents.data)
                self.x.XFree(image)
        return len(seen)


def main_window(screen):
    """The id, width and height of the viewable top-level window called
    TITLE that is not the splash picture, or None."""
    for wid in screen.top_level_windows():
        if screen.title(wid) != TITLE.encode():
            continue
        size = screen.viewable_size(wid)
        if size is not None and not screen.is_splash(wid):
            return wid, size[0], size[1]
    return None


def painted_window(display, screen):
    """The id of the main window once its first frame with the skin is
    drawn, or None. `display` is the name of the display `screen` is
    connected to."""
    found = main_window(screen)
    if found is None:
        return None
    wid, width, height = found
    if width <= 0 or height <= 0 or screen.colours(wid, width, height) < PAINTED_COLOURS:
        return None
    return wid


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def start_and_close(binary, env, display, screen):
    """Seconds from the start until the main window is painted and the
    resident memory then (MiB); the program is then ended with SIGTERM and
    waited for."""
    began = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wid = None
    while wid is None:
        if proc.poll() is not None:
            raise RuntimeError(f"orvane ended with {proc.returncode} before its window was painted")
        wid = painted_window(display, screen)
        if wid is None:
            time.sleep(0.02)
    shown = time.monotonic() - began
    time.sleep(1.0)
    resident = resident_mib(proc.pid)
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=120)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise
    return shown, resident


def seconds(runs):
    return ", ".join(f"{t:.2f} s ({m:.0f} MiB)" for t, m in runs)


def fill_library(path, tracks, seed=40):
    artists = ["Beyoncé", "Sigur Rós", "Ólafur Arnalds", "Мумий Тролль", "坂本龍一", "Daft Punk", "Röyksopp",
               "Carl Cox", "Nina Kraviz", "Amélie Lens", "Solomun", "The Chemical Brothers"]
    words = ["Night", "Drive", "Über", "Echo", "Sol", "Groove", "Señal", "Pulse", "Rain", "Ø", "Dance", "Light"]
    genres = ["House", "Techno", "Trance", "Drum & Bass", "Disco", "Ambient"]
    rnd = random.Random(seed)
    db = sqlite3.connect(path)
    rows, beats, cues = [], [], []
    for i in range(tracks):
        artist = rnd.choice(artists)
        album = f"{rnd.choice(words)} {rnd.choice(words)}"
        title = f"{rnd.choice(words)} {rnd.choice(words)} ({rnd.choice(words)} Mix)"
        folder = f"/home/dj/Music/{artist}/{album}"
        name = f"{i % 20 + 1:02d} {title} {i}.mp3"
        p = f"{folder}/{name}"
        bpm = 80.0 + rnd.randrange(950) / 10.0
        length = 120.0 + rnd.random() * 480.0
        rows.append((album, artist, artist, title, bpm, -14.0 + rnd.random() * 8.0, i % 20 + 1, folder, name, p,
                     rnd.randrange(24), rnd.choice(genres), int(length * 40000), length, 1990 + rnd.randrange(35),
                     rnd.randrange(30)))
        beats.append((p, rnd.random() * 60.0 / bpm))
        for c in range(1, (1 + rnd.randrange(8)) + 1 if i % 4 == 0 else 1):
            cues.append((p, f"Cue {c}", c, rnd.random() * length))
    db.executemany(
        "INSERT INTO tracks (album, albumartist, artist, bitrate, comment, composer, coverimage, title, bpm, "
        "max_val_gain, tracknumber, drive, filepath, filename, absolutepath, filetype, key, genre, filesize, length, "
        "rating, filedate, year, playcount, first_played, last_played, first_seen, tags_read) "
        "VALUES (?, ?, ?, 320, '', '', '', ?, ?, ?, ?, '/home/dj/', ?, ?, ?, 'mp3', ?, ?, ?, ?, 0, "
        "'2024-03-01T10:00:00', ?, ?, '', '', '2024-03-01T10:00:00', 1)", rows)
    db.executemany("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) VALUES (?, ?, 4, 0.0)", beats)
    db.executemany("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES (?, ?, ?, ?)", cues)
    db.commit()
    db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--tracks", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory(prefix="orvane-startup-") as home:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        display = ":" + xvfb.stdout.readline().decode().strip()
        screen = Screen(display)
        try:
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
                       XDG_CACHE_HOME=f"{home}/.cache", DISPLAY=display, QT_QPA_PLATFORM="xcb")
            env.pop("WAYLAND_DISPLAY", None)
            first = start_and_close(binary, env, display, screen)
            empty = [start_and_close(binary, env, display, screen) for _ in range(args.runs)]
            print(f"empty library: first start {seconds([first])}; starts {seconds(empty)}")
            if args.tracks > 0:
                database = f"{home}/Documents/ORVANE 40/ORVANE.db"
                fill_library(database, args.tracks)
                size = os.path.getsize(database) / 1e6
                checked = start_and_close(binary, env, display, screen)
                full = [start_and_close(binary, env, display, screen) for _ in range(args.runs)]
                print(f"{args.tracks} tracks ({size:.0f} MB): start with the check {seconds([checked])}; "
                      f"starts after a clean close {seconds(full)}")
        finally:
            screen.close()
            xvfb.terminate()
            xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
