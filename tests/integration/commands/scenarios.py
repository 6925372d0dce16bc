"""Integration scenarios of the page commands and the desktop sign-in: the
real program under Xvfb, its pages on a loopback web app standing in for the
maker's origin. Run one with
    scenarios.py PROGRAM ORIGIN ARTIFACTS-DIR SCENARIO
inside a private network namespace (CMake registers each with ctest)."""

import base64
import hashlib
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))

import command_webapp  # noqa: E402


def start(s):
    """Starts the web app and the program; gives the web app and the main window's page."""
    parsed = urllib.parse.urlsplit(s.origin)
    s.web = command_webapp.CommandWebApp(parsed.hostname, parsed.port or 80)
    s.start_app()
    main = s.web.wait_shown("/app")
    s.web.wait_shown("/app/quick")
    s.wait_window("main", True)
    return s.web, main


def opened_after(s, count, what):
    from harness import wait_until
    return wait_until(lambda: s.opened()[count:] or None, 20, what)


def window_and_link_commands(s):
    web, main = start(s)

    assert web.invoke(main, "show_quick") == (True, None)
    s.wait_window("quick", True)
    quick = web.wait_shown("/app/quick")
    # The quick page sends the main window to a page of the web app (asked of
    # a page that stays, so its answer arrives).
    since = web.count()
    assert web.invoke(quick, "show_main", {"path": "/login?error=desktop_auth_invalid"}) == (True, None)
    login = web.wait_shown("/login", since=since)
    assert web.invoke(quick, "hide_quick") == (True, None)
    s.wait_window("quick", False)

    # No path, or one that would leave the origin: shown where it is.
    for args in ({}, {"path": None}, {"path": "//foreign.invalid/x"}):
        assert web.invoke(login, "show_main", args) == (True, None)
    assert web.invoke(login, "show_main", {"path": 7}) == (
        False, "invalid args `path` for command `show_main`: invalid type: integer `7`, expected a string or null")
    assert web.invoke(login, "show_main", raw_bytes=b"\x01\x02") == (
        False, "invalid args `path` for command `show_main`: command show_main expected a value for key path "
               "but the IPC call used a bytes payload")
    # The page was never navigated away from the login page.
    assert [r["path"] for r in web.reports[since:] if r.get("kind") == "shown"] == ["/login"], web.reports[since:]

    count = len(s.opened())
    assert web.invoke(login, "open_external", {"url": "HTTPS://Example.COM/a b?q=1"}) == (True, None)
    assert opened_after(s, count, "the https link in the system handler") == ["https://example.com/a%20b?q=1"]
    assert web.invoke(login, "open_external", {"url": "mailto:help@larkvault.example"}) == (True, None)
    assert opened_after(s, count + 1, "the mail link") == ["mailto:help@larkvault.example"]
    for url, error in (("file:///etc/passwd", "unsupported scheme"), ("javascript:alert(1)", "unsupported scheme"),
                       ("example.com", "relative URL without a base")):
        assert web.invoke(login, "open_external", {"url": url}) == (False, error), url
    # A task command rejects its arguments from its task.
    assert web.invoke(login, "copy_secret", {"text": "s", "seconds": "30"}) == (
        False, "invalid args `seconds` for command `copy_secret`: invalid type: a string, "
               "expected an unsigned 64-bit integer")
    assert len(s.opened()) == count + 2, s.opened()


def challenge_of(verifier):
    return base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()


def sign_in_round_trip(s):
    web, main = start(s)
    count = len(s.opened())
    assert web.invoke(main, "start_oauth", {"provider": "google", "redirect": "/vault"}) == (True, None)
    [start_url] = opened_after(s, count, "the start URL in the system browser")
    prefix = s.origin + "/api/auth/desktop/start?provider=google&challenge="
    assert start_url.startswith(prefix) and start_url.endswith("&redirect=%2Fvault"), start_url
    challenge = start_url[len(prefix):-len("&redirect=%2Fvault")]

    # The browser comes back through a second launch with the deep link.
    since = web.count()
    second = s.spawn([s.program, "larkvault://auth?code=abcd1234"], log="second-launch")
    assert second.wait(20) == 0, "the second launch did not exit with 0"
    landing = web.wait_shown("/desktop-login", since=since)
    assert (landing["search"], landing["hash"]) == ("", "#code=abcd1234"), landing
    ok, verifier = web.invoke(landing, "take_oauth_verifier")
    assert ok and len(verifier) == 43 and challenge_of(verifier) == challenge, (verifier, challenge)
    assert web.invoke(landing, "take_oauth_verifier") == (True, None)

    # A second return with nothing pending has expired.
    since = web.count()
    s.spawn([s.program, "larkvault://auth?code=abcd1234"], log="third-launch").wait(20)
    expired = web.wait_shown("/login", since=since)
    assert expired["search"] == "?error=desktop_auth_expired", expired


def foreign_page_is_refused(s):
    """A page whose origin is none of the granted ones (an opaque origin: a
    blob: page made by a sandboxed page) is refused before any command runs."""
    web, main = start(s)
    since = web.count()
    web.navigate(main, s.origin + "/opaque?command=show_quick")
    report = web.wait_report(lambda r: r.get("kind") == "foreign", 20, "the foreign page's call", since)
    assert report.get("href", "").startswith("blob:null/"), report
    assert (report.get("ok"), report.get("value")) == ("0", '"Command show_quick not allowed by ACL"'), report
    quick = s.window("quick")  # built hidden: its X window may not exist yet
    assert quick is None or not quick["viewable"], quick


SCENARIOS = {f.__name__: f for f in [window_and_link_commands, sign_in_round_trip, foreign_page_is_refused]}

if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join(SCENARIOS))
        sys.exit(0)
    import harness
    harness.main(SCENARIOS)
