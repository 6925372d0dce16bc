// The whole update road on Windows against a loopback server on the host:
// WinHTTP, libgcrypt's verification, zip extraction, the private folder and
// the installer start, with fixtures signed by throwaway keys at build time.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "base/base64.hpp"
#include "base/utf8_path.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "unit/updater/fake_update_host.hpp"
#include "support/loopback_http_server.hpp"
#include "wine/updater/installer_record.hpp"
#include "updater/update_check_loop.hpp"
#include "updater/updater.hpp"
#include "updater/win/installer_command.hpp"

namespace lv::updater {
namespace {

namespace fs = std::filesystem;
using test::CannedAnswer;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const nlohmann::json& fixtures() {
  static const nlohmann::json data = nlohmann::json::parse(read_file(fs::path(UPDATE_FIXTURES) / "fixtures.json"));
  return data;
}
std::string body(const std::string& name) {
  return read_file(fs::path(UPDATE_FIXTURES) / fixtures()["bodies"][name].get<std::string>());
}
std::string signature(const std::string& name) { return fixtures()["signatures"][name]; }

struct Started {
  fs::path path;
  InstallerKind kind;
  std::string content;
};

class UpdateRoadWin : public ::testing::Test {
 protected:
  // Temporary files go to a folder of this test (named by the test alone, so
  // a death test's child finds the same one), where it can see what was left.
  // The user's temporary folder lies in the profile and is named as the user
  // is: its name holds letters the ANSI code page mangles or cannot hold.
  void SetUp() override {
    tmp_ = fs::temp_directory_path() /
           (std::string("lv-road-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    user_tmp_ = tmp_ / path_from_utf8("Jos\u00E9 Mu\u00F1oz \u03A9 \u96EA");
    fs::remove_all(tmp_);
    fs::create_directories(user_tmp_);
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t value[MAX_PATH] = {};
      const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
      saved_.emplace_back(name, n > 0 && n < MAX_PATH ? std::optional<std::wstring>(value) : std::nullopt);
    }
    use_as_temp(user_tmp_);
  }
  void TearDown() override {
    restore_temp();
    std::error_code ignored;
    fs::remove_all(tmp_, ignored);
  }
  static void use_as_temp(const fs::path& folder) {
    for (const wchar_t* name : {L"TMP", L"TEMP"}) SetEnvironmentVariableW(name, folder.c_str());
  }
  void restore_temp() const {
    for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }

  nlohmann::json config() const {
    return {{"endpoints", {server_.url("/desktop/windows/latest.json")}},
            {"pubkey", fixtures()["pubkey"]},
            {"windows", {{"installMode", "passive"}}}};
  }
  CannedAnswer manifest(const std::string& version, const std::string& signature_base64) const {
    return {200, "OK",
            nlohmann::json{{"version", version},
                           {"platforms",
                            {{"windows-x86_64-nsis", {{"url", server_.url("/download")}, {"signature", signature_base64}}}}}}
                .dump()};
  }
  void offer(const std::string& download, const std::string& signature_base64, const std::string& version = "1.0.11") {
    server_.answer("/desktop/windows/latest.json", manifest(version, signature_base64));
    server_.answer("/download", {200, "OK", download});
  }

  // Check and, when offered, download and install, with a recording hand-over.
  Status run_road() {
    auto updater = Updater::build(config(), {*parse_semver("1.0.10"), "larkvault-updater/1.0.10",
                                             [this](const fs::path& path, InstallerKind kind) -> Status {
                                               started_.push_back({path, kind, read_file(path)});
                                               return {};
                                             }});
    if (!updater) return updater.error();
    auto checked = updater->check();
    if (!checked) return checked.error();
    if (!*checked) return {};
    return updater->download_and_install(**checked, {}, {});
  }

  bool downloaded() const {
    for (const auto& r : server_.requests()) {
      if (r.path == "/download") return true;
    }
    return false;
  }

  test::LoopbackHttpServer server_;
  fs::path tmp_, user_tmp_;
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
  std::vector<Started> started_;
};

// Consent through the dialog facility: the update task downloads, verifies
// and extracts the signed zip, starts its installer with "/P" "/UPDATE", and
// the process ends with exit code 0.
TEST_F(UpdateRoadWin, ConsentStartsTheVerifiedInstallerAndEndsTheProcess) {
  offer(body("setup"), signature("setup"));
  desktop::fake::Shell shell;
  desktop::AppBuilder builder;
  builder.facility(desktop::DialogConfig{});
  builder.facility(desktop::UpdaterConfig{});
  auto context = shell.context();
  context.facility_config["updater"] = config();
  auto app = shell.build(std::move(builder), std::move(context));
  ASSERT_TRUE(app.ok()) << app.error().message;
  shell.set_dialog_answer(true);
  shell.start();

  // GoogleTest keeps the child's output in a temporary file that it names
  // through the ANSI code page: the waiting side keeps the prefix's own
  // folder for it, and the child, which sets this fixture up again, finds
  // the same folders.
  restore_temp();
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        use_as_temp(user_tmp_);
        app->handle().spawn(update_check_loop(app->handle()));
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");

  // The stand-in installer writes its arguments beside itself.
  fs::path received;
  for (int i = 0; i < 1000 && received.empty(); ++i) {
    for (const auto& entry : fs::recursive_directory_iterator(tmp_)) {
      if (entry.path().filename() == "received.txt") received = entry.path();
    }
    if (received.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(received.empty());
  EXPECT_TRUE(fs::exists(received.parent_path() / "Larkvault_1.0.11_x64-setup.exe"));
  EXPECT_EQ(received.parent_path().parent_path(), user_tmp_);
  EXPECT_TRUE(received.parent_path().filename().string().starts_with("larkvault-update-"));
  EXPECT_EQ(test::installer_record(received), "/P\n/UPDATE\n");
}

TEST_F(UpdateRoadWin, RefusedUpdatesWriteAndStartNothing) {
  const std::string setup = body("setup");
  const auto decoded = *base64_decode(signature("setup"));
  std::string comment_changed(decoded.begin(), decoded.end());
  comment_changed.replace(comment_changed.find("timestamp:1"), 11, "timestamp:2");
  const std::string no_release = "Could not fetch a valid release JSON from the remote";
  struct Case {
    const char* name;
    CannedAnswer manifest;
    std::string download;
    std::string error;  // empty: nothing offered; a "*" suffix: a prefix
  } cases[] = {
      {"another key", manifest("1.0.11", signature("setup by another key")), setup,
       "The signature was created with a different key than the one provided"},
      {"body changed after signing", manifest("1.0.11", signature("setup")), setup + "!",
       "The signature verification failed"},
      {"trusted comment changed", manifest("1.0.11", base64_encode(as_bytes(comment_changed))), setup,
       "The signature verification failed"},
      {"signed for another version", manifest("1.0.11", signature("setup signed for 1.0.12")), setup,
       "The update was signed for version 1.0.12 but the update endpoint announced version 1.0.11. The endpoint "
       "response may have been tampered with to force installing a different release."},
      {"archive entry leaving its folder", manifest("1.0.11", signature("escape")), body("escape"),
       "invalid zip archive: entry name leaves the extraction directory: ../evil.exe"},
      {"downgrade", manifest("1.0.9", signature("setup")), setup, ""},
      {"equal version", manifest("1.0.10", signature("setup")), setup, ""},
      {"204", {204, "No Content", ""}, setup, ""},
      {"404", {404, "Not Found", ""}, setup, no_release},
      {"500", {500, "Internal Server Error", manifest("1.0.11", signature("setup")).body}, setup, no_release},
      {"garbage JSON", {200, "OK", R"({"version": 1.0.11,)"}, setup, "[json.exception.parse_error*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.answer("/desktop/windows/latest.json", c.manifest);
    server_.answer("/download", {200, "OK", c.download});
    const std::size_t seen = server_.requests().size();
    const Status outcome = run_road();
    if (c.error.empty()) {
      EXPECT_TRUE(outcome.ok()) << outcome.error().message;
      const auto requests = server_.requests();
      EXPECT_EQ(requests.size(), seen + 1) << "an update that is not offered is not downloaded";
    } else if (c.error.ends_with('*')) {
      ASSERT_FALSE(outcome.ok());
      EXPECT_TRUE(outcome.error().message.starts_with(c.error.substr(0, c.error.size() - 1))) << outcome.error().message;
    } else {
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error().message, c.error);
    }
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(fs::is_empty(user_tmp_)) << "something was left in the temporary folder";
  }
}

TEST_F(UpdateRoadWin, AnMsiPackageIsHandedToMsiexecPassively) {
  // Only the command is checked: Wine's msiexec would open a window of its own.
  offer(body("package"), signature("package"));
  const Status outcome = run_road();
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  ASSERT_EQ(started_.size(), 1u);
  const auto& package = started_[0];
  EXPECT_EQ(package.kind, InstallerKind::msi_package);
  EXPECT_EQ(package.path.filename(), "Larkvault_1.0.11_x64_en-US.msi");
  EXPECT_TRUE(package.content.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));

  wchar_t root[MAX_PATH] = {};
  ASSERT_NE(GetEnvironmentVariableW(L"SYSTEMROOT", root, MAX_PATH), 0u);
  const auto command = installer_command(package.path, InstallerKind::msi_package);
  EXPECT_EQ(command.file, std::wstring(root) + L"\\System32\\msiexec.exe");
  EXPECT_EQ(command.parameters, L"/i \"" + package.path.wstring() + L"\" /passive /promptrestart");
  EXPECT_EQ(installer_command(package.path, InstallerKind::executable).parameters, L"/P /UPDATE");
}

// The same loop as on Linux, over WinHTTP and libgcrypt: a declined offer is
// asked again six hours after the answer, and consent hands over.
TEST_F(UpdateRoadWin, TheLoopOnAFakeClock) {
  using namespace std::chrono_literals;
  offer(body("setup"), signature("setup"));
  test::FakeHost host(config());
  host.answers = {false, true};
  host.dialog_takes = 3h;
  EXPECT_EQ(test::run_until_stopped(host),
            (std::vector<std::string>{"check@0.00h", "asked@0.00h", "sleep 6.00h@3.00h", "check@9.00h", "asked@9.00h",
                                      "installer started@12.0h", "sleep 6.00h@12.0h"}));
}

}  // namespace
}  // namespace lv::updater
