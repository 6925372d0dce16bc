"""One isolated desktop session for an integration test of the real program.

Each session runs in a private network namespace (so the loopback web app can
use the fixed port the program was built with while other tests run), with
its own Xvfb (-displayfd), HOME, XDG directories and runtime directory, and a
test program registered as the system's handler for web, mail and phone
links, and a window manager (openbox)."""

import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))

import webapp  # noqa: E402
from waiting import wait_until  # noqa: E402,F401  (the scenarios take it from here)

SCREEN = (1920, 1080)
MAIN_SIZE = (1200, 800)
MAIN_MIN_SIZE = (900, 600)
QUICK_SIZE = (640, 420)


class Session:
    def __init__(self, program, origin, artifacts):
        self.program = program
        self.origin = origin
        self.artifacts = artifacts
        # Logs are appended to by each process started under one name: start
        # each run with none, so that they hold this run's words only.
        shutil.rmtree(artifacts, ignore_errors=True)
        os.makedirs(artifacts, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="larkvault-it-")
        self.home = os.path.join(self.root, "home")
        self.opened_log = os.path.join(self.root, "opened.txt")
        self._procs = []
        self.web = None
        self.app = None
        self._bring_up_loopback()
        self.env = self._environment()
        self._register_opener()
        self._start_x()
        # A window manager, as on a desktop: focus and stacking follow it.
        self.spawn(["openbox", "--sm-disable", "--config-file", "/dev/null"], log="openbox")
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", check=False), 10,
                   "the window manager")

    # -- set-up -------------------------------------------------------------
    def _bring_up_loopback(self):
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)

    def _environment(self):
        runtime = os.path.join(self.root, "runtime")
        dirs = {"HOME": self.home, "XDG_RUNTIME_DIR": runtime,
                "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
                "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
                "XDG_STATE_HOME": os.path.join(self.home, ".local", "state")}
        for path in dirs.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        env = {k: v for k, v in os.environ.items()
               if k in ("PATH", "LANG", "LC_ALL", "LANGUAGE", "TERM")}
        env.update(dirs)
        env.update({"NO_AT_BRIDGE": "1", "GSETTINGS_BACKEND": "memory", "GDK_BACKEND": "x11",
                    "XDG_CONFIG_DIRS": "/etc/xdg", "XDG_DATA_DIRS": "/usr/share",
                    "XDG_CURRENT_DESKTOP": "X-Generic", "BROWSER": ""})
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return env

    def _register_opener(self):
        """The system's default handler for http, https, mailto and tel links
        is a script that appends each URL it is given to opened.txt."""
        script = os.path.join(self.root, "record-open")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nfor u in \"$@\"; do printf '%s\\n' \"$u\" >> " + self.opened_log + "; done\n")
        os.chmod(script, 0o755)
        apps = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "record-open.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Record open\nExec=" + script + " %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;"
                    "x-scheme-handler/tel;text/html;\nNoDisplay=true\n")
        schemes = ["x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
                   "x-scheme-handler/tel", "text/html"]
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "".join(f"{s}=record-open.desktop\n" for s in schemes))

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        os.close(write_fd)
        self._procs.append(xvfb)
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise AssertionError("Xvfb did not report its display")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start_web(self):
        parsed = urllib.parse.urlsplit(self.origin)
        self.web = webapp.WebApp(parsed.hostname, parsed.port or 80)
        return self.web

    def start_tray_host(self):
        self.spawn(["trayer", "--SetDockType", "true", "--edge", "top", "--align", "right",
                    "--widthtype", "request", "--height", "32", "--transparent", "false", "--tint", "0x333333"])
        wait_until(lambda: self.tray_host_window(), 10, "the tray host")

    def start_app(self, *args):
        self.app = self.spawn([self.program, *args], log="larkvault")
        return self.app

    def spawn(self, argv, log=None, env=None):
        out = open(os.path.join(self.artifacts, (log or os.path.basename(argv[0])) + ".log"), "ab")
        proc = subprocess.Popen(argv, env=env or self.env, stdout=out, stderr=subprocess.STDOUT)
        self._procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if self.web:
            self.web.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    # -- X11 queries and input ------------------------------------------------
    def x(self, *argv, check=True):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv} failed: {done.stderr}")
        return done.stdout

    def xdotool(self, *args):
        return self.x("xdotool", *args)

    def window_info(self, window):
        out = self.x("xwininfo", "-id", str(window), check=False)
        info = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        if "Width" not in info:
            return None
        return {"x": int(info["Absolute upper-left X"]), "y": int(info["Absolute upper-left Y"]),
                "width": int(info["Width"]), "height": int(info["Height"]),
                "viewable": info.get("Map State") == "IsViewable"}

    def app_windows(self):
        """The program's top-level windows, by label: "quick" is the one of the
        quick window's fixed size, "main" one at least the main window's
        minimum size (the tray icon's window is neither)."""
        ids = self.x("xdotool", "search", "--pid", str(self.app.pid), "--name", "^Larkvault$", check=False).split()
        found = {}
        for w in ids:
            info = self.window_info(w)
            if info is None:
                continue
            info["id"] = w
            if (info["width"], info["height"]) == QUICK_SIZE:
                found["quick"] = info
            elif info["width"] >= MAIN_MIN_SIZE[0] and info["height"] >= MAIN_MIN_SIZE[1]:
                found["main"] = info
        return found

    def window(self, label):
        return self.app_windows().get(label)

    def wait_window(self, label, viewable, timeout=15):
        def check():
            w = self.window(label)
            return w if w and w["viewable"] == viewable else None
        return wait_until(check, timeout, f"the {label} window to be {'shown' if viewable else 'hidden'}")

    def tray_host_window(self):
        """trayer's panel: the viewable window of class "trayer" named "panel"."""
        ids = self.x("xdotool", "search", "--class", "trayer", check=False).split()
        for w in ids:
            info = self.window_info(w)
            if info and info["viewable"] and self.x("xdotool", "getwindowname", w, check=False).strip() == "panel":
                info["id"] = w
                return info
        return None

    def click_at(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", str(button))

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def screenshot(self, name):
        path = os.path.join(self.artifacts, name + ".png")
        self.x("import", "-window", "root", path)
        return path

    def print_logs(self, lines=15):
        """The end of each process's log, on standard error: what the
        program said before a failure travels with the test's output."""
        for name in sorted(os.listdir(self.artifacts)):
            if name.endswith(".log"):
                with open(os.path.join(self.artifacts, name), errors="replace") as f:
                    tail = f.read().splitlines()[-lines:]
                print(f"--- the end of {name}:", *tail, sep="\n", file=sys.stderr)

    def opened(self):
        try:
            with open(self.opened_log) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []


def main(scenarios):
    """argv: PROGRAM ORIGIN ARTIFACTS-DIR SCENARIO"""
    program, origin, artifacts, name = sys.argv[1:5]
    scenario = scenarios[name]
    session = Session(program, origin, os.path.join(artifacts, name))
    try:
        scenario(session)
    except BaseException:
        try:
            print("screenshot at failure:", session.screenshot("failure"), file=sys.stderr)
        except Exception:  # noqa: BLE001 - the failure itself matters more
            pass
        session.print_logs()
        raise
    finally:
        session.close()
    print(f"{name}: passed")
