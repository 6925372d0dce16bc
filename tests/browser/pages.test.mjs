// The built-in start and offline pages in headless Chromium, against a
// loopback stand-in for the web application.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  closedPortOrigin, languageScript, launchChromium, originGlobalScript, startPageServer, startWebApp,
} from "./support.mjs";

let browser, app, pages, unreachable;

before(async () => {
  app = await startWebApp();
  pages = await startPageServer(app.origin);
  unreachable = await closedPortOrigin();
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  app?.server.close();
  pages?.server.close();
});

// A page in a fresh context; `scripts` run in it before the page's own.
async function openPage({ scripts = [], ...options } = {}) {
  const context = await browser.newContext(options);
  for (const script of scripts) await context.addInitScript(script);
  const page = await context.newPage();
  return { context, page };
}

async function withPage(options, body) {
  const { context, page } = await openPage(options);
  try {
    await body(page, context);
  } finally {
    await context.close();
  }
}

const offlineUrl = () => `${pages.origin}/offline.html`;
const TEXTS = {
  es: ["Sin conexión", "No pudimos conectar con Larkvault. Revisá tu conexión a internet y volvé a intentar.", "Reintentar", "Conectando…"],
  en: ["You're offline", "We couldn't reach Larkvault. Check your internet connection and try again.", "Try again", "Connecting…"],
};

async function shownTexts(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    texts: ["title", "message", "retry"].map((id) => document.getElementById(id).textContent),
  }));
}

describe("start page", () => {
  test("moves on to /app whenever the site answers, whatever the status", async () => {
    for (const status of [200, 503, 404]) {
      app.healthStatus = status;
      await withPage({ scripts: [originGlobalScript(app.origin)] }, async (page) => {
        await page.goto(`${pages.origin}/index.html`);
        await page.waitForURL(`${app.origin}/app`);
      });
    }
    app.healthStatus = 200;
  });

  test("probes without CORS and without the HTTP cache", async () => {
    app.requests.length = 0;
    app.healthHeaders = { "cache-control": "public, max-age=3600" };
    await withPage({ scripts: [originGlobalScript(app.origin)] }, async (page) => {
      for (let load = 0; load < 2; load++) {
        await page.goto(`${pages.origin}/index.html`);
        await page.waitForURL(`${app.origin}/app`);
      }
    });
    app.healthHeaders = {};
    const probes = app.healthProbes();
    assert.equal(probes.length, 2, "the second probe must not come from the cache");
    for (const probe of probes) assert.equal(probe.headers["sec-fetch-mode"], "no-cors");
  });

  test("a refused connection goes to the offline page, replacing the start page", async () => {
    await withPage({ scripts: [originGlobalScript(unreachable)] }, async (page) => {
      await page.goto(`${pages.origin}/offline.html`);  // a page to go back to
      await page.goto(`${pages.origin}/index.html`);
      await page.waitForURL(offlineUrl());
      await page.goBack();
      assert.equal(page.url(), offlineUrl(), "going back must skip the start page");
    });
  });

  test("an absent or empty page global falls back to the page's own origin", async () => {
    for (const scripts of [[], [originGlobalScript("")]]) {
      await withPage({ scripts }, async (page) => {
        await page.goto(`${pages.origin}/index.html`);
        await page.waitForURL(`${app.origin}/app`);
      });
    }
  });

  test("the page global reaches the top frame only", async () => {
    await withPage({ scripts: [originGlobalScript(unreachable)] }, async (page) => {
      await page.goto(`${pages.origin}/offline.html`);
      const inFrame = await page.evaluate(async () => {
        const frame = document.createElement("iframe");
        frame.src = "icon.svg";
        await new Promise((resolve) => { frame.onload = resolve; document.body.append(frame); });
        return [window.__LARKVAULT_ORIGIN__, frame.contentWindow.__LARKVAULT_ORIGIN__];
      });
      assert.deepEqual(inFrame, [unreachable, undefined]);
    });
  });

  test("follows the colour scheme while it probes", async () => {
    for (const [colorScheme, background] of [["dark", "rgb(15, 23, 42)"], ["light", "rgb(248, 250, 252)"]]) {
      await withPage({ colorScheme }, async (page) => {
        await page.route(`${app.origin}/**`, () => {});  // the probe never settles
        await page.route("**/api/health", () => {});
        await page.goto(`${pages.origin}/index.html`);
        const colours = await page.evaluate(() =>
          [document.documentElement, document.body].map((e) => getComputedStyle(e).backgroundColor));
        assert.deepEqual(colours, [background, background], colorScheme);
      });
    }
  });
});

