#!/usr/bin/env python3
"""larkvault.exe and its scripted twin under Wine's X11 driver on a virtual
display: one X server (with a window manager, since hiding a window blocks
without one), one Wine prefix and one warm wineserver for every scenario.

The twin is the program's own start-up with a scripted page host: the test
plays pages in its windows through standard input (page calls through the
real gate and dispatcher) and reads the host's reports (answers, events,
navigations) from standard output. See scripted_page_host.hpp.

  program_test.py --larkvault EXE --scripted EXE --probe EXE --update-road EXE --update-endpoint URL
                  --update-fixtures DIR [--only NAME...] [--artifacts DIR]

The update road's twin is the scripted twin built with its update check on
--update-endpoint (a loopback URL whose port the build chose), trusting the
throwaway key of the signed fixtures in --update-fixtures.
"""

import argparse
import glob
import http.server
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))

from waiting import wait_until  # noqa: E402

# Wine's loader in a fixed address layout (see the script).
WINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "wine64")
ORIGIN = "https://larkvault.com.ar"
IDENTIFIER = "ar.com.larkvault.desktop"
QUICK_SIZE = (640, 420)
SCREEN = (1920, 1080)
TRAY_PLACE = (SCREEN[0] - 200, SCREEN[1] - 80)  # Wine's tray window, held there by OPENBOX_CONFIG

# Wine's own tray window stands in for the Windows taskbar's notification area,
# so the window manager treats it as Windows treats the taskbar: it stands
# still in its corner above the programs' windows and is not given the focus
# when it appears (Wine shows it again with each first icon). A click on it
# still focuses it, as a click on the taskbar does on Windows.
OPENBOX_CONFIG = f"""<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications>
    <application title="Wine System Tray">
      <focus>no</focus>
      <decor>no</decor>
      <layer>above</layer>
      <position force="yes"><x>{TRAY_PLACE[0]}</x><y>{TRAY_PLACE[1]}</y></position>
    </application>
  </applications>
</openbox_config>
"""


