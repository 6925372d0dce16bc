// The Windows transport's rules against a loopback server on the host.
#include <gtest/gtest.h>

#include "support/loopback_http_server.hpp"
#include "updater/http_client.hpp"
#include "updater/win/winhttp_session.hpp"

namespace lv::updater {
namespace {

using test::CannedAnswer;

// Copies the body bytes into a string so they can be compared with the text the server was told to
// send.
std::string text(const HttpResponse& response) { return std::string(response.body.begin(), response.body.end()); }

TEST(WinHttpTransport, SendsOneGetWithTheAcceptHeaderAndUserAgentAndReportsEachChunk) {
  test::LoopbackHttpServer server;
  const std::string body(200000, 'b');
  server.answer("/download", {200, "OK", body});
  // The callback adds up each chunk's length and keeps the last total it was given. Both must
  // equal 200000 however the transport splits the body.
  std::size_t received = 0;
  std::optional<std::uint64_t> announced;
  const auto response = http_get({server.url("/download"), "application/octet-stream", "larkvault-updater/1.0.10",
                                  [&](std::size_t length, std::optional<std::uint64_t> total) {
                                    received += length;
                                    announced = total;
                                  }});
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(text(*response), body);
  EXPECT_EQ(received, body.size());
  EXPECT_EQ(announced, body.size());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/download");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/octet-stream");
  EXPECT_EQ(requests[0].headers.at("user-agent"), "larkvault-updater/1.0.10");
}

TEST(WinHttpTransport, AnyStatusIsAResponse) {
  test::LoopbackHttpServer server;
  // A 204, a 404 and a 500 must each come back as a successful result that carries the status, not
  // as an error. Only the 204 answer has an empty body.
  for (const auto& [status, reason] : {std::pair{204, "No Content"}, {404, "Not Found"}, {500, "Internal Server Error"}}) {
    server.answer("/x", {status, reason, status == 204 ? "" : "page"});
    const auto response = http_get({server.url("/x"), "application/json", "ua", {}});
    ASSERT_TRUE(response.ok()) << response.error().message;
    EXPECT_EQ(response->status, status);
  }
}

// The update requests have no time limit: none of WinHTTP's own defaults
// reaches a request opened from the session.
TEST(WinHttpTransport, RequestsHaveNoTimeLimit) {
  auto session = open_session("ua");
  ASSERT_TRUE(session.ok()) << session.error().message;
  // The request is opened but never sent, since only its options are read. Nothing has to listen
  // on port 80.
  WinHttpHandle connection(WinHttpConnect(session->get(), L"127.0.0.1", INTERNET_DEFAULT_HTTP_PORT, 0));
  ASSERT_TRUE(connection);
  WinHttpHandle request(WinHttpOpenRequest(connection.get(), L"GET", L"/latest.json", nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
  ASSERT_TRUE(request);
  // The four per-step timeouts are expected to be 0 and the response-head one INFINITE. These are
  // the values these options take when no limit applies.
  const struct {
    DWORD option;
    const char* name;
    DWORD expected;
  } limits[] = {
      {WINHTTP_OPTION_RESOLVE_TIMEOUT, "name lookup", 0},
      {WINHTTP_OPTION_CONNECT_TIMEOUT, "connect", 0},
      {WINHTTP_OPTION_SEND_TIMEOUT, "send", 0},
      {WINHTTP_OPTION_RECEIVE_TIMEOUT, "receive", 0},
      {WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, "response head", INFINITE},
  };
  for (const auto& limit : limits) {
    // The value starts at 12345 so that a query that wrote nothing cannot pass as a 0.
    DWORD value = 12345, size = sizeof value;
    ASSERT_TRUE(WinHttpQueryOption(request.get(), limit.option, &value, &size)) << limit.name;
    EXPECT_EQ(value, limit.expected) << limit.name;
  }
}

TEST(WinHttpTransport, FollowsRedirectsItself) {
  test::LoopbackHttpServer server;
  // The first hop's Location is relative and the second's is an absolute URL, so both forms are
  // followed. requests[2], the third request, must still carry the accept header.
  server.answer("/old", {302, "Found", "", false, "Location: /hop\r\n"});
  server.answer("/hop", {301, "Moved Permanently", "", false, "Location: " + server.url("/new") + "\r\n"});
  server.answer("/new", {200, "OK", "here"});
  const auto response = http_get({server.url("/old"), "application/json", "ua", {}});
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(text(*response), "here");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].headers.at("accept"), "application/json");

  // /loop redirects to itself, so the client must give up with this exact message rather than
  // follow it forever.
  server.answer("/loop", {302, "Found", "", false, "Location: /loop\r\n"});
  const auto looping = http_get({server.url("/loop"), "application/json", "ua", {}});
  ASSERT_FALSE(looping.ok());
  EXPECT_EQ(looping.error().message, "more than 10 redirects");
}

TEST(WinHttpTransport, FailuresAreTheClientsTexts) {
  test::LoopbackHttpServer server;
  // The assertion below treats this answer as a body cut short. Only a non-empty message is
  // required, since its text is not fixed here.
  server.answer("/cut", {200, "OK", std::string(1000, 'x'), true});
  const auto cut = http_get({server.url("/cut"), "application/octet-stream", "ua", {}});
  ASSERT_FALSE(cut.ok()) << "a body cut short is not a response";
  EXPECT_FALSE(cut.error().message.empty());

  std::string closed_url;
  {
    test::LoopbackHttpServer closed;
    closed_url = closed.url("/latest.json");
  }  // nothing listens on that port any more
  const auto unreachable = http_get({closed_url, "application/json", "ua", {}});
  ASSERT_FALSE(unreachable.ok());
  EXPECT_FALSE(unreachable.error().message.empty());

  // Schemes other than http and https are rejected with this exact message.
  const auto ftp = http_get({"ftp://127.0.0.1/x", "application/json", "ua", {}});
  ASSERT_FALSE(ftp.ok());
  EXPECT_EQ(ftp.error().message, "unsupported URL scheme \"ftp\": only http and https are fetched");
}

}  // namespace
}  // namespace lv::updater
