"""A loopback stand-in for the maker's web application whose pages run the
page commands a test asks for.

Every page reports each show (with a random id of its own) to "/report" and
long-polls "/drive" for jobs addressed to it: invoke a command through the
page bridge, listen to an event, or navigate the page somewhere else. The
answer of each invoke, and each event heard, comes back as a report."""

import http.server
import itertools
import json
import threading
import urllib.parse

_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>{title}</title></head>
<body style="margin:0;height:100vh;background:{colour};color:#fff;font:28px sans-serif">{title}
<script>
const page = String(Math.random()).slice(2);
function report(kind, extra) {{
  const q = new URLSearchParams(Object.assign({{kind, page, path: location.pathname,
                                               search: location.search, hash: location.hash}},
                                              extra || {{}}));
  return fetch('/report?' + q.toString(), {{cache: 'no-store'}}).catch(() => {{}});
}}
addEventListener('pageshow', () => report('shown'));
const bridge = window.__LARKVAULT_BRIDGE__;
const settle = (job, ok, value) => report('answer', {{id: job.id, ok: ok ? '1' : '0',
                                                      value: JSON.stringify(value === undefined ? null : value)}});
async function drive() {{
  for (;;) {{
    let job = null;
    try {{
      const r = await fetch('/drive?page=' + page, {{cache: 'no-store'}});
      if (r.status === 200) job = await r.json();
    }} catch (e) {{
      await new Promise((done) => setTimeout(done, 200));
    }}
    if (!job) continue;
    if (job.navigate) {{ location.href = job.navigate; return; }}
    if (job.listen) {{
      const heard = (e) => report('event', {{event: e.event, payload: JSON.stringify(e.payload)}});
      bridge.listen(job.listen, heard).then((id) => settle(job, true, id), (e) => settle(job, false, e));
      continue;
    }}
    const args = job.bytes ? new Uint8Array(job.bytes) : job.args;
    bridge.invoke(job.command, args).then((v) => settle(job, true, v), (e) => settle(job, false, e));
  }}
}}
if (bridge) drive(); else report('no-bridge');
</script></body></html>"""

PAGES = {"/app": ("Web app", "#1d4ed8"), "/app/quick": ("Quick", "#7c3aed"),
         "/desktop-login": ("Desktop login", "#15803d"), "/login": ("Login", "#b91c1c"),
         "/vault": ("Vault", "#0f766e")}


def foreign_script(origin, command):
    """Invokes `command` and reports the outcome to `origin` as kind "foreign"."""
    return ("const report = (extra) => fetch('" + origin + "/report?' + new URLSearchParams("
            "Object.assign({kind: 'foreign', href: location.href}, extra)), {mode: 'no-cors', cache: 'no-store'});"
            "const b = window.__LARKVAULT_BRIDGE__;"
            "if (!b) report({ok: 'none'}); else b.invoke(" + json.dumps(command) + ", {}).then("
            "(v) => report({ok: '1', value: JSON.stringify(v)}), (e) => report({ok: '0', value: JSON.stringify(e)}));")


def opaque_page(origin, command):
    """A page served sandboxed (an opaque origin) that moves on to a page of
    its own making, a blob: URL of that opaque origin, which invokes `command`."""
    inner = ("<!doctype html><title>Foreign</title><body>foreign<script>" + foreign_script(origin, command) +
             "</" + "script>")
    return ("<!doctype html><title>Opaque</title><body>opaque<script>"
            "const html = " + json.dumps(inner).replace("</", "<\\/") + ";"
            "location.href = URL.createObjectURL(new Blob([html], {type: 'text/html'}));"
            "</script>")


class CommandWebApp:
    def __init__(self, host, port):
        self.origin = f"http://{host}:{port}"
        self.reports = []
        self._jobs = {}  # page id -> list of jobs
        self._ids = itertools.count(1)
        self._cond = threading.Condition()
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _send(self, status, kind=None, body=b"", headers=()):
                try:
                    self.send_response(status)
                    if kind:
                        self.send_header("Content-Type", kind)
                    for name, value in headers:
                        self.send_header(name, value)
                    self.send_header("Content-Length", str(len(body)))
                    self.send_header("Cache-Control", "no-store")
                    self.end_headers()
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # a page that went away while it waited for a job

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
                if url.path == "/report":
                    with app._cond:
                        app.reports.append(query)
                        app._cond.notify_all()
                    self._send(204)
                elif url.path == "/drive":
                    job = app._take_job(query.get("page", ""), 2)
                    if job is None:
                        self._send(204)
                    else:
                        self._send(200, "application/json", json.dumps(job).encode())
                elif url.path == "/opaque":
                    self._send(200, "text/html; charset=utf-8",
                               opaque_page(app.origin, query.get("command", "show_quick")).encode(),
                               [("Content-Security-Policy", "sandbox allow-scripts")])
                elif url.path == "/api/health":
                    self._send(200, "application/json", b'{"ok":true}')
                elif url.path in PAGES:
                    title, colour = PAGES[url.path]
                    self._send(200, "text/html; charset=utf-8", _PAGE.format(title=title, colour=colour).encode())
                else:
                    self._send(404)

        self._server = http.server.ThreadingHTTPServer((host, port), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    def _take_job(self, page, timeout):
        with self._cond:
            if not self._cond.wait_for(lambda: self._jobs.get(page), timeout):
                return None
            return self._jobs[page].pop(0)

    def count(self):
        with self._cond:
            return len(self.reports)

    def wait_report(self, predicate, timeout, what, since=0):
        with self._cond:
            if not self._cond.wait_for(lambda: any(predicate(r) for r in self.reports[since:]), timeout):
                raise AssertionError(f"no report of {what} within {timeout}s; reports: {self.reports}")
            return next(r for r in self.reports[since:] if predicate(r))

    def wait_shown(self, path, timeout=30, since=0):
        """The latest page shown on `path` (after the first `since` reports)."""
        return self.wait_report(lambda r: r.get("kind") == "shown" and r.get("path") == path, timeout,
                                f"a page shown on {path}", since)

    def send(self, page, job):
        with self._cond:
            self._jobs.setdefault(page["page"], []).append(job)
            self._cond.notify_all()

    def invoke(self, page, command, args=None, raw_bytes=None, timeout=20):
        """Has `page` (a "shown" report) invoke `command`; gives (ok, value)."""
        job = {"id": str(next(self._ids)), "command": command, "args": {} if args is None else args}
        if raw_bytes is not None:
            job["bytes"] = list(raw_bytes)
        self.send(page, job)
        answer = self.wait_report(lambda r: r.get("kind") == "answer" and r.get("id") == job["id"], timeout,
                                  f"the answer to {command}")
        return answer["ok"] == "1", json.loads(answer["value"])

    def listen(self, page, event, timeout=20):
        """Has `page` listen to `event`; each delivery is reported as kind
        "event" with the page's id. Gives (ok, listener id or error)."""
        job = {"id": str(next(self._ids)), "listen": event}
        self.send(page, job)
        answer = self.wait_report(lambda r: r.get("kind") == "answer" and r.get("id") == job["id"], timeout,
                                  f"listening to {event}")
        return answer["ok"] == "1", json.loads(answer["value"])

    def navigate(self, page, url):
        self.send(page, {"navigate": url})
