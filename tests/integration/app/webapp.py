"""A loopback stand-in for the maker's web application.

Serves the paths the program relies on ("/api/health", "/app", "/app/quick")
and records what the pages report through "/report" (their loads, the
origin global and the events they hear), so a test can wait for them."""

import http.server
import json
import threading
import urllib.parse

# Reported by every page on each show (also when it comes back from history).
_REPORT_SCRIPT = """
<script>
function report(kind, extra) {
  const q = new URLSearchParams(Object.assign({kind, path: location.pathname,
      origin: String(window.__LARKVAULT_ORIGIN__), language: navigator.language}, extra || {}));
  fetch('/report?' + q.toString(), {cache: 'no-store'});
}
addEventListener('pageshow', () => report('shown'));
const bridge = window.__LARKVAULT_BRIDGE__;
if (bridge) {
  for (const name of ['lock-vault', 'quick-shown']) {
    bridge.listen(name, (e) => report('event', {event: e.event, payload: JSON.stringify(e.payload)}))
      .catch((err) => report('listen-failed', {event: name, error: String(err)}));
  }
} else {
  report('no-bridge');
}
</script>
"""

# The main page: three full-width bands to click, one per kind of link.
APP_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Web app</title>
<style>
html, body { margin: 0; height: 100%; font: 28px sans-serif; }
a { display: flex; align-items: center; justify-content: center; height: 33.3vh; color: #fff;
    text-decoration: none; }
#foreign { background: #1d4ed8; } #mail { background: #15803d; } #blank { background: #b91c1c; }
</style></head><body>
<a id="foreign" href="https://foreign.invalid/page?from=app">foreign page</a>
<a id="mail" href="mailto:help@larkvault.example">mail link</a>
<a id="blank" href="https://foreign.invalid/new-tab" target="_blank">new tab link</a>
""" + _REPORT_SCRIPT + "</body></html>"

QUICK_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Quick</title>
<style>html, body { margin: 0; height: 100%; background: #7c3aed; color: #fff; font: 32px sans-serif; }
body { display: flex; align-items: center; justify-content: center; }</style></head>
<body>quick search""" + _REPORT_SCRIPT + "</body></html>"


class WebApp:
    def __init__(self, host, port):
        self.reports = []
        self.requests = []
        self._cond = threading.Condition()
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                with app._cond:
                    app.requests.append(url.path)
                    app._cond.notify_all()
                if url.path == "/report":
                    report = dict(urllib.parse.parse_qsl(url.query))
                    with app._cond:
                        app.reports.append(report)
                        app._cond.notify_all()
                    self.send_response(204)
                    self.end_headers()
                    return
                pages = {"/api/health": ("application/json", json.dumps({"ok": True})),
                         "/app": ("text/html", APP_PAGE), "/app/quick": ("text/html", QUICK_PAGE)}
                if url.path not in pages:
                    self.send_error(404)
                    return
                kind, body = pages[url.path]
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Type", kind + "; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(data)

        self._server = http.server.ThreadingHTTPServer((host, port), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    def wait_report(self, predicate, timeout, what, since=0):
        """Waits for a report (a dict) after the first `since` that satisfies `predicate`."""
        with self._cond:
            found = self._cond.wait_for(
                lambda: any(predicate(r) for r in self.reports[since:]), timeout)
            if not found:
                raise AssertionError(f"no report of {what} within {timeout}s; reports: {self.reports}")
            return next(r for r in self.reports[since:] if predicate(r))

    def count(self):
        with self._cond:
            return len(self.reports)
