#!/usr/bin/env python3
"""The speed goals measured in the built program as a user meets them.

Makes a workplace file of 300 employees kept for 10 years (bench/by_hand/
make_workplace, the daily screens' bench's fill), starts the built divez on
it in an X window (Xvfb and openbox started here unless --display names a
running server), drives it with xdotool as a user does and reads what the
program's timing switch (DIVEZ_TIMING) wrote to its log: for each key the
time to the end of the first paint that follows, that time without the
moments the window's thread waited (a button's press shown before its
click), the work before the paint began, and the thread's CPU. Beside each
figure stands its yardstick: the frame budget, the month's rows read by
SQLite's C API (bench/by_hand/read_rows), or the bench's minimal Qt program
(bench/minimal_qt_start) started in turn with divez.

  bench/by_hand/run_screens.py [--build build] [--file y10.qrd] [--runs 3]
      [--start-rounds 11] [--display :57] [--cpus 2-7] [--start-only]

--start-only runs the start rounds alone (on the sample, and on --file when
one is given), without the screens' runs and without making a file.

Nothing of the user's is touched: each divez runs with folders of its own
(settings, log, runtime folder for its single-instance socket)."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MONTH_SQL = ("SELECT s.日付, s.出勤時刻, s.退勤時刻, s.氏名ID, s.氏名, s.ID FROM シフト表 s WHERE s.氏名ID <> 0 "
             "AND s.日付 >= ? AND s.日付 <= ? AND s.出勤時刻 IS NOT NULL")
LINE = re.compile(r"\[時間計測\] (.*?): 描画の終わりまで ([\d.]+) ms（CPU ([\d.]+) ms）、最も長い続けての処理 "
                  r"([\d.]+) ms（描画の始まりまで ([\d.]+) ms、CPU ([\d.]+) ms）")
BUILD = re.compile(r"\[時間計測\] 月の組み立て (\d+)/(\d+): CPU ([\d.]+) ms")
START = re.compile(r"\[時間計測\] 起動: 主画面の最初の描画の終わり (\d+) ms")
# A maximised window's first image is most of the 1366 × 768 screen; a
# window manager's frame, a menu or a tooltip is far less.
MIN_DAMAGE_AREA = 400000


def load():
    return os.getloadavg()[0]


class Divez:
    """One divez on a file, with folders of its own and the timing switch."""

    def __init__(self, args, path, env):
        self.home = tempfile.mkdtemp(prefix="divez-by-hand-")
        os.makedirs(self.home + "/run", 0o700)
        self.env = dict(env)
        self.env.update({"DIVEZ_USER_DIR": self.home, "XDG_CONFIG_HOME": self.home + "/config",
                         "XDG_RUNTIME_DIR": self.home + "/run", "DIVEZ_TIMING": "1"})
        self.log = self.home + "/divez.log"
        self.seen = 0
        self.launched = time.time()
        self.process = subprocess.Popen(args.taskset + [args.divez, path], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def lines(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, pattern, timeout=20.0):
        """The first line after the ones seen so far that matches."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.lines()
            for i in range(self.seen, len(lines)):
                m = pattern.search(lines[i])
                if m:
                    self.seen = i + 1
                    return m
            time.sleep(0.02)
        return None

    def settle(self, quiet=0.8, timeout=30.0):
        """Waits until the program has used no CPU for `quiet` seconds."""
        def cpu():
            with open("/proc/%d/stat" % self.process.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])
        deadline = time.time() + timeout
        last, since = cpu(), time.time()
        while time.time() < deadline:
            time.sleep(0.1)
            now = cpu()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                return

    def end(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def key(env, *keys):
    subprocess.run(["xdotool", "key", "--delay", "30"] + list(keys), env=env, check=True)


def typed(env, text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], env=env, check=True)


def qt_name(xdotool_key):
    """The key as the program's log names it (Qt's portable text)."""
    parts = xdotool_key.split("+")
    names = {"ctrl": "Ctrl", "alt": "Alt", "shift": "Shift"}
    last = parts[-1]
    last = last.upper() if len(last) == 1 else last
    return "+".join([names.get(p, p) for p in parts[:-1]] + [last])


def step(d, env, keys, what, results, timeout=20.0):
    d.seen = len(d.lines())
    key(env, *keys)
    # The line of this key (the program logs a key once the next one comes
    # or two seconds have passed).
    label = re.compile(r"\[時間計測\] キー " + re.escape(qt_name(keys[-1])) + r"[ :]")
    m = None
    deadline = time.time() + timeout
    while time.time() < deadline:
        m = d.wait_for(LINE, max(0.1, deadline - time.time()))
        if not m or label.search(m.group(0)):
            break
    if not m:
        print("  %s: no timing line" % what, file=sys.stderr)
        return None
    figures = dict(to_paint=float(m.group(2)), cpu=float(m.group(3)), piece=float(m.group(4)),
                   before_paint=float(m.group(5)), piece_cpu=float(m.group(6)))
    results.setdefault(what, []).append(figures)
    time.sleep(0.4)
    d.settle(quiet=0.4)
    return figures


