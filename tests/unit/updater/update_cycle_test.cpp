// The update task's cycles on a fake clock, with the real updater against a
// loopback server.
#include "updater/update_cycle.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "fake_update_host.hpp"
#include "support/loopback_http_server.hpp"
#include "minisign_tool.hpp"

namespace lv::updater {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;

using test::FakeHost;

// The signing key is shared by the suite, but each test gets its own server. The locale is reset
// to English around each test.
class UpdateLoop : public ::testing::Test {
 public:
  static void SetUpTestSuite() { key_ = new test::MinisignKey; }
  static void TearDownTestSuite() { delete key_; }
  void SetUp() override {
    ::unsetenv("LANGUAGE");
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
  }
  void TearDown() override { ::unsetenv("LC_ALL"); }

  nlohmann::json config() const {
    return {{"endpoints", {server_.url("/latest.json")}}, {"pubkey", key_->public_key_base64()}};
  }
  // Offers 1.0.11, with a real signature over the body "MZ installer" at this server's /setup.exe.
  // A non-200 status is sent with the reason "Error", yet the expected log shows "Internal Server
  // Error", so the logged text does not come from the server's reason phrase.
  void offer_update(const std::string& download_status = "200") {
    const std::string body = "MZ installer";
    server_.answer("/latest.json", {200, "OK",
                                    R"({"version":"1.0.11","url":")" + server_.url("/setup.exe") + R"(","signature":")" +
                                        key_->sign_base64(body, "timestamp:1") + "\"}"});
    server_.answer("/setup.exe", {std::stoi(download_status), download_status == "200" ? "OK" : "Error", body});
  }

  std::vector<std::string> run(FakeHost& host) { return test::run_until_stopped(host); }

  static inline test::MinisignKey* key_ = nullptr;
  test::LoopbackHttpServer server_;
};

// The dialog is open from 0h to 3h, so the cycle ends at 3h. The six-hour sleep then starts there,
// and the next check comes at 9h, not 6h.
TEST_F(UpdateLoop, CyclesStartAtOnceAndSixHoursAfterEachCycleEnds) {
  offer_update();
  FakeHost host(config());
  host.answers = {false, false};
  host.dialog_takes = 3h;  // the user leaves the dialog open, then declines
  EXPECT_EQ(run(host), (std::vector<std::string>{"check@0.00h", "asked@0.00h", "sleep 6.00h@3.00h", "check@9.00h",
                                                 "asked@9.00h", "sleep 6.00h@12.0h"}));
}

TEST_F(UpdateLoop, FailuresAreOneLinePerCycle) {
  struct Case {
    const char* name;
    std::function<void(UpdateLoop&)> serve;
    nlohmann::json config;
    // Dialog results in order, one for each question. An empty deque means the dialog yields none.
    std::deque<Result<bool>> answers;
    std::vector<std::string> log;
  } cases[] = {
      {"nothing offered", [](UpdateLoop& t) { t.server_.answer("/latest.json", {204, "No Content", ""}); }, {}, {},
       {"check@0.00h", "sleep 6.00h@0.00h", "check@6.00h", "sleep 6.00h@6.00h"}},
      {"server error", [](UpdateLoop& t) { t.server_.answer("/latest.json", {404, "Not Found", ""}); }, {}, {},
       {"check@0.00h", "updater: Could not fetch a valid release JSON from the remote\n", "sleep 6.00h@0.00h",
        "check@6.00h", "updater: Could not fetch a valid release JSON from the remote\n", "sleep 6.00h@6.00h"}},
      {"no endpoint", [](UpdateLoop&) {}, nlohmann::json::object(), {},
       {"check@0.00h", "updater: Updater does not have any endpoints set.\n", "sleep 6.00h@0.00h", "check@6.00h",
        "updater: Updater does not have any endpoints set.\n", "sleep 6.00h@6.00h"}},
      {"no answer from the dialog", [](UpdateLoop& t) { t.offer_update(); }, {}, {},
       {"check@0.00h", "asked@0.00h", "updater: the blocking task ended without a result\n", "sleep 6.00h@0.00h",
        "check@6.00h", "asked@6.00h", "updater: the blocking task ended without a result\n", "sleep 6.00h@6.00h"}},
      {"the dialog could not be shown, asked again", [](UpdateLoop& t) { t.offer_update(); }, {},
       {make_error("the message dialog gave no answer"), false},
       {"check@0.00h", "asked@0.00h", "updater: the message dialog gave no answer\n", "sleep 6.00h@0.00h",
        "check@6.00h", "asked@6.00h", "sleep 6.00h@6.00h"}},
      {"download fails, asked again", [](UpdateLoop& t) { t.offer_update("500"); }, {}, {true, true},
       {"check@0.00h", "asked@0.00h",
        "updater: `Download request failed with status: 500 Internal Server Error`\n", "sleep 6.00h@0.00h",
        "check@6.00h", "asked@6.00h",
        "updater: `Download request failed with status: 500 Internal Server Error`\n", "sleep 6.00h@6.00h"}},
      {"consent", [](UpdateLoop& t) { t.offer_update(); }, {}, {true},
       {"check@0.00h", "asked@0.00h", "installer started@0.00h", "sleep 6.00h@0.00h"}},
  };
  // Each case reconfigures the shared server. A null config uses config(), while an explicit empty
  // object means no endpoint.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve(*this);
    FakeHost host(c.config.is_null() ? config() : c.config);
    host.answers = c.answers;
    // The host runs as many cycles as there are "sleep" lines: "consent" has one, the others two.
    host.cycles = static_cast<int>(std::count_if(c.log.begin(), c.log.end(), [](const std::string& l) {
      return l.starts_with("sleep");
    }));
    EXPECT_EQ(run(host), c.log);
  }
}

// The locale switch between cycles must reach the second dialog, so its texts are looked up each
// time a dialog is built.
TEST_F(UpdateLoop, TheDialogSpeaksTheLanguageOfTheMomentItIsBuilt) {
  offer_update();
  FakeHost host(config());
  host.answers = {false, false};
  host.between_cycles = [] { ::setenv("LC_ALL", "es_AR.UTF-8", 1); };
  run(host);
  ASSERT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(host.dialogs[0].title, "A new version of Larkvault is available");
  EXPECT_EQ(host.dialogs[0].message, "Do you want to update and restart now?");
  EXPECT_EQ(host.dialogs[0].confirm, "Update and restart");
  EXPECT_EQ(host.dialogs[0].cancel, "Later");
  EXPECT_EQ(host.dialogs[1].title, "Hay una nueva versión de Larkvault");
  EXPECT_EQ(host.dialogs[1].message, "¿Querés actualizar y reiniciar ahora?");
  EXPECT_EQ(host.dialogs[1].confirm, "Actualizar y reiniciar");
  EXPECT_EQ(host.dialogs[1].cancel, "Más tarde");
}

}  // namespace
}  // namespace lv::updater
