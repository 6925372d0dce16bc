"""Integration scenarios of the native services in the real program: the
secret clipboard read by another program (xclip), Windows Hello absent, launch
at login through the XDG autostart entry, and the lock watcher fed by a
stand-in for logind and the screen saver on private D-Bus buses. Run one with
    scenarios.py PROGRAM ORIGIN ARTIFACTS-DIR FAKE-SESSION-SERVICES SCENARIO
inside a private network namespace (CMake registers each with ctest)."""

import os
import subprocess
import sys
import time
import urllib.parse

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "app"))
sys.path.insert(0, os.path.join(here, "..", "commands"))

import command_webapp  # noqa: E402
import harness  # noqa: E402
from harness import wait_until  # noqa: E402

FAKE_SESSION_SERVICES = None  # set from the command line

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start(s):
    """Starts the web app and the program; gives the web app and both windows' pages."""
    parsed = urllib.parse.urlsplit(s.origin)
    s.web = command_webapp.CommandWebApp(parsed.hostname, parsed.port or 80)
    s.start_app()
    main = s.web.wait_shown("/app")
    quick = s.web.wait_shown("/app/quick")
    return s.web, main, quick


def pasted(s, target="UTF8_STRING", readers=1):
    """What another program reads from the clipboard, or None; with several
    readers at once, what each reads."""
    procs = [subprocess.Popen(["xclip", "-o", "-selection", "clipboard", "-t", target], env=s.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) for _ in range(readers)]
    texts = []
    for proc in procs:
        try:
            out, _ = proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            for p in procs:
                p.kill()
            raise AssertionError("a program reading the clipboard got no answer from its owner") from None
        texts.append(out.decode() if proc.returncode == 0 else None)
    return texts[0] if readers == 1 else texts


def secret_clipboard(s):
    web, main, quick = start(s)
    assert web.invoke(quick, "copy_secret", {"text": "hunter2 \u00e4\U0001F511", "seconds": 2}) == (True, None)
    assert pasted(s) == "hunter2 \u00e4\U0001F511"
    assert pasted(s, "x-kde-passwordManagerHint") == "secret"
    assert "x-kde-passwordManagerHint" in pasted(s, "TARGETS")
    # Programs reading the clipboard right as it is cleared all get an answer.
    wait_until(lambda: pasted(s, readers=4) == [None] * 4, 20, "the clear after two seconds", interval=0.01)

    # Something else copied before the delay ends stays.
    assert web.invoke(main, "copy_secret", {"text": "hunter2", "seconds": 1}) == (True, None)
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"shopping list", env=s.env, check=True,
                   timeout=10)
    wait_until(lambda: pasted(s) == "shopping list", 10, "the other program's copy")
    time.sleep(2.5)  # past the secret's delay: its clear has run and found the clipboard changed
    assert pasted(s) == "shopping list"

    # (A page cannot send 30.0: its JSON of the number is 30.)
    for seconds in (-1, 2.5, "30", None):
        ok, error = web.invoke(main, "copy_secret", {"text": "x", "seconds": seconds})
        assert not ok and error.startswith("invalid args `seconds` for command `copy_secret`: "), (seconds, error)
    assert pasted(s) == "shopping list"


def windows_hello_is_absent(s):
    web, main, quick = start(s)
    for page in (main, quick):
        assert web.invoke(page, "biometric_status") == (True, {"available": False, "kind": "none"})
        assert web.invoke(page, "biometric_authenticate", {"reason": "Unlock your vault"}) == (True, False)
    ok, error = web.invoke(main, "biometric_authenticate", {})
    assert not ok and error == ("invalid args `reason` for command `biometric_authenticate`: "
                                "command biometric_authenticate missing required key reason"), error


def launch_at_login(s):
    web, main, quick = start(s)
    entry = os.path.join(s.env["XDG_CONFIG_HOME"], "autostart", "Larkvault.desktop")
    assert web.invoke(main, "autostart_enabled") == (True, False)
    assert web.invoke(main, "set_autostart", {"enabled": False}) == (True, None), "off without an entry"
    assert web.invoke(main, "set_autostart", {"enabled": True}) == (True, None)
    with open(entry) as f:
        text = f.read()
    assert any(line.startswith("Exec=") and os.path.basename(s.program) in line for line in text.splitlines()), text
    assert web.invoke(quick, "autostart_enabled") == (True, True)
    ok, error = web.invoke(main, "set_autostart", {"enabled": "true"})
    assert not ok and error.startswith("invalid args `enabled` for command `set_autostart`: "), error
    assert web.invoke(quick, "set_autostart", {"enabled": False}) == (True, None)
    assert not os.path.exists(entry)
    assert web.invoke(main, "autostart_enabled") == (True, False)


def private_bus(s, name):
    """A D-Bus message bus of the test's own; gives its address."""
    config = os.path.join(s.root, name + ".conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG)
    address = "unix:path=" + os.path.join(s.root, name + "_socket")
    s.spawn(["dbus-daemon", "--nofork", "--config-file=" + config, "--address=" + address], log=name)
    wait_until(lambda: os.path.exists(address[len("unix:path="):]), 10, f"the {name}")
    return address


def lock_vault_from_the_system(s):
    env = dict(s.env)
    env["DBUS_SYSTEM_BUS_ADDRESS"] = private_bus(s, "system_bus")
    env["DBUS_SESSION_BUS_ADDRESS"] = private_bus(s, "session_bus")
    services = subprocess.Popen([FAKE_SESSION_SERVICES], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                text=True, bufsize=1)
    s._procs.append(services)
    assert services.stdout.readline().strip() == "ready"

    def send(command):
        services.stdin.write(command + "\n")
        services.stdin.flush()
        assert services.stdout.readline().strip() == "sent", command

    s.env = env  # the program's buses
    web, main, quick = start(s)
    assert services.stdout.readline().strip() == "asked", "the lock watcher asks logind for its session"
    for page in (main, quick):
        ok, _ = web.listen(page, "lock-vault")
        assert ok

    def heard(since):
        events = [r for r in web.reports[since:] if r.get("kind") == "event" and r.get("event") == "lock-vault"]
        pages = sorted(r["page"] for r in events)
        return pages == sorted([main["page"], quick["page"]]) and all(r["payload"] == "null" for r in events)

    for trigger in ("lock", "sleep", "saver-on"):
        since = web.count()
        send(trigger)
        wait_until(lambda: heard(since), 20, f"lock-vault on both pages after {trigger}")

    # Unlock, wake and the screen saver going off lock nothing.
    since = web.count()
    for quiet in ("unlock", "wake", "saver-off"):
        send(quiet)
    time.sleep(1)
    assert not [r for r in web.reports[since:] if r.get("kind") == "event"], web.reports[since:]


SCENARIOS = {f.__name__: f for f in [secret_clipboard, windows_hello_is_absent, launch_at_login,
                                     lock_vault_from_the_system]}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print("\n".join(SCENARIOS))
    else:
        FAKE_SESSION_SERVICES = sys.argv.pop(4)
        harness.main(SCENARIOS)