def month_yardstick(args, path, year, month):
    import calendar
    last = calendar.monthrange(year, month)[1]
    out = subprocess.run(args.taskset + [args.read_rows, path, MONTH_SQL, "%04d-%02d-01" % (year, month),
                                         "%04d-%02d-%02d" % (year, month, last), "15"],
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[0])


def screens_run(args, path, env, results):
    d = Divez(args, path, env)
    try:
        if not d.wait_for(START, 30):
            print("divez did not paint its window", file=sys.stderr)
            return
        d.settle(quiet=1.5, timeout=60)  # the start's page check and backup copy
        today = time.localtime()
        # The month calendar (Ctrl+B), then its month a year back five times
        # (Alt+D puts the focus in the year of its month box).
        step(d, env, ["ctrl+b"], "month calendar open", results)
        key(env, "alt+d")
        time.sleep(0.3)
        for i in range(1, 6):
            # The machine's speed may move within seconds: the yardstick is
            # read just before the step and just after it, and the two taken
            # together.
            before = month_yardstick(args, path, today.tm_year - i, today.tm_mon)
            d.settle(quiet=0.3)
            seen = d.seen
            f = step(d, env, ["Down"], "month calendar, another month", results)
            if f:
                sq = (before + month_yardstick(args, path, today.tm_year - i, today.tm_mon)) / 2
                results.setdefault("month step over its statement by SQLite", []).append(
                    dict(ratio=f["cpu"] / sq, sqlite=sq, work=f["cpu"]))
                # The month's read and cells alone, as the program logs them.
                built = [BUILD.search(line) for line in d.lines()[seen:]]
                built = [m for m in built if m]
                if built:
                    work = float(built[-1].group(3))
                    results.setdefault("month build over its statement by SQLite", []).append(
                        dict(ratio=work / sq, sqlite=sq, work=work))
        key(env, "Escape")
        time.sleep(0.5)
        d.settle(quiet=0.4)
        # The attendance book (Ctrl+I), widened to thirteen months (Alt+T
        # puts the focus in the year of the period's start; Down a year back).
        step(d, env, ["ctrl+i"], "attendance book open", results)
        key(env, "alt+t")
        time.sleep(0.3)
        step(d, env, ["Down"], "attendance book widened to 13 months", results)
        key(env, "Escape")
        time.sleep(0.5)
        d.settle(quiet=0.4)
        # The shift summary (シフト勤務管理 → シフト勤務集計表), then its
        # period typed as the month and 更新 (Alt+S).
        step(d, env, ["alt+s", "m"], "shift summary open", results)
        key(env, "alt+t")
        typed(env, "%04d%02d01" % (today.tm_year, today.tm_mon))
        key(env, "Tab")
        import calendar
        typed(env, "%04d%02d%02d" % (today.tm_year, today.tm_mon,
                                     calendar.monthrange(today.tm_year, today.tm_mon)[1]))
        time.sleep(0.5)
        d.settle(quiet=0.4)
        step(d, env, ["alt+s"], "shift summary widened to the month, 更新", results)
        key(env, "Escape")
        time.sleep(0.5)
        d.settle(quiet=0.4)
        # The work record (給料計算 → 勤務実績表), its period's start a year
        # back and 更新 (Alt+U): the first page.
        step(d, env, ["alt+o", "k"], "work record open", results)
        key(env, "alt+t")
        time.sleep(0.3)
        key(env, "Down")
        time.sleep(0.5)
        d.settle(quiet=0.4)
        step(d, env, ["alt+u"], "work record, a year, first page", results)
        d.settle(quiet=0.6)
        key(env, "Escape")
    finally:
        d.end()


