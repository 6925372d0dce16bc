/*
 * Injects three scripts into the top frame. In the main world, kPageBridgeScript exposes a frozen
 * window.__LARKVAULT_BRIDGE__. Each call posts an "up" message with a fresh id and keeps its
 * resolve and reject in `pending` until a "down" reply carrying that id comes back. In the bridge
 * world, the relay turns each "up" message into the handler's shape, waits for the handler's JSON
 * text and posts it down. __larkvaultDeliver posts events down, and the page script calls the
 * handler of each listed id. A plain object such as {path: "a", n: 1} travels as texts ["path",
 * "a"] and args '{"n":1}'.
 */
#include "desktop/gtk/bridge_scripts.hpp"

namespace lv::desktop::gtk {

// Messages between the page and the relay travel by window.postMessage on
// the top window; each side accepts only messages whose source is that same
// window, so frames cannot take part. Calls carry "up", answers and events
// "down".
const char* const kPageBridgeScript = R"JS((() => {
  if (window !== window.top || Object.prototype.hasOwnProperty.call(window, '__LARKVAULT_BRIDGE__')) return;
  // Everything the bridge needs later is taken now: a page that replaces its
  // own globals or their prototypes' methods afterwards does not reach it.
  const apply = Reflect.apply;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const OwnPromise = Promise;
  const toText = String;
  const isView = ArrayBuffer.isView;
  const bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  const eventData = getter(MessageEvent.prototype, 'data');
  const eventSource = getter(MessageEvent.prototype, 'source');
  const later = setTimeout;
  const table = () => Object.create(null);
  const target = location.origin === 'null' ? '*' : location.origin;
  const post = window.postMessage.bind(window);
  const pending = table();
  const handlers = table();
  let nextId = 1;
  const isBuffer = (v) => {
    try { apply(bufferLength, v, []); return true; } catch (err) { return false; }
  };
  window.addEventListener('message', (e) => {
    if (apply(eventSource, e, []) !== window) return;
    const d = apply(eventData, e, []);
    if (!d || d.__larkvault !== 'down') return;
    if (d.kind === 'reply') {
      const p = pending[d.id];
      if (!p) return;
      delete pending[d.id];
      if (d.ok) p.resolve(d.value); else p.reject(d.value);
    } else if (d.kind === 'event') {
      const ids = d.ids;
      for (let i = 0; i < ids.length; i++) {
        const id = ids[i];
        const h = handlers[id];
        if (!h) continue;
        try { h({ event: d.event, id, payload: d.payload }); } catch (err) { later(() => { throw err; }); }
      }
    }
  });
  // Raw bytes travel to the relay as they are; it encodes them.
  const send = (command, args, resolve, reject) => {
    const id = nextId++;
    try {
      const name = toText(command);
      const msg = isView(args) || isBuffer(args) ? { __larkvault: 'up', id, command: name, bytes: args }
          : { __larkvault: 'up', id, command: name, args };
      pending[id] = { resolve, reject };
      post(msg, target);
    } catch (err) {
      delete pending[id];
      reject(toText(err && err.message || err));
    }
  };
  const invoke = (command, args = {}) => new OwnPromise((resolve, reject) => send(command, args, resolve, reject));
  const listen = (event, handler) => new OwnPromise((resolve, reject) => send('plugin:event|listen', { event }, (id) => {
    handlers[id] = handler;
    resolve(id);
  }, reject));
  const unlisten = (event, id) => {
    delete handlers[id];
    return invoke('plugin:event|unlisten', { event, eventId: id });
  };
  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
  const emitTo = (target_, event, payload) => invoke('plugin:event|emit_to', { target: target_, event, payload });
  Object.defineProperty(window, '__LARKVAULT_BRIDGE__', {
    value: Object.freeze({ invoke, listen, unlisten, emit, emitTo }),
    enumerable: false, configurable: false, writable: false,
  });
})();)JS";

// The page's calls reach the handler as { command, url, args?, texts?,
// bytes? }. The top-level texts of a plain arguments object travel as they
// are, as [key, value, …] in `texts`, and `args` is the JSON of the other
// members: a long text is neither escaped here nor parsed by the shell. A
// text that is not well-formed UTF-16 stays in the JSON, which the shell
// refuses, rather than reach a command changed. Raw bytes become base64.
const char* const kRelayScript = R"JS((() => {
  if (window !== window.top) return;
  const handler = window.webkit.messageHandlers.larkvault;
  const target = location.origin === 'null' ? '*' : location.origin;
  const down = (m) => window.postMessage(Object.assign({ __larkvault: 'down' }, m), target);
  const fail = (id, err) => down({ kind: 'reply', id, ok: false, value: String(err && err.message || err) });
  const base64 = typeof Uint8Array.prototype.toBase64 === 'function' ? (bytes) => bytes.toBase64() : (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const bytesOf = (data) => data instanceof ArrayBuffer ? new Uint8Array(data)
      : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  const message = (d) => {
    const m = { command: String(d.command), url: location.href };
    if (d.bytes instanceof ArrayBuffer || ArrayBuffer.isView(d.bytes)) {
      m.bytes = base64(bytesOf(d.bytes));
      return m;
    }
    let rest = d.args === undefined ? null : d.args;
    if (rest !== null && typeof rest === 'object' && Object.getPrototypeOf(rest) === Object.prototype) {
      const texts = [];
      rest = Object.create(null);
      for (const key of Object.keys(d.args)) {
        const value = d.args[key];
        if (typeof value === 'string' && value.isWellFormed()) texts.push(key, value); else rest[key] = value;
      }
      m.texts = texts;
    }
    m.args = JSON.stringify(rest);
    return m;
  };
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window || !d || d.__larkvault !== 'up') return;
    let body;
    try {
      body = message(d);
    } catch (err) {
      fail(d.id, err);
      return;
    }
    handler.postMessage(body).then((text) => {
      const a = JSON.parse(text);
      down({ kind: 'reply', id: d.id, ok: a.ok, value: a.value });
    }, (err) => fail(d.id, err));
  });
  globalThis.__larkvaultDeliver = (m) => down(Object.assign({ kind: 'event' }, m));
})();)JS";

// Acts only on an unprevented primary click without Meta or Alt, on a link whose target is
// "_blank" or that is clicked with Ctrl or Shift. The link must resolve to http, https, mailto or
// tel, so a "_blank" link with any other scheme is left to the browser. The default action is then
// prevented and the href goes to plugin:opener|open_url. A rejected call is swallowed, so the page
// sees no error.
const char* const kOpenerScript = R"JS((() => {
  if (window !== window.top) return;
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.composedPath().find((n) => n instanceof HTMLAnchorElement || n instanceof SVGAElement ||
                                          (n instanceof HTMLAreaElement));
    if (!a) return;
    const href = a.href instanceof SVGAnimatedString ? a.href.animVal : a.href;
    if (!href) return;
    const targetAttr = a.target instanceof SVGAnimatedString ? a.target.animVal : a.target;
    if (!(targetAttr === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let protocol;
    try { protocol = new URL(href, location.href).protocol; } catch (err) { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(protocol)) return;
    e.preventDefault();
    const bridge = window.__LARKVAULT_BRIDGE__;
    if (bridge) bridge.invoke('plugin:opener|open_url', { url: href }).catch(() => {});
  });
})();)JS";

}  // namespace lv::desktop::gtk
