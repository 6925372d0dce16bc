/*
 * Receives the relay script's message from WebKit, turns it into a page call for the bridge core,
 * and answers through WebKit's reply. receive_relay_message wraps the reply in a shared
 * PendingReply and builds a Responder that hands the answer to the main thread. It then checks the
 * window and the message's shape with read_relay_message before passing a PageMessage to
 * receive_page_call. That PageMessage's string views point into GBytes owned by the RelayMessage
 * `m`, which lives until receive_relay_message returns.
 */
#include "desktop/gtk/bridge_gtk.hpp"

#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/page_bridge.hpp"

namespace lv::desktop::gtk {
namespace {

// An answer the page waits for; sent once, on the main thread.
class PendingReply {
 public:
  // Takes its own references to the reply and the context so both outlive WebKit's callback; the
  // destructor drops them.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // The relay reads {"ok": …, "value": …}.
  void send(bool ok, const Json& value) {
    Json body{{"ok", ok}, {"value", value}};
    // Invalid UTF-8 inside a string is replaced instead of throwing, so a bad text cannot stop the
    // answer.
    std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The relay gets the answer as one JavaScript string and runs JSON.parse on it.
    JSCValue* v = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, v);
    g_object_unref(v);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

struct UnrefBytes {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
// A JavaScript string as UTF-8, its length included: a text may hold NUL.
using Text = std::unique_ptr<GBytes, UnrefBytes>;

// Borrows the bytes: the view is valid only while `text` holds its GBytes.
std::string_view view(const Text& text) {
  gsize size = 0;
  const void* data = g_bytes_get_data(text.get(), &size);
  return {static_cast<const char*>(data), size};
}

struct UnrefValue {
  void operator()(JSCValue* value) const { g_object_unref(value); }
};
using Value = std::unique_ptr<JSCValue, UnrefValue>;

// Only strings: nothing else is converted. The relay sends only well-formed
// texts this way, so the conversion to UTF-8 loses nothing.
Text text_of(const Value& value) {
  // A missing property comes back as undefined and so gives a null Text, the same as any
  // non-string.
  return jsc_value_is_string(value.get()) ? Text(jsc_value_to_string_as_bytes(value.get())) : nullptr;
}

Text property_text(JSCValue* object, const char* name) { return text_of(Value(jsc_value_object_get_property(object, name))); }

// The relay's message (kRelayScript): { command, url, args?, texts?, bytes? }
// with `texts` as [key, value, key, value, …].
struct RelayMessage {
  Text command, url, args, bytes;
  std::vector<Text> texts;  // keys and values, as they came
  std::vector<detail::TextArg> text_args;
};

std::optional<RelayMessage> read_relay_message(JSCValue* message) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  RelayMessage m{property_text(message, "command"), property_text(message, "url"), property_text(message, "args"),
                 property_text(message, "bytes"), {}, {}};
  // Only command and url are required; a null args or bytes just means that member was not sent.
  if (!m.command || !m.url) return std::nullopt;
  Value list(jsc_value_object_get_property(message, "texts"));
  if (jsc_value_is_array(list.get())) {
    Value length(jsc_value_object_get_property(list.get(), "length"));
    const int count = jsc_value_to_int32(length.get());
    // Keys and values come in pairs, so an odd length is malformed: four entries give two
    // TextArgs.
    if (count < 0 || count % 2 != 0) return std::nullopt;
    m.texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      m.texts.push_back(text_of(Value(jsc_value_object_get_property_at_index(list.get(), static_cast<guint>(i)))));
      // One non-string entry rejects the whole message rather than dropping a key or value.
      if (!m.texts.back()) return std::nullopt;
    }
    // Views are taken only after every push: moving a unique_ptr on reallocation leaves its GBytes
    // where they are, so the views stay valid.
    for (std::size_t i = 0; i < m.texts.size(); i += 2) m.text_args.push_back({view(m.texts[i]), view(m.texts[i + 1])});
  }
  return m;
}

}  // namespace

void receive_relay_message(GtkBackend& backend, const std::shared_ptr<detail::WindowCore>& window, JSCValue* message,
                           WebKitScriptMessageReply* reply) {
  // Shared because the Responder is copied into the main-thread task; the reply is released with
  // the last copy.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  Responder responder = [pending, main_thread = &backend.main_thread()](bool ok, Json value) {
    // The answer may be given on any thread; sending it is always posted to the main thread, and
    // the result of run is discarded.
    static_cast<void>(main_thread->run([pending, ok, value = std::move(value)] { pending->send(ok, value); }));
  };
  // A closed window still gets an error answer, so the page's promise settles.
  if (!window) return responder(false, Json(detail::kWindowClosed));
  auto m = read_relay_message(message);
  if (!m) return responder(false, Json(detail::kInvalidBridgeMessage));
  // Absent bytes stay nullopt, so an empty byte string can be told apart from none.
  detail::PageMessage page_message{view(m->command), m->args ? view(m->args) : std::string_view(), m->text_args,
                                   m->bytes ? std::optional(view(m->bytes)) : std::nullopt};
  const Window caller(window);
  // The calling window, its label and the page's URL go along as the call's origin.
  detail::receive_page_call({caller, caller.label(), view(m->url)}, page_message, std::move(responder));
}

}  // namespace lv::desktop::gtk
