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

// WebKit may ask at any time, and a page being served keeps the table it
// came from alive: a later registration replaces the table, not its pages.
std::shared_ptr<const PageMap>* g_pages = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string prefix = std::string(kLocalOrigin) + "/";
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  std::string path = raw_path && *raw_path ? raw_path : "/";
  auto table = *g_pages;
  auto it = table->find(path);
  if (uri.rfind(prefix, 0) != 0 || it == table->end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const LocalPage& page = it->second;
  GBytes* bytes = g_bytes_new_with_free_func(page.bytes.data(), page.bytes.size(),
                                             [](gpointer held) { delete static_cast<std::shared_ptr<const PageMap>*>(held); },
                                             new std::shared_ptr<const PageMap>(table));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.bytes.size()), page.media_type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_local_scheme(const std::map<std::string, LocalPage>& pages) {
  auto table = std::make_shared<const PageMap>(pages);
  if (g_pages) {
    *g_pages = std::move(table);
    return;
  }
  g_pages = new std::shared_ptr<const PageMap>(std::move(table));
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kLocalPageScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalPageScheme);
}

}  // namespace lv::desktop::gtk
