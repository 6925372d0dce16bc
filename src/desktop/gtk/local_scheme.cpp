// The built-in pages, served from the shell's local origin.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "config/pages.hpp"
#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/local_origin.hpp"

namespace lv::desktop::gtk {
namespace {
// The table lives as long as the process: WebKit may ask at any time.
std::map<std::string, std::string>* g_pages = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string prefix = std::string(kLocalOrigin) + "/";
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  std::string path = raw_path && *raw_path ? raw_path : "/";
  auto it = g_pages->find(path);
  if (uri.rfind(prefix, 0) != 0 || it == g_pages->end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytes* bytes = g_bytes_new_static(it->second.data(), it->second.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  std::string type(page_media_type(path));
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(it->second.size()), type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}
}  // namespace

void register_local_scheme(const std::map<std::string, std::string>& pages) {
  if (g_pages) {
    *g_pages = pages;
    return;
  }
  g_pages = new std::map<std::string, std::string>(pages);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kLocalPageScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalPageScheme);
}

}  // namespace lv::desktop::gtk