describe("offline page", () => {
  test("speaks Spanish for es and no language, English otherwise", async () => {
    const cases = [
      { options: { locale: "es-AR" }, lang: "es" },
      { options: { locale: "es-ES" }, lang: "es" },
      { options: { scripts: [languageScript("ES")] }, lang: "es" },
      { options: { scripts: [languageScript("")] }, lang: "es" },
      { options: { locale: "en-US" }, lang: "en" },
      { options: { locale: "pt-BR" }, lang: "en" },
      { options: { scripts: [languageScript("eS-419")] }, lang: "es" },
      { options: { scripts: [languageScript("eu")] }, lang: "en" },
    ];
    for (const { options, lang } of cases) {
      await withPage(options, async (page) => {
        await page.goto(offlineUrl());
        assert.deepEqual(await shownTexts(page), { lang, texts: TEXTS[lang].slice(0, 3) }, JSON.stringify(options));
      });
    }
  });

  // While the start page is loading, the old page cannot be asked anything,
  // so the button's state is reported by a listener that runs right after the
  // page's own (document, bubble phase) and the start page is held back.
  const REPORT_BUTTON = `document.addEventListener("click", () => {
      const b = document.getElementById("retry");
      if (b) window.reportButton([b.disabled, b.textContent]);
    });`;

  test("a retry disables the button, shows the connecting text and probes again", async () => {
    for (const [locale, lang] of [["es-AR", "es"], ["en-US", "en"]]) {
      await withPage({ locale, scripts: [originGlobalScript(unreachable), REPORT_BUTTON] }, async (page) => {
        let reported;
        const report = new Promise((resolve) => { reported = resolve; });
        await page.exposeFunction("reportButton", (state) => reported(state));
        await page.goto(offlineUrl());
        let release;
        const held = new Promise((resolve) => { release = resolve; });
        await page.route("**/index.html", async (route) => { await held; await route.continue(); });
        const box = await page.locator("#retry").boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);  // does not wait for the load
        assert.deepEqual(await report, [true, TEXTS[lang][3]]);
        // The start page fails again and brings a fresh offline page.
        const fresh = page.waitForEvent("framenavigated", (frame) => frame === page.mainFrame() && frame.url() === offlineUrl());
        release();
        await fresh;
        await page.waitForLoadState();
        assert.deepEqual(await shownTexts(page), { lang, texts: TEXTS[lang].slice(0, 3) });
        assert.equal(await page.locator("#retry").isEnabled(), true);
      });
    }
  });

  test("the network coming back retries without a click", async () => {
    await withPage({ scripts: [originGlobalScript(app.origin)] }, async (page, context) => {
      await page.goto(offlineUrl());
      await context.setOffline(true);
      await context.setOffline(false);
      await page.waitForURL(`${app.origin}/app`);
    });
  });

  test("looks right in both colour schemes", async () => {
    const expected = {
      light: { bg: "rgb(248, 250, 252)", text: "rgb(15, 23, 42)", muted: "rgb(100, 116, 139)", accent: "rgb(2, 132, 199)", accentText: "rgb(255, 255, 255)" },
      dark: { bg: "rgb(15, 23, 42)", text: "rgb(248, 250, 252)", muted: "rgb(148, 163, 184)", accent: "rgb(56, 189, 248)", accentText: "rgb(15, 23, 42)" },
    };
    for (const colorScheme of ["light", "dark"]) {
      await withPage({ colorScheme, locale: "es-AR", viewport: { width: 1200, height: 800 } }, async (page) => {
        await page.goto(offlineUrl());
        await page.waitForFunction(() => document.querySelector("img").complete);
        const seen = await page.evaluate(() => {
          const style = (id) => getComputedStyle(document.querySelector(id));
          const box = (id) => document.querySelector(id).getBoundingClientRect();
          return {
            colours: {
              bg: style("body").backgroundColor, text: style("body").color, muted: style("#message").color,
              accent: style("#retry").backgroundColor, accentText: style("#retry").color,
            },
            image: [box("img").width, box("img").height, document.querySelector("img").naturalWidth > 0],
            centred: Math.abs(box("#retry").left + box("#retry").width / 2 - window.innerWidth / 2) < 1,
            buttonWidth: box("#retry").width >= 200,
            selectable: style("body").userSelect,
          };
        });
        assert.deepEqual(seen.colours, expected[colorScheme], colorScheme);
        assert.deepEqual(seen.image, [72, 72, true]);
        assert.ok(seen.centred && seen.buttonWidth);
        assert.equal(seen.selectable, "none");
        await page.screenshot({ path: `out/offline-${colorScheme}.png` });
      });
    }
  });
});