class DamageWatch:
    """bench/first_damage's big rectangles, as the X server drew them."""

    def __init__(self, program, env):
        self.drawn = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen([program, str(MIN_DAMAGE_AREA)], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        if self.process.stdout.readline().strip() != b"ready":
            raise RuntimeError("first_damage could not watch the X server")

        def read():
            for line in self.process.stdout:
                with self.lock:
                    self.drawn.append(float(line.split()[0]) / 1000.0)
        threading.Thread(target=read, daemon=True).start()

    def first_after(self, since, timeout=3.0):
        """The time of the first big rectangle drawn after `since`, or None."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            with self.lock:
                later = [t for t in self.drawn if t > since]
            if later:
                return later[0]
            time.sleep(0.005)
        return None

    def end(self):
        self.process.kill()
        self.process.wait()


def start_rounds(args, path, env, rounds):
    """divez and the minimal Qt program started in turn, each to its first paint.

    With bench/first_damage built, both are timed to the first big rectangle
    the X server drew after their start, as a user sees it, and the
    programs' own words only tell that they painted; otherwise to the
    programs' own words, each said once its whole first paint is done.
    """
    watch = DamageWatch(args.first_damage, env) if os.access(args.first_damage, os.X_OK) else None
    ratios, dz, mq = [], [], []
    try:
        for r in range(rounds + 1):
            t = time.time()
            p = subprocess.Popen(args.taskset + [args.minimal, path] + (["--stay"] if watch else []), env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            m = -1
            for line in p.stdout:
                if b"painted" in line:
                    m = (time.time() - t) * 1000
                    break
            if watch:
                drawn = watch.first_after(t)
                m = (drawn - t) * 1000 if drawn and m > 0 else -1
                p.kill()
            p.wait()
            if watch:
                time.sleep(0.3)  # the window's going drawn over before divez starts
            d = Divez(args, path, env)
            found = d.wait_for(START, 30)
            dv = (int(found.group(1)) / 1000.0 - d.launched) * 1000 if found else -1
            if watch:
                drawn = watch.first_after(d.launched)
                dv = (drawn - d.launched) * 1000 if drawn and dv > 0 else -1
            d.end()
            if watch:
                time.sleep(0.3)  # the windows' going drawn over before the next start
            if r == 0 or m <= 0 or dv <= 0:
                continue  # the first round fills the caches
            ratios.append(dv / m)
            dz.append(dv)
            mq.append(m)
    finally:
        if watch:
            watch.end()
    return dict(divez=statistics.median(dz), minimal=statistics.median(mq), ratio=statistics.median(ratios),
                low=min(ratios), high=max(ratios), damage=watch is not None)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--file", help="a 300 × 10 file made before (made in a temporary folder otherwise)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--start-rounds", type=int, default=11)
    parser.add_argument("--display", help="a running X server with a window manager")
    parser.add_argument("--cpus", help="run the programs on these processors (taskset -c)")
    parser.add_argument("--start-only", action="store_true",
                        help="only the start rounds: the sample's, and --file's when given")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    args.divez = os.path.join(build, "bin", "divez")
    args.minimal = os.path.join(build, "bench", "minimal_qt_start")
    args.read_rows = os.path.join(build, "bench", "read_rows")
    args.first_damage = os.path.join(build, "bench", "first_damage")
    args.taskset = ["taskset", "-c", args.cpus] if args.cpus else []
    for program in (args.divez, args.minimal, args.read_rows, os.path.join(build, "bench", "make_workplace")):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s: build divez minimal_qt_start read_rows make_workplace first" % program)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["DIVEZ_PROGRAM_DIR"] = os.path.join(build, "bin")
    servers = []
    work = tempfile.mkdtemp(prefix="divez-by-hand-files-")
    try:
        if args.display:
            env["DISPLAY"] = args.display
        else:
            display = ":%d" % (90 + os.getpid() % 9)
            servers.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1.0)
            env["DISPLAY"] = display
            servers.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL))
            time.sleep(1.0)
        path = args.file
        if not path and not args.start_only:
            path = os.path.join(work, "y10.qrd")
            print("making the 300 × 10 file …", flush=True)
            subprocess.run([os.path.join(build, "bench", "make_workplace"), path, "300", "10"], env=env, check=True)
        sample = os.path.join(work, "sample.qrd")
        shutil.copy(os.path.join(build, "bin", "sample.qrd"), sample)
        print("load %.2f at %s UTC" % (load(), time.strftime("%H:%M:%S", time.gmtime())), flush=True)
        results = {}
        for run in range(0 if args.start_only else args.runs):
            screens_run(args, path, env, results)
            print("  run %d done, load %.2f" % (run + 1, load()), flush=True)
        starts = {"sample": start_rounds(args, sample, env, args.start_rounds)}
        if path:
            starts["300 × 10"] = start_rounds(args, path, env, max(3, args.start_rounds // 2))
        print("load %.2f at %s UTC" % (load(), time.strftime("%H:%M:%S", time.gmtime())))
        print()
        if args.start_only:
            print("| step (built program, X window) | yardstick | divez over it [range] (ms / ms) | | goal |")
        else:
            print("| step (built program, X window, median of %d runs) | yardstick | to the end of its paint ms "
                  "(CPU) | longest piece of work ms (before its paint; CPU) | goal |" % args.runs)
        print("|---|---|---|---|---|")
        for what, rows in results.items():
            if what.startswith("month step") or what.startswith("month build"):
                continue
            med = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
            print("| %s | budget 50 ms | %.1f (%.1f) | %.1f (%.1f; %.1f) | ≤ 50 ms |"
                  % (what, med["to_paint"], med["cpu"], med["piece"], med["before_paint"], med["piece_cpu"]))
        for key, what in (("month step over its statement by SQLite",
                           "the whole step's CPU to its paint (read, cells, paint)"),
                          ("month build over its statement by SQLite",
                           "its rows read and its cells made (before the paint)")):
            rows = results.get(key, [])
            if rows:
                print("| month calendar, another month: %s over its statement by SQLite | C API, every column | "
                      "%.2f× (%.1f / %.1f) | | ≤ 1.5× |"
                      % (what, statistics.median(r["ratio"] for r in rows), statistics.median(r["work"] for r in rows),
                         statistics.median(r["sqlite"] for r in rows)))
        for name, s in starts.items():
            print("| start to the first paint (%s), %s | minimal_qt_start | %.2f× [%.2f–%.2f] (%.1f / %.1f) | | "
                  "≤ 1.15× |" % ("drawn by the X server" if s["damage"] else "the programs' own word", name,
                                 s["ratio"], s["low"], s["high"], s["divez"], s["minimal"]))
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
