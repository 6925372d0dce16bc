// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path, one
// request per connection, and a record of the requests it saw. It builds for
// Windows too, where Wine hands its sockets to the host's loopback.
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
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lv::testing {

#ifdef _WIN32
using Socket = SOCKET;
// On Windows, WSAPoll takes the same pollfd layout as poll, so serve() calls one name on both
// targets.
inline int poll_sockets(pollfd* p, unsigned long n, int timeout) { return WSAPoll(p, n, timeout); }
inline void close_socket(Socket s) { ::closesocket(s); }
// Winsock raises no SIGPIPE, so no flag is needed here.
constexpr int kSendFlags = 0;
// Winsock needs starting once per process.
inline bool winsock_ready() {
  // A function-local static is initialised once and thread-safely, so a failed start is remembered
  // and never retried.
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
// MSG_NOSIGNAL makes a send to a peer that already closed return an error instead of raising
// SIGPIPE, which would end the test process.
constexpr int kSendFlags = MSG_NOSIGNAL;
// POSIX sockets need no process start-up, so this always reports ready.
inline bool winsock_ready() { return true; }
#endif

// One fixed reply: status and reason form the status line, and the body's size becomes
// Content-Length.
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

// What handle() parsed from one request. The request body is never read.
struct SeenRequest {
  std::string method;
  std::string path;
  // When a header name repeats, the later value overwrites the earlier one.
  std::map<std::string, std::string> headers;  // names in lower case
};

// Connections are served one after another on a single background thread. Replies are looked up by
// exact path, so any query string is part of the key.
class LoopbackHttpServer {
 public:
  // sin_port stays zero from value-initialisation, so the system picks a free port and getsockname
  // reads it back. The thread starts only once port_ is known.
  LoopbackHttpServer() {
    if (!winsock_ready()) throw std::runtime_error("loopback server: no sockets");
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ == static_cast<Socket>(-1) || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("loopback server: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // Stops and joins the thread before closing the listener, so serve() never polls a closed
  // socket. serve() notices stop_ within one 50 ms poll, unless handle() is waiting on a client.
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    close_socket(listener_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Replaces any earlier answer for the same path. It may be called while the server runs, because
  // handle() reads answers_ under the same mutex.
  void answer(const std::string& path, CannedAnswer canned) {
    std::lock_guard lock(mutex_);
    answers_.insert_or_assign(path, std::move(canned));
  }
  // Returns a copy, so the caller can read it while the server thread keeps appending.
  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // A timeout or poll error just loops back to re-check stop_.
      if (poll_sockets(&p, 1, 50) <= 0) continue;
      const Socket client = ::accept(listener_, nullptr, nullptr);
      if (client == static_cast<Socket>(-1)) continue;
      handle(client);
      close_socket(client);
    }
  }

  // Reads until the blank line that ends the header block. If the peer closes or errors first,
  // nothing is recorded and no reply is sent.
  void handle(Socket client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    SeenRequest seen;
    // The request line "GET /latest.json HTTP/1.1" splits at its first two spaces into method
    // "GET" and path "/latest.json".
    std::size_t line_end = request.find("\r\n");
    const std::string first = request.substr(0, line_end);
    const auto space1 = first.find(' ');
    const auto space2 = first.find(' ', space1 + 1);
    seen.method = first.substr(0, space1);
    seen.path = first.substr(space1 + 1, space2 - space1 - 1);
    // Parsing stops at the empty line (end == at). Names are lower-cased, and only leading spaces
    // are cut from values.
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
    // Unknown paths get an empty 404. The answer is copied under the lock so that sending happens
    // without holding it.
    CannedAnswer canned{404, "Not Found", ""};
    {
      std::lock_guard lock(mutex_);
      // Every parsed request is recorded, including those answered with 404.
      requests_.push_back(seen);
      if (const auto it = answers_.find(seen.path); it != answers_.end()) canned = it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(canned.status) + " " + canned.reason + "\r\n";
    // A 204 has no body, so it gets no Content-Length. With cut_short, a 10-byte body still
    // announces 10 bytes, but only 5 are sent before the close.
    if (canned.status != 204) head += "Content-Length: " + std::to_string(canned.body.size()) + "\r\n";
    head += canned.headers + "Connection: close\r\n\r\n";
    const std::string body = canned.cut_short ? canned.body.substr(0, canned.body.size() / 2) : canned.body;
    send_all(client, head + body);
  }

  // send may write only part of the data, so this loops on the remainder and gives up silently on
  // an error or a zero return.
  static void send_all(Socket client, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const auto n = ::send(client, data.data() + sent, static_cast<int>(data.size() - sent), kSendFlags);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  // -1 marks no socket yet. stop_ is atomic because the destructor writes it while serve() reads
  // it, and mutex_ is mutable so the const requests() can lock it.
  Socket listener_ = static_cast<Socket>(-1);
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, CannedAnswer> answers_;
  std::vector<SeenRequest> requests_;
};

}  // namespace lv::testing
