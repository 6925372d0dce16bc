"""Integration scenarios: the real program under Xvfb, with a loopback web
app standing in for the maker's origin. Run one with
    scenarios.py PROGRAM ORIGIN ARTIFACTS-DIR SCENARIO
inside a private network namespace (CMake registers each with ctest)."""

import glob
import json
import os
import subprocess
import sys
import time

import harness
from harness import QUICK_SIZE, SCREEN, wait_until

WM_CLOSE = os.environ.get("LV_WM_CLOSE", "wm_close")


def shown(path):
    return lambda r: r.get("kind") == "shown" and r.get("path") == path


def heard(event, path):
    return lambda r: r.get("kind") == "event" and r.get("event") == event and r.get("path") == path


def start(s, tray=False):
    web = s.start_web()
    if tray:
        s.start_tray_host()
    s.start_app()
    app = web.wait_report(shown("/app"), 30, "the main window's web app page")
    s.wait_window("main", True)
    web.wait_report(shown("/app/quick"), 30, "the quick window's page")
    return web, app


def start_page_leads_to_web_app(s):
    web, app = start(s)
    # The main window's top-frame script hands the page our origin; the quick window has none.
    assert app["origin"] == s.origin, app
    quick = web.wait_report(shown("/app/quick"), 1, "the quick page")
    assert quick["origin"] == "undefined", quick
    assert "/api/health" in web.requests, web.requests
    main = s.window("main")
    assert (main["width"], main["height"]) == harness.MAIN_SIZE, main
    quick_window = s.window("quick")  # built hidden (its X window may not exist yet)
    assert quick_window is None or not quick_window["viewable"], quick_window
    time.sleep(1)  # let the page paint
    s.screenshot("main-window")


def offline_page_then_retry(s):
    s.start_app()
    main = s.wait_window("main", True)
    s.xdotool("mousemove", "--sync", str(main["x"] + 600), str(main["y"] + 100))
    time.sleep(4)  # the probe fails at once: the offline page is up
    s.screenshot("offline-page")
    web = s.start_web()
    time.sleep(1.5)
    # The offline page asks nothing by itself: a start page still probing would.
    assert web.requests == [], web.requests
    s.key("Tab", "Return")  # the retry button is the page's only control
    web.wait_report(shown("/app"), 30, "the web app after a retry")


def second_launch_shows_main_window(s):
    start(s)
    s.x(WM_CLOSE, s.window("main")["id"])
    s.wait_window("main", False)
    assert s.app.poll() is None, "closing the main window ended the program"
    second = s.spawn([s.program], log="second-launch")
    assert second.wait(20) == 0, "the second launch did not exit with 0"
    s.wait_window("main", True)
    assert s.app.poll() is None


def shortcut_toggles_quick_window(s):
    web, _ = start(s)
    s.xdotool("mousemove", "--sync", "200", "900")
    since = web.count()
    s.key("ctrl+alt+p")
    quick = s.wait_window("quick", True)
    # Centred on the 1920x1080 monitor, a quarter of its height down.
    assert (quick["x"], quick["y"]) == ((SCREEN[0] - QUICK_SIZE[0]) // 2, SCREEN[1] // 4), quick
    web.wait_report(heard("quick-shown", "/app/quick"), 10, "quick-shown", since)
    s.key("ctrl+alt+p")
    s.wait_window("quick", False)
    s.key("ctrl+alt+p")
    s.wait_window("quick", True)
    s.x(WM_CLOSE, s.window("quick")["id"])  # a close request hides it
    s.wait_window("quick", False)
    assert s.app.poll() is None
    # Last: taking a screenshot grabs the display, and losing the focus hides the window.
    s.key("ctrl+alt+p")
    s.wait_window("quick", True)
    time.sleep(1)
    s.screenshot("quick-window")


def links_leave_through_the_system_handler(s):
    web, _ = start(s)
    main = s.window("main")
    band = main["height"] // 3
    # A foreign page: it starts to load, goes to the system's handler, and the window goes back.
    since = web.count()
    s.click_at(main["x"] + main["width"] // 2, main["y"] + band // 2)
    wait_until(lambda: "https://foreign.invalid/page?from=app" in s.opened(), 20, "the foreign page in the handler")
    web.wait_report(shown("/app"), 20, "the web app page again", since)
    # A mail link goes to the handler and the page stays.
    s.click_at(main["x"] + main["width"] // 2, main["y"] + band + band // 2)
    wait_until(lambda: "mailto:help@larkvault.example" in s.opened(), 20, "the mail link in the handler")
    # A link that asks for a new tab opens nothing.
    s.click_at(main["x"] + main["width"] // 2, main["y"] + 2 * band + band // 2)
    time.sleep(2)
    assert not any("new-tab" in u for u in s.opened()), s.opened()
    assert s.window("main")["viewable"]


def tray_click_menu_and_lock(s):
    # Spanish with no Spanish locale installed: the pages hear the language the tray speaks.
    s.env["LANGUAGE"] = "es_AR"
    web, app = start(s, tray=True)
    assert app["language"] == "es-AR", app
    s.x(WM_CLOSE, s.window("main")["id"])
    s.wait_window("main", False)
    tray = s.tray_host_window()
    icon = (tray["x"] + tray["width"] // 2, tray["y"] + tray["height"] // 2)
    time.sleep(0.5)
    s.click_at(*icon)  # a left click shows the main window and opens no menu
    s.wait_window("main", True)
    time.sleep(0.5)
    assert not menu_windows(s), "a left click opened a menu"
    s.click_at(*icon, button=3)
    wait_until(lambda: menu_windows(s), 10, "the tray menu")
    time.sleep(0.5)
    s.screenshot("tray-menu")
    since = web.count()
    s.key("Down", "Down", "Down", "Return")  # "Bloquear ahora"
    web.wait_report(heard("lock-vault", "/app"), 10, "lock-vault in the main page", since)
    web.wait_report(heard("lock-vault", "/app/quick"), 10, "lock-vault in the quick page", since)


def tray_quit_saves_window_state(s):
    start(s, tray=True)
    tray = s.tray_host_window()
    time.sleep(0.5)
    s.click_at(tray["x"] + tray["width"] // 2, tray["y"] + tray["height"] // 2, button=3)
    wait_until(lambda: menu_windows(s), 10, "the tray menu")
    s.key("Up", "Return")  # the last item: quit
    assert s.app.wait(20) == 0, "quit did not exit with 0"
    files = glob.glob(os.path.join(s.home, "**", ".window-state.json"), recursive=True, include_hidden=True)
    assert files, "no .window-state.json"
    with open(files[0]) as f:
        state = json.load(f)
    assert "main" in state and "quick" not in state, state


def menu_windows(s):
    """Viewable popup windows (override-redirect top-level windows) bigger than a tooltip."""
    found = []
    for line in s.x("xwininfo", "-root", "-children").splitlines():
        parts = line.split()
        if not parts or not parts[0].startswith("0x"):
            continue
        out = s.x("xwininfo", "-id", parts[0], check=False)
        info = s.window_info(parts[0])
        if (info and info["viewable"] and "Override Redirect State: yes" in out
                and info["width"] > 50 and info["height"] > 50):
            found.append(parts[0])
    return found


SCENARIOS = {f.__name__: f for f in [
    start_page_leads_to_web_app, offline_page_then_retry, second_launch_shows_main_window,
    shortcut_toggles_quick_window, links_leave_through_the_system_handler, tray_click_menu_and_lock,
    tray_quit_saves_window_state]}

if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join(SCENARIOS))
        sys.exit(0)
    harness.main(SCENARIOS)
