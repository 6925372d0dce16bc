// The update requests on Windows, over WinHTTP: the system's proxy settings
// and certificate store. Redirects are followed here rather than by WinHTTP,
// so the rules of http_url.hpp hold whatever the system's WinHTTP does.
#include <windows.h>
#include <winhttp.h>

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/win/text.hpp"
#include "updater/http_client.hpp"
#include "updater/http_url.hpp"
#include "updater/win/error_text.hpp"
#include "updater/win/winhttp_session.hpp"

namespace lv::updater {
namespace {

// WinHTTP's codes have their texts in winhttp.dll, not among the system's.
Error winhttp_error(DWORD code) { return windows_error(code, GetModuleHandleW(L"winhttp.dll"), "WinHTTP error "); }
Error last_winhttp_error() { return winhttp_error(GetLastError()); }

std::optional<std::wstring> header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

// "Content-Length" as a number; absent or unreadable counts as not announced.
std::optional<std::uint64_t> announced_length(HINTERNET request) {
  const auto text = header(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!text || text->empty() || text->size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t c : *text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return value;
}

bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Exchange {
  WinHttpHandle connection;
  WinHttpHandle request;
  DWORD status = 0;
};

// Sends one GET and waits for the response's head.
Result<Exchange> send_get(HINTERNET session, const Url& url, const std::wstring& accept) {
  std::string_view host = url.host();
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);  // an IPv6 address
  const bool secure = url.scheme() == "https";
  const INTERNET_PORT port = url.port().value_or(secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  Exchange exchange;
  exchange.connection.reset(WinHttpConnect(session, to_utf16(host).c_str(), port, 0));
  if (!exchange.connection) return last_winhttp_error();

  std::string object(url.path());
  if (const auto query = url.query()) object += "?" + std::string(*query);
  const std::wstring object16 = to_utf16(object);
  LPCWSTR accept_types[] = {accept.c_str(), nullptr};
  // The URL parser has already escaped what needs it.
  const DWORD flags = (secure ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  exchange.request.reset(WinHttpOpenRequest(exchange.connection.get(), L"GET", object16.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, accept_types, flags));
  if (!exchange.request) return last_winhttp_error();
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(exchange.request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects)) {
    return last_winhttp_error();
  }
  if (!WinHttpSendRequest(exchange.request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(exchange.request.get(), nullptr)) {
    return last_winhttp_error();
  }
  DWORD size = sizeof exchange.status;
  if (!WinHttpQueryHeaders(exchange.request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &exchange.status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return last_winhttp_error();
  }
  return exchange;
}

Status read_body(HINTERNET request, const HttpGet& get, std::vector<std::uint8_t>& body) {
  const auto announced = announced_length(request);
  std::array<std::uint8_t, 64 * 1024> buffer;
  while (true) {
    DWORD read = 0;
    if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
      return last_winhttp_error();
    }
    if (read == 0) break;
    try {
      body.insert(body.end(), buffer.begin(), buffer.begin() + read);
      if (get.on_chunk) get.on_chunk(read, announced);
    } catch (const std::bad_alloc&) {
      return make_error("out of memory while receiving the response");
    }
  }
  // A connection closed early can look like the end of the body here.
  if (announced && body.size() < *announced) {
    return make_error("the connection closed after " + std::to_string(body.size()) + " of " +
                      std::to_string(*announced) + " bytes");
  }
  return {};
}

}  // namespace

Result<WinHttpHandle> open_session(const std::string& user_agent) {
  const std::wstring agent = to_utf16(user_agent);
  HINTERNET opened = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0);
  // Before Windows 8.1 the automatic type does not exist; the default one
  // reads the system's configured proxy.
  if (opened == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    opened = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                         WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (opened == nullptr) return last_winhttp_error();
  WinHttpHandle session(opened);
  // WinHTTP would give up after 60 s of connecting, 30 s of sending or of
  // waiting for data, and 90 s for a response's head; a slow link must not cut
  // an update short. Zero lifts the limits of name lookup, connecting,
  // sending and receiving; the head's limit takes INFINITE. Requests take these from their session.
  DWORD no_limit = INFINITE;
  if (!WinHttpSetTimeouts(session.get(), 0, 0, 0, 0) ||
      !WinHttpSetOption(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &no_limit, sizeof no_limit)) {
    return last_winhttp_error();
  }
  return session;
}

Result<HttpResponse> http_get(const HttpGet& request) {
  auto url = request_url(request.url);
  if (!url) return url.error();
  auto session = open_session(request.user_agent);
  if (!session) return session.error();
  const std::wstring accept = to_utf16(request.accept);

  for (int redirects = 0;; ++redirects) {
    auto exchange = send_get(session->get(), *url, accept);
    if (!exchange) return exchange.error();
    if (is_redirect(exchange->status)) {
      if (const auto location = header(exchange->request.get(), WINHTTP_QUERY_LOCATION)) {
        if (redirects == kMaxRedirects) {
          return make_error("more than " + std::to_string(kMaxRedirects) + " redirects");
        }
        url = redirect_target(*url, to_utf8(*location));
        if (!url) return url.error();
        continue;
      }
    }
    HttpResponse response;
    response.status = static_cast<long>(exchange->status);
    if (auto read = read_body(exchange->request.get(), request, response.body); !read) return read.error();
    return response;
  }
}

}  // namespace lv::updater
