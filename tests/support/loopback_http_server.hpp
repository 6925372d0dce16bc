// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path, one
// request per connection, a record of the requests it saw, and the query of
// every "/report?..." request, which is how pages tell a test what they saw.
// It builds for Windows too, where Wine hands its sockets to the host's
// loopback.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lv::test {

namespace loopback {
#ifdef _WIN32
using Socket = SOCKET;
inline int poll_sockets(pollfd* p, unsigned long n, int timeout) { return WSAPoll(p, n, timeout); }
inline void close_socket(Socket s) { ::closesocket(s); }
inline Socket open_listener() { return ::socket(AF_INET, SOCK_STREAM, 0); }
inline Socket accept_client(Socket listener) { return ::accept(listener, nullptr, nullptr); }
constexpr int kSendFlags = 0;
// Winsock needs starting once per process.
inline bool sockets_ready() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}
#else
using Socket = int;
inline int poll_sockets(pollfd* p, nfds_t n, int timeout) { return ::poll(p, n, timeout); }
inline void close_socket(Socket s) { ::close(s); }
// Not inherited: the programs a test starts must not keep the port open.
inline Socket open_listener() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
inline Socket accept_client(Socket listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
constexpr int kSendFlags = MSG_NOSIGNAL;
inline bool sockets_ready() { return true; }
#endif
constexpr Socket kNoSocket = static_cast<Socket>(-1);

// A query's percent-escapes and '+' decoded.
inline std::string decode_query(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}
}  // namespace loopback

struct CannedAnswer {
  CannedAnswer(int status_code, std::string reason_phrase, std::string content, bool cut = false,
               std::string extra_headers = "")
      : status(status_code),
        reason(std::move(reason_phrase)),
        body(std::move(content)),
        cut_short(cut),
        headers(std::move(extra_headers)) {}
  int status;
  std::string reason;
  std::string body;
  bool cut_short;       // announce the full length, send half, close
  std::string headers;  // more header lines, each ending in CRLF ("Location: /x\r\n")
};

struct SeenRequest {
  std::string method;
  std::string path;                            // the request target, query included
  std::map<std::string, std::string> headers;  // names in lower case
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    if (!loopback::sockets_ready()) throw std::runtime_error("loopback server: no sockets");
    listener_ = loopback::open_listener();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ == loopback::kNoSocket ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 32) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("loopback server: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    loopback::close_socket(listener_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // The same server under two origins: 127.0.0.1 and localhost.
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string other_origin() const { return "http://localhost:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }

  // What a request for `path` gets; a request whose target has a query gets
  // the answer of its whole target, or else that of its path.
  void answer(const std::string& path, CannedAnswer canned) {
    std::lock_guard lock(mutex_);
    answers_.insert_or_assign(path, std::move(canned));
  }
  // A page a browser may load from either origin, never from its cache.
  void page(const std::string& path, std::string html) {
    answer(path, {200, "OK", std::move(html), false,
                  "Content-Type: text/html; charset=utf-8\r\nAccess-Control-Allow-Origin: *\r\n"
                  "Cache-Control: no-store\r\n"});
  }

  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The next report (the decoded query), waiting up to `timeout`.
  std::optional<std::string> next_report(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!reported_.wait_for(lock, timeout, [&] { return !reports_.empty(); })) return std::nullopt;
    std::string report = std::move(reports_.front());
    reports_.pop_front();
    return report;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (loopback::poll_sockets(&p, 1, 50) <= 0) continue;
      const loopback::Socket client = loopback::accept_client(listener_);
      if (client == loopback::kNoSocket) continue;
      handle(client);
      loopback::close_socket(client);
    }
  }

  void handle(loopback::Socket client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      // A browser's speculative connection may never send a request: it
      // must not hold up the next one, nor the server's end.
      pollfd p{client, POLLIN, 0};
      if (loopback::poll_sockets(&p, 1, 2000) <= 0) return;
      const auto n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    SeenRequest seen;
    const std::size_t line_end = request.find("\r\n");
    const std::string first = request.substr(0, line_end);
    const auto space1 = first.find(' ');
    const auto space2 = first.find(' ', space1 + 1);
    seen.method = first.substr(0, space1);
    seen.path = first.substr(space1 + 1, space2 - space1 - 1);
    for (std::size_t at = line_end + 2; at < request.size();) {
      const auto end = request.find("\r\n", at);
      if (end == at || end == std::string::npos) break;
      const std::string line = request.substr(at, end - at);
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      seen.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      at = end + 2;
    }
    const auto query_at = seen.path.find('?');
    const std::string path = seen.path.substr(0, query_at);
    CannedAnswer canned{404, "Not Found", ""};
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(seen);
      if (path == "/report") {
        reports_.push_back(loopback::decode_query(query_at == std::string::npos ? "" : seen.path.substr(query_at + 1)));
        reported_.notify_all();
        canned = {200, "OK", "", false, "Content-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\n"};
      } else if (const auto it = answers_.find(seen.path); it != answers_.end()) {
        canned = it->second;
      } else if (const auto by_path = answers_.find(path); by_path != answers_.end()) {
        canned = by_path->second;
      }
    }
    std::string head = "HTTP/1.1 " + std::to_string(canned.status) + " " + canned.reason + "\r\n";
    if (canned.status != 204) head += "Content-Length: " + std::to_string(canned.body.size()) + "\r\n";
    head += canned.headers + "Connection: close\r\n\r\n";
    const std::string body = canned.cut_short ? canned.body.substr(0, canned.body.size() / 2) : canned.body;
    send_all(client, head + body);
  }

  static void send_all(loopback::Socket client, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const auto n = ::send(client, data.data() + sent, static_cast<int>(data.size() - sent), loopback::kSendFlags);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  loopback::Socket listener_ = loopback::kNoSocket;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable reported_;
  std::map<std::string, CannedAnswer> answers_;
  std::vector<SeenRequest> requests_;
  std::deque<std::string> reports_;
};

}  // namespace lv::test
