// A loopback stand-in for the web application, a server for the built-in
// pages, and a headless Chromium to open them in.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const SHELL_DIR = fileURLToPath(new URL("../../shell/", import.meta.url));
const MEDIA_TYPES = { ".html": "text/html; charset=utf-8", ".svg": "image/svg+xml" };

function listen(handler) {
  return new Promise((resolve) => {
    const server = createServer(handler);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

const originOf = (server) => `http://127.0.0.1:${server.address().port}`;

// The web application: "/api/health" answers with `healthStatus` and the
// given extra headers; every request is recorded.
export async function startWebApp() {
  const app = { healthStatus: 200, healthHeaders: {}, requests: [] };
  app.server = await listen((req, res) => {
    app.requests.push({ path: req.url, headers: req.headers });
    if (req.url === "/api/health") {
      res.writeHead(app.healthStatus, app.healthHeaders);
      res.end("health");
    } else if (req.url === "/app") {
      res.writeHead(200, { "content-type": "text/html" });
      res.end("<!doctype html><title>web app</title>");
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  app.origin = originOf(app.server);
  app.healthProbes = () => app.requests.filter((r) => r.path === "/api/health");
  return app;
}

// Serves shell/ as the build embeds it: the start page's own copy of the
// origin is filled in with `builtInOrigin`.
export async function startPageServer(builtInOrigin) {
  const server = await listen(async (req, res) => {
    const name = new URL(req.url, "http://x").pathname.slice(1);
    const type = MEDIA_TYPES[name.slice(name.lastIndexOf("."))];
    if (!["index.html", "offline.html", "icon.svg"].includes(name)) {
      res.writeHead(404);
      res.end();
      return;
    }
    const text = (await readFile(SHELL_DIR + name, "utf8")).replaceAll("@LARKVAULT_ORIGIN@", builtInOrigin);
    res.writeHead(200, { "content-type": type });
    res.end(text);
  });
  return { server, origin: originOf(server) };
}

// A loopback port with nothing listening on it: connections are refused.
export async function closedPortOrigin() {
  const server = await listen(() => {});
  const origin = originOf(server);
  await new Promise((resolve) => server.close(resolve));
  return origin;
}

// Playwright starts the browser with a fresh profile of its own.
export function launchChromium() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
}

// What the main window's initialisation script does: the page global, set
// in the top frame only, before the page's own scripts.
export function originGlobalScript(origin) {
  return `if (window === window.top) { window.__LARKVAULT_ORIGIN__ = ${JSON.stringify(origin)}; }`;
}

// Makes navigator.language read exactly `language`, for values a browser
// locale cannot express (upper case, empty).
export function languageScript(language) {
  return `Object.defineProperty(Navigator.prototype, "language", { get: () => ${JSON.stringify(language)} });`;
}
