"""Installing on Linux: scripts/install-user puts the program built with the
loopback origin, its desktop entry and its icons under a scratch prefix and
registers the entry for the sign-in links, in scratch XDG folders; the
system's own link openers then reach the running program through it. Run one
with
    scenarios.py BUILD-DIR ORIGIN ARTIFACTS-DIR SCENARIO
inside a private network namespace (CMake registers each with ctest)."""

import importlib.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INSTALL_USER = os.path.join(HERE, "..", "..", "..", "scripts", "install-user")
ENTRY = "ar.com.larkvault.desktop.desktop"
ICON = "ar.com.larkvault.desktop"
SCHEME = "x-scheme-handler/larkvault"
ICON_SIZES = {"32x32": 32, "128x128": 128, "256x256": 256}
INSTALLED = {"bin/larkvault", "share/applications/" + ENTRY,
             *(f"share/icons/hicolor/{size}/apps/{ICON}.png" for size in ICON_SIZES)}

sys.path.insert(0, os.path.join(HERE, "..", "app"))
import harness  # noqa: E402


def _commands_scenarios():
    """The sign-in steps of the page commands' scenarios, reused as they are."""
    folder = os.path.join(HERE, "..", "commands")
    sys.path.insert(0, folder)
    spec = importlib.util.spec_from_file_location("command_scenarios", os.path.join(folder, "scenarios.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def install_user(env, build, *args):
    done = subprocess.run([INSTALL_USER, "--build-dir", build, *args], env=env, capture_output=True, text=True)
    assert done.returncode == 0, f"install-user {args} failed: {done.stdout}{done.stderr}"
    return done.stdout


def query_default(env):
    return subprocess.run(["xdg-mime", "query", "default", SCHEME], env=env,
                          capture_output=True, text=True, check=True).stdout.strip()


def installed_under(prefix):
    """The files under `prefix`, but the applications folder's cache that
    registering writes (it stays, as the cache of that folder)."""
    found = {os.path.relpath(os.path.join(d, f), prefix) for d, _, names in os.walk(prefix) for f in names}
    return found - {"share/applications/mimeinfo.cache"}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


def entry_keys(path):
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


# -- without a display ----------------------------------------------------------

def install_registers_and_uninstall_removes(build, root):
    """Into ~/.local, where xdg-utils' own lookup finds it. (That lookup can't
    read a quoted Exec=; a home with a blank is the GIO scenario's.)"""
    home = os.path.join(root, "ana")
    env = {"PATH": os.environ["PATH"], "HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_DIRS": "/usr/share",
           "XDG_CURRENT_DESKTOP": "X-Generic"}
    os.makedirs(env["XDG_CONFIG_HOME"])
    mimeapps = os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list")
    # The user's other defaults, and a stale handler of our scheme.
    with open(mimeapps, "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=browser.desktop\n" + SCHEME + "=stale.desktop\n")
    prefix = os.path.join(home, ".local")

    install_user(env, build)
    # The install's own files and nothing else: no autostart entry either.
    assert installed_under(prefix) == INSTALLED, installed_under(prefix)
    assert not os.path.exists(os.path.join(env["XDG_CONFIG_HOME"], "autostart"))
    for size, edge in ICON_SIZES.items():
        assert png_size(os.path.join(prefix, f"share/icons/hicolor/{size}/apps/{ICON}.png")) == (edge, edge), size
    program = os.path.join(prefix, "bin", "larkvault")
    assert os.access(program, os.X_OK)

    entry = os.path.join(env["XDG_DATA_HOME"], "applications", ENTRY)
    validate = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    assert validate.returncode == 0 and validate.stdout == "", validate.stdout + validate.stderr
    keys = entry_keys(entry)
    assert (keys["Type"], keys["Name"], keys["Icon"], keys["MimeType"]) == (
        "Application", "Larkvault", ICON, SCHEME + ";"), keys
    assert keys["Exec"] == f"{program} %u", keys["Exec"]
    assert query_default(env) == ENTRY
    with open(os.path.join(prefix, "share", "applications", "mimeinfo.cache")) as f:
        assert f"{SCHEME}={ENTRY};" in f.read().splitlines()

    install_user(env, build)  # again, as after an update: still one default
    with open(mimeapps) as f:
        assert f.read().count(SCHEME + "=") == 1

    install_user(env, build, "--uninstall")
    assert installed_under(prefix) == set(), installed_under(prefix)
    assert query_default(env) == ""
    with open(mimeapps) as f:
        assert "x-scheme-handler/https=browser.desktop" in f.read().splitlines()


# -- under Xvfb, with the installed program running ------------------------------

def sign_in_returns_through(s, build, opener, prefix=None):
    """Installs, starts the installed program, starts a sign-in and has
    `opener` open the browser's return link: it lands on the sign-in path."""
    commands = _commands_scenarios()
    install_user(s.env, build, *(["--prefix", prefix] if prefix else []))
    prefix = prefix or os.path.join(s.home, ".local")
    s.program = os.path.join(prefix, "bin", "larkvault")
    web, main = commands.start(s)
    count = len(s.opened())
    assert web.invoke(main, "start_oauth", {"provider": "google"}) == (True, None)
    [start_url] = commands.opened_after(s, count, "the start URL in the system browser")
    challenge = start_url.split("challenge=", 1)[1].split("&", 1)[0]

    since = web.count()
    link = subprocess.run([*opener, "larkvault://auth?code=abcd1234"], env=s.env, capture_output=True, text=True,
                          timeout=30)
    assert link.returncode == 0, link.stdout + link.stderr
    landing = web.wait_shown("/desktop-login", since=since)
    assert (landing["search"], landing["hash"]) == ("", "#code=abcd1234"), landing
    ok, verifier = web.invoke(landing, "take_oauth_verifier")
    assert ok and commands.challenge_of(verifier) == challenge, (verifier, challenge)
    assert s.app.poll() is None, "the running instance ended"
    # Docks match the program's windows to the entry by their class.
    wm_class = s.x("xprop", "-id", s.wait_window("main", True)["id"], "WM_CLASS")
    entry = entry_keys(os.path.join(prefix, "share", "applications", ENTRY))
    assert wm_class.strip().endswith(f'"{entry["StartupWMClass"]}"'), (wm_class, entry)
    s.screenshot("landing")


def xdg_open_hands_the_link_to_the_running_instance(s, build):
    sign_in_returns_through(s, build, ["xdg-open"])
    assert query_default(s.env) == ENTRY


def gio_open_through_a_prefix_with_blanks(s, build):
    """GIO reads Exec= as desktops do (xdg-open hands links to it on GNOME),
    so the quoting of a program path with a blank is read back whole."""
    prefix = os.path.join(s.root, "opt", "Lark Vault")
    s.env["XDG_DATA_DIRS"] = os.path.join(prefix, "share") + ":/usr/share"
    # No session bus: GIO would otherwise start one for the launch.
    s.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    sign_in_returns_through(s, build, ["gio", "open"], prefix=prefix)
    default = s.x("gio", "mime", SCHEME).splitlines()[0]  # its wording is translated; the entry ends it
    assert default.split()[-1] == ENTRY, default
    install_user(s.env, build, "--prefix", prefix, "--uninstall")
    assert installed_under(prefix) == set(), installed_under(prefix)
    assert ENTRY not in s.x("gio", "mime", SCHEME), s.x("gio", "mime", SCHEME)


HEADLESS = {f.__name__: f for f in [install_registers_and_uninstall_removes]}
ON_A_DISPLAY = {f.__name__: f for f in [xdg_open_hands_the_link_to_the_running_instance,
                                        gio_open_through_a_prefix_with_blanks]}


def main():
    """argv: BUILD-DIR ORIGIN ARTIFACTS-DIR SCENARIO"""
    build, origin, artifacts, name = sys.argv[1:5]
    if name in HEADLESS:
        root = tempfile.mkdtemp(prefix="larkvault-install-")
        try:
            HEADLESS[name](build, root)
        finally:
            shutil.rmtree(root, ignore_errors=True)
    else:
        scenario = ON_A_DISPLAY[name]
        harness.main({name: lambda s: scenario(s, build)})
        return
    print(f"{name}: passed")


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join([*HEADLESS, *ON_A_DISPLAY]))
        sys.exit(0)
    main()
