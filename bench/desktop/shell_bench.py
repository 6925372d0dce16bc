#!/usr/bin/env python3
"""The desktop shell against bare WebKitGTK, every figure as a ratio, on a
private Xvfb.

Round trips, three sides interleaved batch by batch in one run:
  real   the shell with the program's gate and dispatcher answering the real
         command start_oauth from a built-in page (shell_bench)
  relay  our bridge and relay scripts in bare WebKit with a trivial reply:
         the floor of our design (bare_webkit_bench relay)
  bare   a plain handler in the page's own world: the floor of WebKit
         (bare_webkit_bench bare; raw bytes as base64 text made in the page)
for texts and raw bytes of 0 B to 10 MB; p50 and p99 of the round trips.

Cold start: the real larkvault against a bare window loading the same start
page, both to the moment the page's health request reaches the loopback web
app (the page's script asks while it loads). Memory: total PSS of the process
tree once both windows have loaded their pages, the real larkvault against a
bare program with two related views on the same pages.

The program must be built with the loopback origin this script serves:
    cmake --preset linux-release -DLARKVAULT_ORIGIN=http://127.0.0.1:8472
    cmake --build --preset linux-release --target larkvault shell_bench bare_webkit_bench
    bench/desktop/shell_bench.py [--build-dir build/linux-release] [--quick]
"""
import argparse
import http.server
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.parse

SIZES = [0, 1 << 10, 100 << 10, 1 << 20, 10 << 20]
SIDES = ["real", "relay", "bare"]


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
                               "-screen", "0", "1280x800x24"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


class WebApp:
    """The loopback web app: answers everything, notes when each path arrived."""

    def __init__(self, port):
        self.arrivals = {}
        self.changed = threading.Condition()
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                with app.changed:
                    app.arrivals.setdefault(path, time.monotonic())
                    app.changed.notify_all()
                body = b"ok" if path == "/api/health" else b"<!doctype html><title>app</title><p>app</p>"
                self.send_response(200)
                self.send_header("Content-Type", "text/plain" if path == "/api/health" else "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def reset(self):
        with self.changed:
            self.arrivals = {}

    def wait_for(self, paths, timeout=60):
        end = time.monotonic() + timeout
        with self.changed:
            while not all(p in self.arrivals for p in paths):
                left = end - time.monotonic()
                if left <= 0:
                    raise SystemExit(f"the page never asked for {paths}")
                self.changed.wait(left)
            return [self.arrivals[p] for p in paths]


class Side:
    """One round-trip program, driven batch by batch over standard input."""

    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.expect("ready")

    def expect(self, word):
        for line in self.proc.stdout:
            if line.startswith(word):
                return line
        raise SystemExit(f"{self.proc.args[0]} ended without '{word}'")

    def batch(self, kind, size, count):
        self.proc.stdin.write(f"run {kind} {size} {count}\n")
        return [float(v) for v in self.expect("samples").split()[1:]]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * q))]


