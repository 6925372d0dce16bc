// The built-in pages, served from the shell's local origin.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/local_origin.hpp"

namespace lv::desktop::gtk {
namespace {

using PageMap = std::map<std::string, LocalPage>;
// The registration's share of the table; each page being served holds one too.
using PageTable = std::shared_ptr<const PageMap>;

void serve(WebKitURISchemeRequest* request, gpointer registered) {
  const PageTable& table = *static_cast<const PageTable*>(registered);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string prefix = std::string(kLocalOrigin) + "/";
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  std::string path = raw_path && *raw_path ? raw_path : "/";
  auto it = table->find(path);
  if (uri.rfind(prefix, 0) != 0 || it == table->end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // WebKit reads the stream after this returns, for as long as it likes: the
  // bytes keep their table alive, whatever becomes of the registration.
  const LocalPage& page = it->second;
  GBytes* bytes = g_bytes_new_with_free_func(page.bytes.data(), page.bytes.size(),
                                             [](gpointer held) { delete static_cast<PageTable*>(held); },
                                             new PageTable(table));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.bytes.size()), page.media_type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_local_scheme(const std::map<std::string, LocalPage>& pages) {
  // The handler owns the table through its user data and frees it with
  // itself; the default context, and with it the handler, lives until the
  // process ends. WebKit takes one registration of a scheme per process (it
  // refuses a second with a warning and frees that one's data at once): the
  // shell is built once per process.
  WebKitWebContext* context = webkit_web_context_get_default();
  auto* table = new PageTable(std::make_shared<const PageMap>(pages));
  webkit_web_context_register_uri_scheme(context, kLocalPageScheme, serve, table,
                                         [](gpointer registered) { delete static_cast<PageTable*>(registered); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalPageScheme);
}

}  // namespace lv::desktop::gtk
