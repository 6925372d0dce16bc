#!/usr/bin/env python3
"""The desktop shell next to a bare WebKitGTK window, both measured in one run
on a private Xvfb: the page -> native -> page round trip (through the command
gate for the shell), the cold start to the first page's load event, and the
total PSS of the process tree once the shell's two windows exist.

    bench/desktop/shell_bench.py [--build-dir build/linux-release] [--rounds 2000] [--starts 9]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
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


def run_until(argv, env, word, keep=False):
    """Starts argv, waits for a line starting with `word`; (seconds, line, process)."""
    began = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    for line in proc.stdout:
        if line.startswith(word):
            elapsed = time.monotonic() - began
            if not keep:
                proc.stdin.close()
                proc.wait(timeout=30)
            return elapsed, line.strip(), proc
    raise SystemExit(f"{argv[0]} ended without '{word}'")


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build/linux-release")
    parser.add_argument("--rounds", type=int, default=2000)
    parser.add_argument("--starts", type=int, default=9)
    args = parser.parse_args()
    shell = os.path.join(args.build_dir, "bench/desktop/shell_bench")
    bare = os.path.join(args.build_dir, "bench/desktop/bare_webkit_bench")
    for exe in (shell, bare):
        if not os.access(exe, os.X_OK):
            raise SystemExit(f"{exe} is missing: cmake --preset linux-release && cmake --build --preset linux-release")

    server, display = start_xvfb()
    sandbox = tempfile.mkdtemp(prefix="lv-shell-bench.")
    runtime = os.path.join(sandbox, "run")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=sandbox, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1",
               GDK_BACKEND="x11")
    env.pop("XDG_CONFIG_HOME", None)
    try:
        print(f"round trip, {args.rounds} calls after 100 warm-up calls, timed natively (ms):")
        figures = {}
        for name, exe in (("bare WebKit handler", bare), ("shell through the gate", shell)):
            _, line, _ = run_until([exe, "roundtrip", str(args.rounds)], env, "roundtrip")
            p50, p99 = (float(v) for v in line.split()[1:3])
            figures[name] = (p50, p99)
            print(f"  {name:24} p50 {p50:.3f}  p99 {p99:.3f}")
        (b50, b99), (s50, s99) = figures["bare WebKit handler"], figures["shell through the gate"]
        print(f"  ratio                    p50 {s50 / b50:.2f}x  p99 {s99 / b99:.2f}x   (goal <= 1.2x)")

        print(f"cold start to the first page's load event, median of {args.starts} (ms):")
        times = {"bare WebKit window": [], "shell": []}
        for _ in range(args.starts):  # alternate, so both see the same machine
            times["bare WebKit window"].append(run_until([bare, "start"], env, "loaded")[0])
            times["shell"].append(run_until([shell, "start"], env, "loaded")[0])
        medians = {k: statistics.median(v) * 1000 for k, v in times.items()}
        for k, v in medians.items():
            print(f"  {k:24} {v:.0f}")
        print(f"  ratio                    {medians['shell'] / medians['bare WebKit window']:.2f}x   (goal <= 1.15x)")

        print("total PSS of the process tree (MiB):")
        for name, exe in (("bare WebKit, one window", bare), ("shell, both windows", shell)):
            _, _, proc = run_until([exe, "pss"], env, "ready", keep=True)
            time.sleep(1.0)
            print(f"  {name:24} {tree_pss_kib(proc.pid) / 1024:.0f}")
            proc.stdin.close()
            proc.wait(timeout=30)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(sandbox, ignore_errors=True)


if __name__ == "__main__":
    main()
