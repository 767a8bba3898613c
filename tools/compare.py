#!/usr/bin/python3
"""Blokfal beside its peers (xwelltris, vitetris in an xterm), measured the same way.

Each program runs on a fresh Xvfb of 1366 x 768 without a window manager; the rounds are
interleaved (program after program, ROUNDS times) and the table gives medians:

  start    spawn to the first non-black pixel on the screen
  idle     CPU of the program's processes (and, after "+", of the X server) over
           SECONDS in its first screen, untouched
  falling  the same in a game, the piece falling on its own
  tapping  the same while Left and Right are tapped by turns, 16 taps a second
  peak     the most resident memory of the program's processes (VmHWM, summed)
  exit     a WM_DELETE_WINDOW to the window, in a game, to the end of the process

With --records N, each round also starts Blokfal on an SD folder holding a records file
of N records and gives its start to first content below the table. --scale N starts
Blokfal at that window scale (default 1) and --screen WxH sets the Xvfb's size, so that
other set-ups (a larger screen, a scaled window) can be measured the same way.

usage: tools/compare.py BLOKFAL [--rounds N] [--seconds S] [--shots DIR] [--records N]
                        [--scale N] [--screen WxH]
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WIDTH, HEIGHT = 1366, 768

# -- the X server and what is on it ---------------------------------------------------


class XEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage = None  # a macro; the data is freed with XFree below
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


class Xvfb:
    def __init__(self):
        self.display = None
        for n in range(200, 400):
            if not os.path.exists("/tmp/.X11-unix/X%d" % n) and \
                    not os.path.exists("/tmp/.X%d-lock" % n):
                self.display = ":%d" % n
                break
        self.proc = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten",
             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.dpy = None
        for _ in range(500):
            self.dpy = x11.XOpenDisplay(self.display.encode())
            if self.dpy:
                break
            time.sleep(0.01)
        if not self.dpy:
            raise RuntimeError("Xvfb did not start on " + self.display)
        x11.XSetErrorHandler(ERROR_HANDLER)
        self.root = x11.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            x11.XCloseDisplay(self.dpy)
        self.proc.terminate()
        self.proc.wait()

    def screen(self):
        """The whole screen's bytes (B, G, R, pad per pixel)."""
        img = x11.XGetImage(self.dpy, self.root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2)
        if not img:
            return b""
        data = ctypes.string_at(img.contents.data, img.contents.bytes_per_line * HEIGHT)
        x11.XFree(img.contents.data)
        x11.XFree(img)
        return data

    def shows_something(self):
        data = self.screen()
        return data.count(0) != len(data)

    def windows(self):
        """Mapped top-level windows larger than a few pixels: (id, x, y, w, h)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not x11.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            a = XWindowAttributes()
            if x11.XGetWindowAttributes(self.dpy, children[i], ctypes.byref(a)) and \
                    a.map_state == 2 and a.width > 16 and a.height > 16:
                found.append((children[i], a.x, a.y, a.width, a.height))
        if children:
            x11.XFree(children)
        return found

    def close_window(self, window):
        ev = XEvent()
        ev.type = 33  # ClientMessage
        ev.window = window
        ev.message_type = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        ev.format = 32
        ev.data[0] = x11.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        ev.data[1] = 0  # CurrentTime
        x11.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        x11.XFlush(self.dpy)

    def save_png(self, path):
        data = self.screen()
        rows = bytearray()
        for y in range(HEIGHT):
            row = data[y * WIDTH * 4:(y + 1) * WIDTH * 4]
            rgb = bytearray(WIDTH * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows += b"\0" + rgb

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + \
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT,
                                                                        8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# -- processes --------------------------------------------------------------------------

def tree(pid):
    """The process and all its descendants."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                parents[int(entry)] = int(fields[1])
            except OSError:
                pass
    found, frontier = [pid], [pid]
    while frontier:
        frontier = [p for p, pp in parents.items() if pp in frontier]
        found += frontier
    return found


def cpu_seconds(pids):
    """CPU time run by every thread of the processes (the scheduler's nanoseconds, finer
    than the clock ticks of /proc/PID/stat)."""
    total = 0
    for pid in pids:
        try:
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def peak_kb(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/status" % pid) as f:
                m = re.search(r"VmHWM:\s+(\d+)", f.read())
            total += int(m.group(1)) if m else 0
        except OSError:
            pass
    return total


def xdotool(x, *args):
    subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=x.display),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# -- the programs -----------------------------------------------------------------------