def tree_pss_kib(pid):
    """Total PSS of a process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    total, todo = 0, [pid]
    while todo:
        p = todo.pop()
        todo.extend(children.get(p, []))
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def sandboxed_env(base_env, root):
    """A fresh HOME and XDG_RUNTIME_DIR: no running instance, no saved window state."""
    home = tempfile.mkdtemp(dir=root)
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700)
    return dict(base_env, HOME=home, XDG_RUNTIME_DIR=runtime)


def stop(proc):
    if proc.stdin:
        proc.stdin.close()
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def round_trips(exes, env, quick):
    sides = {"real": Side([exes["shell"]], env), "relay": Side([exes["bare"], "relay"], env),
             "bare": Side([exes["bare"], "bare"], env)}
    # calls per batch and batches per side, by payload size
    plan = {0: (200, 10), 1 << 10: (200, 10), 100 << 10: (40, 8), 1 << 20: (8, 8), 10 << 20: (2, 6)}
    if quick:
        plan = {k: (max(1, c // 4), max(2, b // 2)) for k, (c, b) in plan.items()}
    print("round trip, page -> native -> page, timed natively; interleaved batches")
    print(f"{'payload':>8} {'kind':6} | {'real p50':>9} {'relay p50':>9} {'bare p50':>9} ms |"
          f" {'real/relay p50':>14} {'p99':>6} | {'relay/bare p50':>14} | {'real/bare p50':>13}")
    worst = 0.0
    try:
        for kind in ("string", "bytes"):
            for size in SIZES:
                count, batches = plan[size]
                samples = {name: [] for name in SIDES}
                for name in SIDES:  # warm-up, not counted
                    sides[name].batch(kind, size, count)
                for b in range(batches):
                    order = SIDES[b % 3:] + SIDES[:b % 3]
                    for name in order:
                        samples[name] += sides[name].batch(kind, size, count)
                p50 = {n: percentile(v, 0.5) / 1000 for n, v in samples.items()}
                p99 = {n: percentile(v, 0.99) / 1000 for n, v in samples.items()}
                ratio = p50["real"] / p50["relay"]
                worst = max(worst, ratio)
                label = f"{size >> 20} MB" if size >= 1 << 20 else f"{size >> 10} KB" if size else "0"
                print(f"{label:>8} {kind:6} | {p50['real']:9.3f} {p50['relay']:9.3f} {p50['bare']:9.3f}    |"
                      f" {ratio:13.2f}x {p99['real'] / p99['relay']:5.2f}x |"
                      f" {p50['relay'] / p50['bare']:13.2f}x | {p50['real'] / p50['bare']:12.2f}x", flush=True)
    finally:
        for side in sides.values():
            side.close()
    print(f"worst real/relay p50: {worst:.2f}x   (goal <= 1.10x)")


def cold_start(exes, env, root, web, page, origin, starts):
    times = {"larkvault": [], "bare window": []}
    for _ in range(starts):  # alternate, so both see the same machine
        for name in ("bare window", "larkvault"):
            web.reset()
            argv = [exes["larkvault"]] if name == "larkvault" else [exes["bare"], "start", page, origin + "/"]
            began = time.monotonic()
            proc = subprocess.Popen(argv, env=sandboxed_env(env, root), stdin=subprocess.PIPE,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            (asked,) = web.wait_for(["/api/health"])
            times[name].append(asked - began)
            stop(proc)
    median = {k: sorted(v)[len(v) // 2] * 1000 for k, v in times.items()}
    print(f"cold start to the start page's load, median of {starts}: larkvault {median['larkvault']:.0f} ms,"
          f" bare window {median['bare window']:.0f} ms; ratio {median['larkvault'] / median['bare window']:.2f}x"
          "   (goal <= 1.05x)")


def memory(exes, env, root, web, page, origin, rounds):
    pss = {"larkvault": [], "bare two views": []}
    for _ in range(rounds):
        for name in ("bare two views", "larkvault"):
            web.reset()
            argv = ([exes["larkvault"]] if name == "larkvault"
                    else [exes["bare"], "pss", page, origin + "/", origin + "/app/quick"])
            proc = subprocess.Popen(argv, env=sandboxed_env(env, root), stdin=subprocess.PIPE,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            web.wait_for(["/app", "/app/quick"])
            time.sleep(3.0)  # let both web processes settle
            pss[name].append(tree_pss_kib(proc.pid) / 1024)
            stop(proc)
    median = {k: sorted(v)[len(v) // 2] for k, v in pss.items()}
    print(f"PSS of the process tree, both windows loaded, median of {rounds}: larkvault {median['larkvault']:.0f} MiB,"
          f" bare two related views {median['bare two views']:.0f} MiB;"
          f" ratio {median['larkvault'] / median['bare two views']:.2f}x   (goal <= 1.05x)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build/linux-release")
    parser.add_argument("--origin", default="http://127.0.0.1:8472",
                        help="the loopback origin larkvault was built with")
    parser.add_argument("--starts", type=int, default=7)
    parser.add_argument("--quick", action="store_true", help="fewer batches and starts")
    parser.add_argument("--only", choices=["roundtrip", "start", "memory"])
    args = parser.parse_args()
    exes = {"shell": os.path.join(args.build_dir, "bench/desktop/shell_bench"),
            "bare": os.path.join(args.build_dir, "bench/desktop/bare_webkit_bench"),
            "larkvault": os.path.join(args.build_dir, "src/larkvault")}
    for exe in exes.values():
        if not os.access(exe, os.X_OK):
            raise SystemExit(f"{exe} is missing (see this script's help)")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

    server, display = start_xvfb()
    root = tempfile.mkdtemp(prefix="lv-shell-bench.")
    env = sandboxed_env(dict(os.environ, DISPLAY=display, NO_AT_BRIDGE="1", GDK_BACKEND="x11"), root)
    env.pop("XDG_CONFIG_HOME", None)
    web = WebApp(urllib.parse.urlsplit(args.origin).port)
    page = os.path.join(root, "index.html")
    with open(os.path.join(repo, "shell/index.html")) as src, open(page, "w") as dst:
        dst.write(src.read().replace("@LARKVAULT_ORIGIN@", args.origin))
    try:
        if args.only in (None, "roundtrip"):
            round_trips(exes, env, args.quick)
        starts = 3 if args.quick else args.starts
        if args.only in (None, "start"):
            cold_start(exes, env, root, web, page, args.origin, starts)
        if args.only in (None, "memory"):
            memory(exes, env, root, web, page, args.origin, 1 if args.quick else 3)
    finally:
        web.server.shutdown()
        server.terminate()
        server.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
