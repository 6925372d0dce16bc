#include "desktop/gtk/bridge_scripts.hpp"

namespace lv::desktop::gtk {

// Messages between the page and the relay travel by window.postMessage on
// the top window; each side accepts only messages whose source is that same
// window, so frames cannot take part. Calls carry "up", answers and events
// "down".
const char* const kPageBridgeScript = R"JS((() => {
  if (window !== window.top || Object.prototype.hasOwnProperty.call(window, '__LARKVAULT_BRIDGE__')) return;
  const target = location.origin === 'null' ? '*' : location.origin;
  const post = window.postMessage.bind(window);
  const pending = new Map();
  const handlers = new Map();
  let nextId = 1;
  const toBase64 = (data) => {
    const bytes = data instanceof ArrayBuffer ? new Uint8Array(data)
        : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window || !d || d.__larkvault !== 'down') return;
    if (d.kind === 'reply') {
      const p = pending.get(d.id);
      if (!p) return;
      pending.delete(d.id);
      if (d.ok) p.resolve(d.value); else p.reject(d.value);
    } else if (d.kind === 'event') {
      for (const id of d.ids) {
        const h = handlers.get(id);
        if (!h) continue;
        try { h({ event: d.event, id, payload: d.payload }); } catch (err) { setTimeout(() => { throw err; }); }
      }
    }
  });
  const invoke = (command, args = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    const msg = { __larkvault: 'up', id, command: String(command) };
    try {
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) msg.bytes = toBase64(args);
      else msg.args = args;
      pending.set(id, { resolve, reject });
      post(msg, target);
    } catch (err) {
      pending.delete(id);
      reject(String(err && err.message || err));
    }
  });
  const listen = (event, handler) => invoke('plugin:event|listen', { event }).then((id) => {
    handlers.set(id, handler);
    return id;
  });
  const unlisten = (event, id) => {
    handlers.delete(id);
    return invoke('plugin:event|unlisten', { event, eventId: id });
  };
  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
  const emitTo = (target_, event, payload) => invoke('plugin:event|emit_to', { target: target_, event, payload });
  Object.defineProperty(window, '__LARKVAULT_BRIDGE__', {
    value: Object.freeze({ invoke, listen, unlisten, emit, emitTo }),
    enumerable: false, configurable: false, writable: false,
  });
})();)JS";

const char* const kRelayScript = R"JS((() => {
  if (window !== window.top) return;
  const handler = window.webkit.messageHandlers.larkvault;
  const target = location.origin === 'null' ? '*' : location.origin;
  const down = (m) => window.postMessage(Object.assign({ __larkvault: 'down' }, m), target);
  const fail = (id, err) => down({ kind: 'reply', id, ok: false, value: String(err && err.message || err) });
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window || !d || d.__larkvault !== 'up') return;
    let body;
    try {
      body = JSON.stringify({ command: String(d.command), args: d.args === undefined ? null : d.args,
                              bytes: typeof d.bytes === 'string' ? d.bytes : null, url: location.href });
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