def blokfal_buttons(binary, sd):
    """Where the Play and Endless buttons are on the bottom screen, from headless draw logs
    of the main menu and of the mode screen (so the harness follows the layouts)."""
    def button(log, caption):
        text = re.search(r'^text bottom (\S+) (\S+) .*"%s"$' % re.escape(caption), log, re.M)
        tx, ty = float(text.group(1)), float(text.group(2))
        best = None
        for m in re.finditer(r"^rect bottom (\S+) (\S+) (\S+) (\S+) 0 ", log, re.M):
            x, y, w, h = map(float, m.groups())
            if x <= tx + 2 <= x + w and y <= ty + 2 <= y + h and (best is None or w * h < best[2] * best[3]):
                best = (x, y, w, h)
        return int(best[0] + best[2] / 2), int(best[1] + best[3] / 2)

    with tempfile.TemporaryDirectory() as tmp:
        menu, mode = os.path.join(tmp, "menu"), os.path.join(tmp, "mode")
        subprocess.run([binary, "--headless", "--sdmc", sd, "--frames", "3", "--draw-log",
                        "2:" + menu], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        play = button(open(menu).read(), "Play")
        script = os.path.join(tmp, "script")
        with open(script, "w") as f:
            f.write("1 touch %d %d\n3\n" % play)
        subprocess.run([binary, "--headless", "--sdmc", sd, "--input", script, "--frames", "6",
                        "--draw-log", "5:" + mode], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return play, button(open(mode).read(), "Endless")


def write_records(path, n):
    """A records file of n sprints (MessagePack, as the game writes it), in its order."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\xdd" + struct.pack(">I", n))
        for i in range(n):
            f.write(b"\x83\xa4time\xcb" + struct.pack(">d", 20.0 + i / 1000.0) +
                    b"\xa4date\xd3" + struct.pack(">q", 1700000000 + i) +
                    b"\xa3pps\xcb" + struct.pack(">d", 2.0))


def start_only(command, x):
    """Spawn to the first non-black pixel, in ms; the program is then killed."""
    env = dict(os.environ, DISPLAY=x.display, SDL_AUDIODRIVER="dummy")
    t0 = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    while not x.shows_something() and proc.poll() is None and time.monotonic() - t0 < 20:
        time.sleep(0.002)
    elapsed = (time.monotonic() - t0) * 1000
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()
    return elapsed


class Program:
    def __init__(self, name, command, start_game, keys=("Left", "Right")):
        self.name, self.command, self.start_game, self.keys = name, command, start_game, keys


def click_canvas(x, window, point):
    """A click on a point of Blokfal's bottom screen (the canvas at scale 1, centred)."""
    wid, wx, wy, ww, wh = window
    scale = min(ww // 400, wh // 480) or 1
    ox, oy = wx + (ww - 400 * scale) // 2, wy + (wh - 480 * scale) // 2
    px, py = ox + (40 + point[0]) * scale, oy + (240 + point[1]) * scale
    xdotool(x, "mousemove", str(px), str(py))
    time.sleep(0.05)
    xdotool(x, "click", "1")
    time.sleep(0.4)


def measure(program, x, seconds, shots, round_number):
    result = {}
    out = open(os.devnull, "w")
    env = dict(os.environ, DISPLAY=x.display, SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    proc = subprocess.Popen(program.command, env=env, stdout=out, stderr=out,
                            start_new_session=True)
    while not x.shows_something():
        if proc.poll() is not None or time.monotonic() - start > 20:
            raise RuntimeError(program.name + " showed nothing")
        time.sleep(0.002)
    result["start"] = (time.monotonic() - start) * 1000
    time.sleep(1.5)  # past the start-up's own work
    windows = x.windows()
    if not windows:
        raise RuntimeError(program.name + " has no window")
    window = windows[0]
    # The pointer rests over the window, so the keys go to it.
    xdotool(x, "mousemove", str(window[1] + window[3] // 2), str(window[2] + 8))

    def span(name, during=None):
        pids = tree(proc.pid)
        cpu0, x0, t0 = cpu_seconds(pids), cpu_seconds([x.proc.pid]), time.monotonic()
        if during:
            during()
        else:
            time.sleep(seconds)
        pids = tree(proc.pid)
        elapsed = time.monotonic() - t0
        result[name] = (100 * (cpu_seconds(pids) - cpu0) / elapsed,
                        100 * (cpu_seconds([x.proc.pid]) - x0) / elapsed)

    span("idle")
    if shots:
        x.save_png(os.path.join(shots, "%s-%d-idle.png" % (program.name, round_number)))
    program.start_game(x, window)
    time.sleep(1)
    span("falling")

    def tap():
        # 16 taps a second: a key press and release every 62.5 ms, Left and Right by turns.
        keys = [program.keys[i % 2] for i in range(int(seconds * 16))]
        xdotool(x, "key", "--delay", "62", *keys)
    span("tapping", tap)
    if shots:
        x.save_png(os.path.join(shots, "%s-%d-game.png" % (program.name, round_number)))
    result["peak"] = peak_kb(tree(proc.pid)) / 1024
    windows = x.windows()
    t0 = time.monotonic()
    for w in windows:
        x.close_window(w[0])
    try:
        proc.wait(timeout=5)
        result["exit"] = (time.monotonic() - t0) * 1000
    except subprocess.TimeoutExpired:
        result["exit"] = float("nan")  # ignored the close
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    return result


def main():
    global WIDTH, HEIGHT
    parser = argparse.ArgumentParser()
    parser.add_argument("blokfal")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--shots", help="folder for a picture of each program's screens")
    parser.add_argument("--records", type=int, default=0)
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--screen", default="%dx%d" % (WIDTH, HEIGHT))
    args = parser.parse_args()
    WIDTH, HEIGHT = (int(v) for v in args.screen.split("x"))
    many = tempfile.mkdtemp(prefix="blokfal-compare-records-")
    if args.records:
        write_records(os.path.join(many, "3ds/blokfal/games.mp"), args.records)
    with_records = []
    sd = tempfile.mkdtemp(prefix="blokfal-compare-")
    play, endless = blokfal_buttons(args.blokfal, sd)

    def blokfal_game(x, window):
        click_canvas(x, window, play)
        click_canvas(x, window, endless)

    def key_game(*keys):
        def start(x, window):
            for k in keys:
                xdotool(x, "key", k)
                time.sleep(0.5)
        return start

    programs = [
        Program("Blokfal", [args.blokfal, "--sdmc", sd, "--scale", str(args.scale)],
                blokfal_game),
        # xwelltris: Return leaves the intro, opens the name prompt and starts the game.
        # Its pieces move with the cursor keys too.
        Program("xwelltris", ["/usr/games/xwelltris"], key_game("Return", "Return", "Return")),
        Program("vitetris (in xterm)", ["xterm", "-geometry", "80x25", "-e", "/usr/games/vitetris"],
                key_game("Return", "Return")),
    ]
    results = {p.name: [] for p in programs}
    for r in range(args.rounds):
        for p in programs:
            x = Xvfb()
            try:
                results[p.name].append(measure(p, x, args.seconds, args.shots, r))
            except RuntimeError as e:
                print("round %d: %s" % (r + 1, e), file=sys.stderr)
            finally:
                x.close()
        if args.records:
            x = Xvfb()
            try:
                with_records.append(
                    start_only([args.blokfal, "--sdmc", many, "--scale", str(args.scale)], x))
            finally:
                x.close()
    shutil.rmtree(sd, ignore_errors=True)
    shutil.rmtree(many, ignore_errors=True)

    def med(name, key, part=None):
        values = [v[key] if part is None else v[key][part] for v in results[name] if key in v]
        return statistics.median(values) if values else float("nan")

    rows = [("CPU, first screen idle (%)", "idle"), ("CPU, a game, the piece falling (%)",
                                                     "falling"),
            ("CPU, a game, 16 taps a second (%)", "tapping")]
    names = [p.name for p in programs]
    print("| state | " + " | ".join(names) + " | Blokfal / best peer |")
    print("|---" * (len(names) + 2) + "|")
    for label, key in rows:
        cells = ["%.2f (+%.2f X)" % (med(n, key, 0), med(n, key, 1)) for n in names]
        own = med(names[0], key, 0) + med(names[0], key, 1)
        best = min(med(n, key, 0) + med(n, key, 1) for n in names[1:])
        print("| %s | %s | %s |" % (label, " | ".join(cells),
                                    "%.2f with X" % (own / best) if best > 0 else "—"))
    for label, key, unit in [("peak resident memory", "peak", "MB"),
                             ("start to first content", "start", "ms"),
                             ("exit after a window close, in a game", "exit", "ms")]:
        cells = ["%.1f %s" % (med(n, key), unit) for n in names]
        best = min(med(n, key) for n in names[1:])
        print("| %s | %s | %s |" % (label, " | ".join(cells),
                                    "%.2f" % (med(names[0], key) / best) if best > 0 else "—"))
    print("\n%d rounds, %.0f s a state, medians; one fresh Xvfb %dx%d per program and round;"
          " Blokfal at scale %d." % (args.rounds, args.seconds, WIDTH, HEIGHT, args.scale))
    if with_records:
        print("Blokfal, start to first content with %d records: %.1f ms (median)"
              % (args.records, statistics.median(with_records)))


if __name__ == "__main__":
    main()
