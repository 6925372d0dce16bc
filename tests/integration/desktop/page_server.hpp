// A loopback HTTP server for the shell's integration tests: serves fixed
// pages by path and keeps the query of every "/report?..." request, which is
// how pages tell the test what they saw.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lv::test {

// Listens on a loopback port chosen by the kernel and serves on one background thread, one
// connection at a time: each request is read to the end of its headers, answered from the page map
// or recorded as a report, and the connection closed. The test thread and the server thread share
// the page map and the report queue under one mutex, and next_report waits on the condition
// variable each new report signals.
class PageServer {
 public:
  PageServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose, and getsockname reads the chosen port
    // back; any failure throws before the thread starts.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 32) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("page server: cannot listen");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once the listener and port are set.
    thread_ = std::thread([this] { serve(); });
  }
  ~PageServer() {
    // The serve loop polls every 50 ms, so the join returns within about that plus any request in
    // progress.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // The same server under two origins: 127.0.0.1 and localhost.
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string other_origin() const { return "http://localhost:" + std::to_string(port_); }

  void page(const std::string& path, std::string html) {
    // The mutex lets pages be added while the thread serves; a second call for the same path
    // replaces the page.
    std::lock_guard lock(mutex_);
    pages_[path] = std::move(html);
  }

  // The next report (the decoded query), waiting up to `timeout`.
  std::optional<std::string> next_report(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Reports come out in arrival order; nullopt means none arrived within the timeout.
    if (!reported_.wait_for(lock, timeout, [&] { return !reports_.empty(); })) return std::nullopt;
    std::string r = reports_.front();
    reports_.erase(reports_.begin());
    return r;
  }

 private:
  // Percent escapes become their byte and "+" becomes a space; for example "ok%20%22x%22" becomes
  // ok "x".
  static std::string decode(const std::string& s) {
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

  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The 50 ms poll lets the loop see stop_ even when no client connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Requests are handled inline, so a slow client holds up every later one.
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string request;
    char buffer[4096];
    // Only the headers are read, up to the blank line; a body is never read. Two seconds of
    // silence or a closed connection drops the request without an answer.
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      auto n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    auto first = request.substr(0, request.find("\r\n"));
    // The target is the text between the first two spaces of the request line, e.g.
    // "/report?ok%201" from "GET /report?ok%201 HTTP/1.1".
    auto s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
    std::string target = first.substr(s1 + 1, s2 - s1 - 1);
    std::string path = target.substr(0, target.find('?'));
    std::string status = "200 OK", type = "text/html; charset=utf-8", body;
    {
      std::lock_guard lock(mutex_);
      if (path == "/report") {
        // A /report without a query records an empty report.
        reports_.push_back(decode(target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1)));
        reported_.notify_all();
        type = "text/plain";
      } else if (auto it = pages_.find(path); it != pages_.end()) {
        body = it->second;
      } else {
        status = "404 Not Found";
      }
    }
    // Reports get 200 with an empty body and unknown paths get 404; the CORS header lets pages on
    // any origin fetch, and "Connection: close" matches closing after each answer.
    std::string answer = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                         "\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: no-store\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < answer.size()) {
      // MSG_NOSIGNAL keeps a client that has gone from raising SIGPIPE; a partial send continues
      // from where it stopped.
      auto n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable reported_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> reports_;
};

}  // namespace lv::test