class Session:
    """An X server, a window manager and a Wine prefix with a warm server."""

    def __init__(self, artifacts):
        self.artifacts = artifacts
        os.makedirs(artifacts, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="larkvault-wine-")
        self._procs = []
        read, write = os.pipe()
        # The servers' own words go to the artifacts: a set-up that fails says why.
        # -noreset: by default the server resets when its last client leaves, and
        # a client connecting meanwhile is refused. The first `xprop` below can
        # leave while openbox connects, which then ends with "Failed to open the
        # display" (about once in 40 starts on busy cores).
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stderr=self._log("xvfb"))
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            raise AssertionError(f"Xvfb gave no display (exit {self.xvfb.wait()}; see {artifacts}/xvfb.log)")
        self.env = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME", "USER", "TERM")}
        self.env.update({"DISPLAY": f":{display}", "WINEPREFIX": os.path.join(self.root, "prefix"),
                         "WINEARCH": "win64", "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
                         "LC_ALL": "C.UTF-8"})
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        config = os.path.join(self.root, "openbox.xml")
        with open(config, "w") as f:
            f.write(OPENBOX_CONFIG)
        openbox = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=self._log("openbox"))
        self._procs.append(openbox)

        def window_manager_up():
            if openbox.poll() is not None:
                raise AssertionError(f"openbox ended with {openbox.returncode} (see {self.artifacts}/openbox.log)")
            return "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root")
        # About 0.3 s on an idle machine, a few seconds on two busy cores.
        wait_until(window_manager_up, 30, "the window manager")
        # Kept running between the programs: each start then costs a fraction of a second.
        os.makedirs(self.env["WINEPREFIX"])
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.wine("wineboot", "--init")
        self.wine("reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0",
                  "/f")

    def _log(self, name):
        return open(os.path.join(self.artifacts, name + ".log"), "w")

    def spawn(self, argv, **kw):
        p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        self._procs.append(p)
        return p

    def x(self, *argv):
        return subprocess.run(list(argv), env=self.env, capture_output=True, text=True).stdout

    def wine(self, *argv, timeout=120):
        """Runs a Windows program to its end. Its output goes through files:
        services that Wine starts on the way would hold a pipe open."""
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            done = subprocess.run([WINE, *argv], env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=timeout)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())

    def windows_named(self, name):
        return [w for w in self.x("xdotool", "search", "--onlyvisible", "--name", name).split() if w]

    def screenshot(self, name):
        subprocess.run(["import", "-window", "root", os.path.join(self.artifacts, name + ".png")], env=self.env,
                       capture_output=True)

    def roaming(self):
        found = glob.glob(os.path.join(self.env["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Roaming"))
        return found[0] if found else None

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        for p in reversed(self._procs):
            p.kill()
            p.wait()
        self.xvfb.kill()
        self.xvfb.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class Program:
    """One run of an executable under Wine; the scripted twin's reports come
    in on standard output, its orders go out on standard input."""

    def __init__(self, session, exe, *args, extra_env=None):
        env = dict(session.env)
        env.update(extra_env or {})
        self.proc = subprocess.Popen([WINE, exe, *args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.reports = []
        self.stderr = []
        self._new = threading.Condition()
        threading.Thread(target=self._read, args=(self.proc.stdout, True), daemon=True).start()
        threading.Thread(target=self._read, args=(self.proc.stderr, False), daemon=True).start()
        self._next_id = 0

    def _read(self, stream, reports):
        for line in stream:
            with self._new:
                if reports:
                    try:
                        self.reports.append(json.loads(line))
                    except ValueError:
                        self.stderr.append("stdout: " + line)
                else:
                    self.stderr.append(line)
                self._new.notify_all()

    def wait_report(self, match, timeout=15, what="a report", since=0):
        deadline = time.monotonic() + timeout
        with self._new:
            while True:
                for r in self.reports[since:]:
                    if match(r):
                        return r
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out waiting for {what}; reports: {self.reports[-12:]}")
                self._new.wait(left)

    def order(self, **order):
        self.proc.stdin.write(json.dumps(order) + "\n")
        self.proc.stdin.flush()

    def call(self, window, command, args=None, timeout=15):
        self._next_id += 1
        call_id = self._next_id
        order = {"op": "call", "window": window, "id": call_id, "command": command}
        if args is not None:
            order["args"] = args
        self.order(**order)
        return self.wait_report(lambda r: r.get("kind") == "answer" and r.get("id") == call_id, timeout,
                                f"the answer to {command}")

    def windows(self):
        since = len(self.reports)
        self.order(op="windows")
        self.wait_report(lambda r: r.get("kind") == "windows-done", what="the window report", since=since)
        with self._new:
            return {r["window"]: r for r in self.reports[since:] if r.get("kind") == "window"}

    def wait_window(self, label, predicate, what, timeout=10):
        return wait_until(lambda: (lambda w: w if w and predicate(w) else None)(self.windows().get(label)), timeout,
                          what, interval=0.2)

    def open_menus(self):
        since = len(self.reports)
        self.order(op="menus")
        return self.wait_report(lambda r: r.get("kind") == "menus", what="the menu report", since=since)["menus"]

    def set_biometric_prompt(self, active):
        since = len(self.reports)
        self.order(op="biometric-prompt", active=active)
        self.wait_report(lambda r: r.get("kind") == "biometric-prompt" and r["active"] == active,
                         what="the biometric prompt's flag", since=since)

    def count(self, match):
        with self._new:
            return sum(1 for r in self.reports if match(r))

    def exit_code(self, timeout=20):
        return self.proc.wait(timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# -- helpers ------------------------------------------------------------------

def started_twin(s, args, extra_env=None):
    p = Program(s, args.scripted, extra_env=extra_env)
    p.wait_report(lambda r: r.get("kind") == "load" and r["window"] == "main" and r["phase"] == "finished", 30,
                  "the main window's first page")
    p.wait_report(lambda r: r.get("kind") == "host" and r["window"] == "stray", 15, "the stray window")
    return p


def windows_path(path):
    """A host path as the Wine prefix's programs name it (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


def x_window(s, name, timeout=15):
    return wait_until(lambda: s.windows_named(name), timeout, f"a visible window named {name}")[0]


def tray_icon_point(s):
    """The middle of our icon in Wine's own tray window (no XEmbed host runs),
    which the window manager keeps in its place (OPENBOX_CONFIG)."""
    tray = x_window(s, "^Wine System Tray$")

    def placed():  # the window manager's border is around it
        x, y = absolute_rect(s, tray)[:2]
        return (x, y) if 0 <= x - TRAY_PLACE[0] <= 2 and 0 <= y - TRAY_PLACE[1] <= 2 else None
    x, y = wait_until(placed, 5, f"the tray window at {TRAY_PLACE}")
    return x + 10, y + 10


def open_tray_menu(s, exe):
    """Right-clicks our tray icon; gives the menu's place as xwininfo sees it."""
    x, y = tray_icon_point(s)
    known = set(s.x("xdotool", "search", "--onlyvisible", "--classname", exe).split())
    s.x("xdotool", "mousemove", str(x), str(y), "click", "3")

    def menu():
        for w in set(s.x("xdotool", "search", "--onlyvisible", "--classname", exe).split()) - known:
            rect = absolute_rect(s, w)
            if rect[2] > 50 and 50 < rect[3] < 300:
                return rect
        return None
    try:
        return wait_until(menu, 10, "the tray menu")
    except AssertionError:
        # Now, while the program still runs: the scenario's clean-up ends it
        # before the screenshot taken at the failure.
        s.screenshot("tray-menu-missing")
        raise


def click_main(s):
    main = x_window(s, "^Larkvault$")
    s.x("xdotool", "mousemove", "--window", main, "300", "300", "click", "1")


def absolute_rect(s, window):
    info = s.x("xwininfo", "-id", window)

    def field(name):
        return int(info.split(name + ":")[1].split()[0])
    return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


def tray_menu_choose(s, exe, item):
    """Opens the tray menu with a right click and clicks an item: 0 to 2 are
    "open", "search" and "lock"; 3 is "quit", below the separator. (The
    keyboard reaches Wine's menu only while our process has the X focus.)"""
    left, top, width, height = open_tray_menu(s, exe)
    border, separator = 3, 8  # Wine's own menu metrics
    item_height = (height - 2 * border - separator) / 4
    if item < 3:
        at_y = top + border + item_height * (item + 0.5)
    else:
        at_y = top + height - border - item_height / 2
    s.x("xdotool", "mousemove", str(left + width // 2), str(int(at_y)), "click", "1")


def assert_locks_both_pages(p, trigger):
    """Both pages listen for lock-vault; `trigger` must bring it to each."""
    for window in ("main", "quick"):
        answer = p.call(window, "plugin:event|listen", {"event": "lock-vault"})
        assert answer["ok"], answer
    since = len(p.reports)
    trigger()
    for window in ("main", "quick"):
        p.wait_report(lambda r: r.get("kind") == "event" and r["event"] == "lock-vault" and r["window"] == window,
                      10, f"lock-vault in {window}", since=since)


class UpdateServer:
    """A loopback HTTP server of fixed answers by path, on the port the
    update road's twin was built with; it records the paths asked for."""

    def __init__(self, endpoint, answers):
        url = urllib.parse.urlsplit(endpoint)
        self.requested = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the name http.server calls
                server.requested.append(self.path)
                body = answers.get(self.path)
                self.send_response(200 if body is not None else 404)
                self.send_header("Content-Length", str(len(body or b"")))
                self.end_headers()
                self.wfile.write(body or b"")

            def log_message(self, *args):
                pass
        try:
            self.httpd = http.server.ThreadingHTTPServer((url.hostname, url.port), Handler)
        except OSError as e:
            raise AssertionError(f"the update road's port {url.port} is taken (it comes from the build folder): {e}")
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def origin(self):
        host, port = self.httpd.server_address[:2]
        return f"http://{host}:{port}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# -- scenarios ------------------------------------------------------------------

def scenario_program_starts(s, args):
    """larkvault.exe: a window titled "Larkvault" showing the notice, the tray
    icon; a second launch ends with 0; the tray's quit ends with 0 and writes
    the window state."""
    p = Program(s, args.larkvault)
    try:
        x_window(s, "^Larkvault$", 30)
        x_window(s, "^Wine System Tray$")
        time.sleep(1)
        s.screenshot("larkvault-started")
        second = Program(s, args.larkvault)
        assert second.exit_code() == 0, "the second launch did not end with 0"
        assert p.proc.poll() is None, "the first instance ended"
        tray_menu_choose(s, "larkvault.exe", 3)
        assert p.exit_code() == 0, "quit did not end the program with 0"
        state = os.path.join(s.roaming(), IDENTIFIER, ".window-state.json")
        with open(state) as f:
            saved = json.load(f)
        assert "main" in saved and "quick" not in saved, saved
    finally:
        p.stop()


def scenario_spanish_notice(s, args):
    """In Spanish the notice is Spanish (look at the screenshot)."""
    p = Program(s, args.larkvault, extra_env={"LC_ALL": "es_AR.UTF-8"})
    try:
        x_window(s, "^Larkvault$", 30)
        time.sleep(1)
        x, y = tray_icon_point(s)
        s.x("xdotool", "mousemove", str(x), str(y), "click", "3")
        time.sleep(1)
        s.screenshot("larkvault-spanish-menu")
        s.x("xdotool", "key", "Escape")
    finally:
        p.stop()


def scenario_quick_shortcut(s, args):
    """Ctrl+Alt+P shows the quick window at its place, focused; again hides
    it; held down it toggles once; losing the focus hides it."""
    p = started_twin(s, args)
    try:
        click_main(s)  # Wine delivers hot keys only while one of its windows has the X focus
        p.wait_window("main", lambda w: w["focused"], "the main window focused")
        s.x("xdotool", "key", "ctrl+alt+p")
        quick = p.wait_window("quick", lambda w: w["visible"] and w["focused"], "the quick window shown and focused")
        x = (SCREEN[0] - QUICK_SIZE[0]) // 2
        y = SCREEN[1] // 4
        assert quick["rect"] == [x, y, x + QUICK_SIZE[0], y + QUICK_SIZE[1]], quick["rect"]
        s.screenshot("quick-shown")
        s.x("xdotool", "key", "ctrl+alt+p")
        p.wait_window("quick", lambda w: not w["visible"], "the quick window hidden again")

        click_main(s)
        s.x("xdotool", "keydown", "ctrl+alt+p")
        time.sleep(2)  # Wine repeats a held hot key about 25 times a second
        s.x("xdotool", "keyup", "ctrl+alt+p")
        p.wait_window("quick", lambda w: w["visible"], "the quick window shown by the held keys")
        time.sleep(0.5)
        assert p.windows()["quick"]["visible"], "the held keys toggled more than once"

        click_main(s)
        p.wait_window("quick", lambda w: not w["visible"], "the quick window hidden when it lost the focus")

        # A biometric prompt takes the focus while its flag is set: the quick window stays for it.
        s.x("xdotool", "key", "ctrl+alt+p")
        p.wait_window("quick", lambda w: w["visible"] and w["focused"], "the quick window shown for the prompt")
        p.set_biometric_prompt(True)
        click_main(s)
        p.wait_window("main", lambda w: w["focused"], "the main window focused over the prompt's flag")
        time.sleep(1)
        assert p.windows()["quick"]["visible"], "the quick window hid while the biometric prompt's flag was set"
        p.set_biometric_prompt(False)
        assert p.call("main", "show_quick")["ok"]
        p.wait_window("quick", lambda w: w["visible"] and w["focused"], "the quick window focused again")
        click_main(s)
        p.wait_window("quick", lambda w: not w["visible"], "the quick window hidden once the flag was cleared")
    finally:
        p.stop()


def scenario_scaled_display(s, args):
    """At 144 dpi (scale 1.5) sizes are logical: the main window's inner size
    is 1800 pixels wide (its height, 1200, is cut to the 1080 of the screen),
    and the quick window, 960 x 630, goes to
    (320, 180) logical units, (480, 270) in pixels."""
    desktop = r"HKCU\Control Panel\Desktop"
    s.wine("reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f")
    # The size saved at an earlier exit would be restored instead of the built one.
    state = os.path.join(s.roaming() or "", IDENTIFIER, ".window-state.json")
    if os.path.exists(state):
        os.remove(state)
    p = started_twin(s, args)
    try:
        main = p.wait_window("main", lambda w: w["visible"], "the main window")
        width = main["rect"][2] - main["rect"][0]
        assert 1800 <= width < 1860, main["rect"]
        assert p.call("main", "show_quick")["ok"]
        quick = p.wait_window("quick", lambda w: w["visible"], "the quick window shown")
        assert quick["rect"] == [480, 270, 480 + 960, 270 + 630], quick["rect"]
    finally:
        p.stop()
        s.wine("reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")


def scenario_shortcut_taken(s, args):
    """The keys held by another program: one line on standard error, start-up goes on."""
    holder = subprocess.Popen([WINE, args.probe, "hold-hotkey"], env=s.env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline().strip() == "held"
        p = started_twin(s, args)
        try:
            wait_until(lambda: any("global shortcut CmdOrCtrl+Alt+P unavailable: the keys are already taken by "
                                   "another program" in line for line in p.stderr), 10, "the shortcut's error line")
        finally:
            p.stop()
    finally:
        holder.stdin.close()
        holder.wait(10)


def scenario_tray(s, args):
    """Left click shows the main window; "Search…" hides the visible quick
    window and shows the hidden one (the press on the icon takes the focus
    first, which the quick window does not count as lost until it goes on to
    another window, and the focus comes back to it after any other item);
    "Lock now" sends lock-vault to both pages; the icon has no tooltip;
    "Quit Larkvault" ends with 0 and takes the icon away (Wine would drop a
    dead process's icon itself, Windows does not: the twin reports whether its
    icon is still there as it ends)."""
    notepad = s.spawn([WINE, "notepad"])
    other = x_window(s, "Notepad", 30)
    s.x("xdotool", "windowmove", other, "1300", "50")  # beside the quick window, off the tray
    p = started_twin(s, args)
    try:
        click_main(s)
        s.x("xdotool", "key", "alt+F4")  # a close request hides the main window
        p.wait_window("main", lambda w: not w["visible"], "the main window hidden by its close request")
        x, y = tray_icon_point(s)
        s.x("xdotool", "mousemove", str(x), str(y), "click", "1")
        p.wait_window("main", lambda w: w["visible"], "the main window shown by the tray's left click")

        click_main(s)  # else the window manager's focus stays elsewhere and Wine takes the quick window's back
        assert p.call("main", "show_quick")["ok"]
        p.wait_window("quick", lambda w: w["visible"] and w["focused"], "the quick window shown and focused")
        tray_menu_choose(s, "larkvault_scripted.exe", 1)
        # The menu's item runs before the program answers again.
        wait_until(lambda: p.open_menus() == [], 10, "the tray menu closed", interval=0.2)
        assert not p.windows()["quick"]["visible"], "\"Search…\" left the visible quick window shown"
        tray_menu_choose(s, "larkvault_scripted.exe", 1)
        quick = p.wait_window("quick", lambda w: w["visible"], "the hidden quick window shown by \"Search…\"")
        x0, y0 = (SCREEN[0] - QUICK_SIZE[0]) // 2, SCREEN[1] // 4
        assert quick["rect"] == [x0, y0, x0 + QUICK_SIZE[0], y0 + QUICK_SIZE[1]], quick["rect"]
        # Another item leaves the quick window shown, and the focus comes back to it.
        assert_locks_both_pages(p, lambda: tray_menu_choose(s, "larkvault_scripted.exe", 2))
        p.wait_window("quick", lambda w: w["visible"] and w["focused"], "the quick window focused again after the menu")
        # A press on the tray beside the icon, then on another program's window: the quick window lost the focus.
        s.x("xdotool", "mousemove", str(x + 100), str(y), "click", "1")
        time.sleep(0.5)
        assert p.windows()["quick"]["visible"], "the quick window hid while the tray had the focus"
        s.x("xdotool", "mousemove", "--window", other, "100", "100", "click", "1")
        p.wait_window("quick", lambda w: not w["visible"], "the quick window hidden once another program had the focus")

        assert_locks_both_pages(p, lambda: tray_menu_choose(s, "larkvault_scripted.exe", 2))  # the quick one hidden

        # A tooltip would be a window of Wine's tray, shown after the pointer rests on the icon.
        tray_windows = set(s.x("xdotool", "search", "--onlyvisible", "--classname", "explorer.exe").split())
        s.x("xdotool", "mousemove", str(x), str(y + 1))
        time.sleep(2)
        shown = set(s.x("xdotool", "search", "--onlyvisible", "--classname", "explorer.exe").split()) - tray_windows
        s.screenshot("tray-hover")
        assert not shown, f"a tooltip: {shown}"

        tray_menu_choose(s, "larkvault_scripted.exe", 3)
        assert p.exit_code() == 0, "quit did not end the program with 0"
        ended = p.wait_report(lambda r: r.get("kind") == "exit", what="the twin's exit report")
        assert ended["tray_icon"] is False, "the tray icon outlived the event loop"
    finally:
        p.stop()
        notepad.kill()


def scenario_tray_language(s, args):
    """The tray menu's texts in the user's UI language, which Wine takes from
    LC_ALL (LANG alone leaves it English)."""
    cases = [
        ("es_AR.UTF-8", ["Abrir Larkvault", "Buscar\u2026\tCtrl+Alt+P", "Bloquear ahora", None, "Salir de Larkvault"]),
        ("C.UTF-8", ["Open Larkvault", "Search\u2026\tCtrl+Alt+P", "Lock now", None, "Quit Larkvault"]),
    ]
    for lc_all, items in cases:
        p = started_twin(s, args, extra_env={"LC_ALL": lc_all})
        try:
            open_tray_menu(s, "larkvault_scripted.exe")
            s.screenshot("tray-menu-" + lc_all.split(".")[0])
            menus = p.open_menus()
            assert menus == [items], (lc_all, menus)
        finally:
            p.stop()


def scenario_lock_watcher(s, args):
    """The session-lock message reaching the lock watcher's window locks both pages."""
    p = started_twin(s, args)
    try:
        WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK = "0x2B1", "7"

        def lock_session():
            sent = s.wine(args.probe, "send", "LarkvaultSystemLock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK)
            assert sent.returncode == 0, sent
        assert_locks_both_pages(p, lock_session)
    finally:
        p.stop()


def scenario_page_commands(s, args):
    """copy_secret, launch at login, the gate's refusals, through the real bridge."""
    p = started_twin(s, args)
    try:
        answer = p.call("main", "copy_secret", {"text": "correct horse", "seconds": 2})
        assert answer["ok"] and answer["value"] is None, answer
        board = json.loads(s.wine(args.probe, "clipboard").stdout)
        assert board["text"] == "correct horse", board
        for name in ("ExcludeClipboardContentFromMonitorProcessing", "CanIncludeInClipboardHistory",
                     "CanUploadToCloudClipboard"):
            assert name in board["formats"], board
        wait_until(lambda: json.loads(s.wine(args.probe, "clipboard").stdout)["text"] is None, 10,
                   "the clipboard cleared after the delay")

        run_key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
        approved = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
        # An entry the user had switched off in the Task Manager.
        s.wine("reg", "add", run_key, "/v", "Larkvault", "/d", "C:\\old.exe", "/f")
        s.wine("reg", "add", approved, "/v", "Larkvault", "/t", "REG_BINARY", "/d", "03" + "00" * 11, "/f")
        assert p.call("main", "autostart_enabled")["value"] is False
        assert p.call("main", "set_autostart", {"enabled": True})["ok"]
        assert "larkvault_scripted.exe" in s.wine("reg", "query", run_key, "/v", "Larkvault").stdout
        assert "02" + "00" * 11 in s.wine("reg", "query", approved, "/v", "Larkvault").stdout
        assert p.call("main", "autostart_enabled")["value"] is True
        assert p.call("quick", "set_autostart", {"enabled": False})["ok"]
        assert p.call("main", "autostart_enabled")["value"] is False

        refused = p.call("stray", "show_quick")
        assert refused == {"kind": "answer", "id": refused["id"], "ok": False,
                           "value": "Command show_quick not allowed by ACL"}, refused
        p.order(op="go", window="main", url="https://help.larkvault.com.ar/faq")
        p.wait_report(lambda r: r.get("kind") == "load" and r["url"] == "https://help.larkvault.com.ar/faq"
                      and r["phase"] == "finished", 10, "the subdomain page")
        refused = p.call("main", "show_quick")
        assert refused["ok"] is False and refused["value"] == "Command show_quick not allowed by ACL", refused
    finally:
        p.stop()


def scenario_new_windows(s, args):
    """A page's request for a new window: the main window opens a payment
    provider's https page in the host's popup and hands every other web page,
    its own origin's included, to the system's handler; the quick window has
    no hook of its own and opens nothing."""
    opened = os.path.join(s.root, "opened.txt")
    # The prefix's handler for web pages: the probe, writing down what it was given.
    handler = f'"{windows_path(args.probe)}" opened "{windows_path(opened)}" "%1"'
    for scheme in ("http", "https"):
        s.wine("reg", "add", rf"HKCR\{scheme}\shell\open\command", "/ve", "/d", handler, "/f")
    p = started_twin(s, args)
    try:
        cases = [  # window, url, answer, handed to the system's handler
            ("main", ORIGIN + "/app/help", "deny", True),
            ("main", "https://checkout.stripe.com/pay/1", "allow", False),
            ("main", "https://www.mercadopago.com.ar/checkout", "allow", False),
            ("main", "http://checkout.stripe.com/pay/1", "deny", True),
            ("main", "https://example.org/news", "deny", True),
            ("main", "javascript:alert(1)", "deny", False),
            ("quick", "https://checkout.stripe.com/pay/1", "deny", False),
            ("quick", "https://example.org/quick", "deny", False),
        ]
        for window, url, answer, _ in cases:
            since = len(p.reports)
            p.order(op="open", window=window, url=url)
            report = p.wait_report(lambda r: r.get("kind") == "new-window", what=f"the answer for {url}", since=since)
            assert (report["window"], report["url"], report["answer"]) == (window, url, answer), report
        handed = [url for _, url, _, to_system in cases if to_system]

        def lines():
            with open(opened) as f:
                return sorted(f.read().splitlines())
        wait_until(lambda: os.path.exists(opened) and lines() == sorted(handed), 20,
                   f"the system's handler given exactly {handed}")
    finally:
        p.stop()


def scenario_deep_link(s, args):
    """A second launch hands its deep link over and ends with 0, while a
    silent client holds a connection and an oversized message is refused; the
    running instance lands the main window on the sign-in path."""
    p = started_twin(s, args)
    silent = subprocess.Popen([WINE, args.probe, "pipe-silent", IDENTIFIER], env=s.env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        assert silent.stdout.readline().strip() == "connected"
        assert s.wine(args.probe, "pipe-flood", IDENTIFIER).stdout.strip() == "refused"
        since = len(p.reports)
        second = Program(s, args.scripted, "larkvault://auth?code=abc123")
        assert second.exit_code() == 0, second.stderr
        landing = p.wait_report(lambda r: r.get("kind") == "navigation" and r["window"] == "main"
                                and r["url"].startswith(ORIGIN + "/"), 10, "the landing navigation", since=since)
        assert landing["allowed"] and landing["url"].startswith(ORIGIN + "/login?error="), landing
        p.wait_window("main", lambda w: w["visible"], "the main window shown")
    finally:
        silent.stdin.close()
        silent.wait(10)
        p.stop()


def scenario_update_road(s, args):
    """The running program's update task: a newer version on the loopback
    server, the task dialog, and consent starts the verified installer
    stand-in with "/P" "/UPDATE" and ends the program with 0."""
    with open(os.path.join(args.update_fixtures, "fixtures.json")) as f:
        fixtures = json.load(f)
    with open(os.path.join(args.update_fixtures, fixtures["bodies"]["setup"]), "rb") as f:
        setup = f.read()
    endpoint = urllib.parse.urlsplit(args.update_endpoint)
    answers = {"/download": setup}
    server = UpdateServer(args.update_endpoint, answers)
    # Signed for 1.0.11; the program is 1.0.10.
    answers[endpoint.path] = json.dumps({"version": "1.0.11", "platforms": {"windows-x86_64-nsis": {
        "url": server.origin() + "/download", "signature": fixtures["signatures"]["setup"]}}}).encode()
    p = Program(s, args.update_road)
    try:
        dialog = x_window(s, "^A new version of Larkvault is available$", 30)
        time.sleep(0.5)
        s.screenshot("update-dialog")
        assert "/download" not in server.requested, "downloaded before the user's consent"
        # The confirm button is the default: Return picks it once the dialog has the X focus.
        s.x("xdotool", "windowactivate", "--sync", dialog)
        s.x("xdotool", "key", "--window", dialog, "Return")
        assert p.exit_code(60) == 0, p.stderr
        received = wait_until(lambda: glob.glob(os.path.join(s.env["WINEPREFIX"], "drive_c", "users", "**", "received.txt"),
                                                recursive=True), 20, "the stand-in installer's record")
        with open(received[0]) as f:
            assert f.read().split() == ["/P", "/UPDATE"], received
        assert os.path.basename(os.path.dirname(received[0])).startswith("larkvault-update-"), received
        assert server.requested == [endpoint.path, "/download"], server.requested
    finally:
        p.stop()
        server.close()


def scenario_profile_named_in_spanish(s, args):
    """The user's Roaming folder under C:\\users\\Jos\u00e9 (the known folder follows
    the shell-folder values): the tray's quit writes the window state there,
    and the next start reads it back (its size and place come back, and are
    written again at the next quit)."""
    key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer"
    folders = {"User Shell Folders": "REG_EXPAND_SZ", "Shell Folders": "REG_SZ"}
    users = os.path.join(s.env["WINEPREFIX"], "drive_c", "users")
    state = os.path.join(users, "Jos\u00e9", "AppData", "Roaming", IDENTIFIER, ".window-state.json")
    old = {}
    for folder in folders:
        line = [ln for ln in s.wine("reg", "query", key + "\\" + folder, "/v", "AppData").stdout.splitlines()
                if ln.strip().startswith("AppData")]
        old[folder] = line[0].split(None, 2)[2]
    try:
        os.makedirs(os.path.dirname(os.path.dirname(state)))
        for folder, kind in folders.items():
            s.wine("reg", "add", key + "\\" + folder, "/v", "AppData", "/t", kind, "/d",
                   "C:\\users\\Jos\u00e9\\AppData\\Roaming", "/f")

        def start_and_quit():
            p = Program(s, args.larkvault)
            try:
                x_window(s, "^Larkvault$", 30)
                tray_menu_choose(s, "larkvault.exe", 3)
                assert p.exit_code() == 0, p.stderr
            finally:
                p.stop()
            assert os.path.exists(state), p.stderr
            with open(state) as f:
                return json.load(f)
        saved = start_and_quit()
        assert "main" in saved, saved
        assert sorted(n for n in os.listdir(users) if n.startswith("Jos")) == ["Jos\u00e9"], os.listdir(users)
        moved = dict(saved["main"], width=1000, height=700, x=saved["main"]["x"] + 40, y=saved["main"]["y"] + 30)
        with open(state, "w") as f:
            json.dump({"main": moved}, f)
        assert start_and_quit()["main"] == moved
    finally:
        for folder, kind in folders.items():
            s.wine("reg", "add", key + "\\" + folder, "/v", "AppData", "/t", kind, "/d", old[folder], "/f")
        shutil.rmtree(os.path.join(users, "Jos\u00e9"), ignore_errors=True)


SCENARIOS = [scenario_program_starts, scenario_spanish_notice, scenario_quick_shortcut, scenario_scaled_display,
             scenario_shortcut_taken,
             scenario_tray, scenario_tray_language, scenario_lock_watcher, scenario_page_commands, scenario_new_windows,
             scenario_deep_link,
             scenario_update_road, scenario_profile_named_in_spanish]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--larkvault", required=True)
    parser.add_argument("--scripted", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--update-road", required=True)
    parser.add_argument("--update-endpoint", required=True)
    parser.add_argument("--update-fixtures", required=True)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--artifacts", default=os.path.join(os.getcwd(), "program-artifacts"))
    args = parser.parse_args()
    chosen = [f for f in SCENARIOS if not args.only or f.__name__.removeprefix("scenario_") in args.only]
    failed = []
    session = Session(args.artifacts)
    try:
        for scenario in chosen:
            start = time.monotonic()
            try:
                scenario(session, args)
                print(f"PASS {scenario.__name__} ({time.monotonic() - start:.1f} s)", flush=True)
            except Exception:  # noqa: BLE001 - every failure is reported, the next scenario runs
                failed.append(scenario.__name__)
                session.screenshot("failed-" + scenario.__name__)
                print(f"FAIL {scenario.__name__} ({time.monotonic() - start:.1f} s)", flush=True)
                traceback.print_exc()
    finally:
        session.close()
    print(f"{len(chosen) - len(failed)} passed, {len(failed)} failed; screenshots in {args.artifacts}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
