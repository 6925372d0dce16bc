// The update requests on Linux, over libcurl.
#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "updater/http_client.hpp"

namespace lv::updater {
namespace {

// Runs libcurl's global initialisation once per process, however many threads call http_get. A
// failure aborts the process instead of returning an error.
void ensure_curl_ready() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) std::abort();
  });
}

// Carries what on_data needs through libcurl's user pointer: the handle for querying the announced
// length, the request's callback, and the growing response.
struct Transfer {
  CURL* curl = nullptr;
  const HttpGet* request = nullptr;
  HttpResponse response;
  std::string failure;  // set when a chunk could not be taken
};

// The write callback. Returning anything but `length` makes libcurl stop the transfer with a write
// error, which is how both catch branches end it.
std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  // Nothing may unwind through libcurl: a failure here ends the transfer.
  try {
    transfer->response.body.insert(transfer->response.body.end(), bytes, bytes + length);
    if (transfer->request->on_chunk) {
      // -1, or a failed query, means no Content-Length is known, and the callback then gets no
      // total.
      curl_off_t total = -1;
      std::optional<std::uint64_t> announced;
      if (curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK && total >= 0) {
        announced = static_cast<std::uint64_t>(total);
      }
      transfer->request->on_chunk(length, announced);
    }
  } catch (const std::bad_alloc&) {
    transfer->failure = "out of memory while receiving the response";
    return 0;
  } catch (...) {
    transfer->failure = "the response could not be received";
    return 0;
  }
  return length;
}

}  // namespace

Result<HttpResponse> http_get(const HttpGet& request) {
  ensure_curl_ready();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return make_error("could not start an HTTP request");
  const std::string accept = "Accept: " + request.accept;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, accept.c_str()),
                                                                     &curl_slist_free_all);
  char error_text[CURL_ERROR_SIZE] = {};
  Transfer transfer{curl.get(), &request, {}, {}};
  const bool https = request.url.size() >= 8 && curl_strnequal(request.url.c_str(), "https://", 8);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // An https request may only be redirected to https; an http request may go to either.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // The same limit as kMaxRedirects.
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals, which is needed when transfers run off the main thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

  const CURLcode rc = curl_easy_perform(c);
  // Checked before rc, because a callback failure also makes the transfer fail, and this text says
  // more than libcurl's write error.
  if (!transfer.failure.empty()) return make_error(transfer.failure);
  // Prefers the detailed text libcurl wrote to the buffer, falling back to the generic text for
  // the code.
  if (rc != CURLE_OK) return make_error(error_text[0] != '\0' ? error_text : curl_easy_strerror(rc));
  // Read only after a completed transfer, so any status, 404 included, comes back as a response.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

}  // namespace lv::updater
