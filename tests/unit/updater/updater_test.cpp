// The updater facility against a loopback HTTP server, with throwaway keys.
#include "updater/updater.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/loopback_http_server.hpp"
#include "minisign_tool.hpp"
#include "updater/installer_start.hpp"
#include "zip_fixture.hpp"

namespace lv::updater {
namespace {

namespace fs = std::filesystem;
using test::CannedAnswer;

constexpr const char* kUserAgent = "Larkvault-updater-test/1.0.10";

struct Started {
  fs::path path;
  InstallerKind kind;
  std::string content;
};

class UpdaterRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new test::MinisignKey;
    other_key_ = new test::MinisignKey;
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_key_;
  }

  void SetUp() override {
    // Temporary files go to a folder of this test, so it can see what was left.
    char pattern[] = "/tmp/lv-updater-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    tmp_ = pattern;
    old_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    }
    fs::remove_all(tmp_);
  }

  nlohmann::json config() const {
    return {{"endpoints", {server_.url("/desktop/windows/latest.json")}},
            {"pubkey", key_->public_key_base64()},
            {"windows", {{"installMode", "passive"}}}};
  }

  Updater make_updater(InstallerHandOver hand_over = {}) {
    if (!hand_over) {
      hand_over = [this](const fs::path& path, InstallerKind kind) -> Status {
        started_.push_back({path, kind, test::read_file(path)});
        return {};
      };
    }
    auto updater = Updater::build(config(), {*parse_semver("1.0.10"), kUserAgent, std::move(hand_over)});
    EXPECT_TRUE(updater.ok());
    return std::move(*updater);
  }

  void serve_manifest(const std::string& json) { server_.answer("/desktop/windows/latest.json", {200, "OK", json}); }

  UpdateOffer offer_for(const std::string& body, const std::string& signature_base64, const std::string& version = "1.0.11") {
    server_.answer("/download/update", {200, "OK", body});
    return UpdateOffer{*parse_semver(version), {server_.url("/download/update"), signature_base64}, {}, {}};
  }

  bool temp_folder_is_empty() const { return fs::is_empty(tmp_); }

  static inline test::MinisignKey* key_ = nullptr;
  static inline test::MinisignKey* other_key_ = nullptr;
  test::LoopbackHttpServer server_;
  fs::path tmp_;
  std::string old_tmpdir_;
  std::vector<Started> started_;
};

TEST_F(UpdaterRoad, BuildNeedsAnEndpoint) {
  for (const auto& bad : {nlohmann::json::object(), nlohmann::json{{"endpoints", nlohmann::json::array()}},
                          nlohmann::json{{"pubkey", "x"}}}) {
    const auto updater = Updater::build(bad, {*parse_semver("1.0.10"), kUserAgent, {}});
    ASSERT_FALSE(updater.ok());
    EXPECT_EQ(updater.error().message, "Updater does not have any endpoints set.");
  }
}

TEST_F(UpdaterRoad, CheckAnswers) {
  const std::string nsis = R"({"version":"1.0.11","platforms":{"windows-x86_64-nsis":{"url":"https://u/n","signature":"s"}}})";
  struct Case {
    CannedAnswer answer;
    std::optional<std::string> offered_url;
    std::string error;  // exact; "*" suffix: a prefix
  } cases[] = {
      {{204, "No Content", ""}, std::nullopt, ""},
      {{404, "Not Found", "{}"}, std::nullopt, "Could not fetch a valid release JSON from the remote"},
      {{500, "Internal Server Error", nsis}, std::nullopt, "Could not fetch a valid release JSON from the remote"},
      {{200, "OK", "<html>"}, std::nullopt, "[json.exception.parse_error*"},
      {{200, "OK", R"({"version":"1.0.11","pub_date":"May 1st","url":"u","signature":"s"})"}, std::nullopt,
       "invalid value for `pub_date`: *"},
      {{200, "OK", R"({"version":"1.0.11","signature":"s"})"}, std::nullopt,
       "the `url` field was not set on the updater response"},
      {{200, "OK", R"({"version":"1.0.11","url":"u"})"}, std::nullopt,
       "the `signature` field was not set on the updater response"},
      {{200, "OK", R"({"version":"1.0.9","platforms":{"darwin-aarch64":{"url":"https://u/d","signature":"s"}}})"}, std::nullopt,
       "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the response "
       "`platforms` object"},
      {{200, "OK", R"({"version":"1.0.9","url":"https://u/a","signature":"s"})"}, std::nullopt, ""},
      {{200, "OK", R"({"version":"1.0.10","url":"https://u/a","signature":"s"})"}, std::nullopt, ""},
      {{200, "OK", R"({"version":"1.0.11","url":"https://u/a","signature":"s"})"}, "https://u/a", ""},
      {{203, "Non-Authoritative Information", nsis}, "https://u/n", ""},
      {{200, "OK", R"({"version":"1.0.11","platforms":{"windows-x86_64":{"url":"https://u/w","signature":"s"}}})"},
       "https://u/w", ""},
      {{200, "OK", nsis}, "https://u/n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer.status) + " " + c.answer.body);
    server_.answer("/desktop/windows/latest.json", c.answer);
    const auto checked = make_updater().check();
    if (!c.error.empty()) {
      ASSERT_FALSE(checked.ok());
      if (c.error.ends_with('*')) {
        EXPECT_TRUE(checked.error().message.starts_with(c.error.substr(0, c.error.size() - 1))) << checked.error().message;
      } else {
        EXPECT_EQ(checked.error().message, c.error);
      }
      continue;
    }
    ASSERT_TRUE(checked.ok()) << checked.error().message;
    ASSERT_EQ(checked->has_value(), c.offered_url.has_value());
    if (*checked) {
      EXPECT_EQ((*checked)->download.url, *c.offered_url);
    }
  }
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.headers.at("accept"), "application/json");
    EXPECT_EQ(r.headers.at("user-agent"), kUserAgent);
  }
}

TEST_F(UpdaterRoad, UnreachableServerGivesTheClientsText) {
  auto cfg = config();
  {
    test::LoopbackHttpServer closed;
    cfg["endpoints"] = {closed.url("/desktop/windows/latest.json")};
  }  // nothing listens on that port any more
  const auto checked = Updater::build(cfg, {*parse_semver("1.0.10"), kUserAgent, {}})->check();
  ASSERT_FALSE(checked.ok());
  EXPECT_FALSE(checked.error().message.empty());

  server_.answer("/download/update", {200, "OK", std::string(1000, 'x'), true});
  const auto installed = make_updater().download_and_install(
      UpdateOffer{*parse_semver("1.0.11"), {server_.url("/download/update"), "x"}, {}, {}}, {}, {});
  ASSERT_FALSE(installed.ok());
  EXPECT_FALSE(installed.error().message.empty());
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpdaterRoad, DownloadStatusOutside2xx) {
  const std::pair<CannedAnswer, std::string> cases[] = {
      {{500, "Oops", "x"}, "`Download request failed with status: 500 Internal Server Error`"},
      {{404, "Not Found", ""}, "`Download request failed with status: 404 Not Found`"},
      {{599, "Whatever", ""}, "`Download request failed with status: 599 <unknown status code>`"},
  };
  for (const auto& [answer, text] : cases) {
    server_.answer("/download/update", answer);
    const auto installed = make_updater().download_and_install(
        UpdateOffer{*parse_semver("1.0.11"), {server_.url("/download/update"), "x"}, {}, {}}, {}, {});
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().message, text);
  }
  EXPECT_TRUE(started_.empty());
}

TEST_F(UpdaterRoad, NothingIsWrittenOrStartedUnlessEveryCheckPasses) {
  const std::string exe = "MZ\x90 an installer";
  const std::string signed_exe = key_->sign_base64(exe, "timestamp:1\tfile:setup.exe");
  std::string comment_tampered = key_->sign(exe, "timestamp:1\tversion:1.0.12");
  comment_tampered.replace(comment_tampered.find("1.0.12"), 6, "1.0.11");
  struct Case {
    const char* name;
    std::string body;
    std::string signature;
    std::string error;
  } cases[] = {
      {"another key", exe, other_key_->sign_base64(exe, "timestamp:1"),
       "The signature was created with a different key than the one provided"},
      {"tampered body", exe + "!", signed_exe, "The signature verification failed"},
      {"tampered trusted comment", exe, base64_encode(as_bytes(comment_tampered)), "The signature verification failed"},
      {"signature not base64", exe, "%%%", "invalid base64 in the signature*"},
      {"signature not a minisign file", exe, base64_encode(as_bytes("hello")), "Invalid minisign signature*"},
      {"signed for another version", exe, key_->sign_base64(exe, "timestamp:1\tversion:1.0.12"),
       "The update was signed for version 1.0.12 but the update endpoint announced version 1.0.11. The endpoint "
       "response may have been tampered with to force installing a different release."},
      {"one byte", "M", key_->sign_base64("M", "timestamp:1"), "invalid updater binary format"},
      {"unknown bytes", "#!/bin/sh\n", key_->sign_base64("#!/bin/sh\n", "timestamp:1"), "invalid updater binary format"},
      {"zip without installer", test::make_zip({{"readme.txt", "x"}}), "", "binary for the current target not found in the archive"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.signature.empty()) c.signature = key_->sign_base64(c.body, "timestamp:1");
    const auto installed = make_updater().download_and_install(offer_for(c.body, c.signature), {}, {});
    ASSERT_FALSE(installed.ok());
    if (c.error.ends_with('*')) {
      EXPECT_TRUE(installed.error().message.starts_with(c.error.substr(0, c.error.size() - 1))) << installed.error().message;
    } else {
      EXPECT_EQ(installed.error().message, c.error);
    }
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(temp_folder_is_empty());
  }
}

TEST_F(UpdaterRoad, VerifiedInstallersAreHandedOver) {
  const std::string exe = "MZ\x90\x00 installer";
  const std::string msi = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "package";
  const std::string zip = test::make_zip({{"notes.txt", "n"}, {"Larkvault_1.0.11_x64-setup.exe", exe}});
  struct Case {
    const char* name;
    std::string body;
    std::string comment;
    bool legacy;
    InstallerKind kind;
    std::string installed;
  } cases[] = {
      {"executable, version bound", exe, "timestamp:1\tversion:1.0.11", false, InstallerKind::executable, exe},
      {"executable, legacy signature", exe, "timestamp:1", true, InstallerKind::executable, exe},
      {"msi, no version field", msi, "timestamp:1\tfile:x.msi", false, InstallerKind::msi_package, msi},
      {"zip holding one exe", zip, "version:v1.0.11", false, InstallerKind::executable, exe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    started_.clear();
    std::uint64_t chunks = 0;
    std::optional<std::uint64_t> announced;
    int finished = 0;
    const auto installed = make_updater().download_and_install(
        offer_for(c.body, key_->sign_base64(c.body, c.comment, c.legacy)),
        [&](std::size_t length, std::optional<std::uint64_t> total) {
          chunks += length;
          announced = total;
        },
        [&] { ++finished; });
    ASSERT_TRUE(installed.ok()) << installed.error().message;
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].kind, c.kind);
    EXPECT_EQ(started_[0].content, c.installed);
    EXPECT_TRUE(started_[0].path.string().starts_with(tmp_.string()));
    EXPECT_EQ(chunks, c.body.size());
    EXPECT_EQ(announced, c.body.size());
    EXPECT_EQ(finished, 1);
  }
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().headers.at("accept"), "application/octet-stream");
  EXPECT_EQ(requests.back().headers.at("user-agent"), kUserAgent);
}

TEST_F(UpdaterRoad, AFailedStartIsReportedAndCleanedUp) {
  const std::string exe = "MZ installer";
  const auto installed = make_updater([](const fs::path&, InstallerKind) -> Status {
                           return make_error("No such file or directory");
                         }).download_and_install(offer_for(exe, key_->sign_base64(exe, "timestamp:1")), {}, {});
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().message, "No such file or directory");
  EXPECT_TRUE(temp_folder_is_empty());
}

// The real hand-over, in a child process: the installer (a script here)
// receives the passive switch and the update marker, and the program ends
// with exit code 0.
TEST_F(UpdaterRoad, HandOverStartsTheInstallerAndEndsTheProcess) {
  const auto marker = tmp_ / "installer-ran";
  const std::string script = "#!/bin/sh\nprintf '%s ' \"$@\" > '" + marker.string() + ".tmp'\nmv '" + marker.string() +
                             ".tmp' '" + marker.string() + "'\n";
  const std::string zip = test::make_zip({{"setup.exe", script}});
  const auto offer = offer_for(zip, key_->sign_base64(zip, "timestamp:1"));
  const auto updater = make_updater(
      [](const fs::path& path, InstallerKind kind) -> Status { return hand_over_to_installer(path, kind); });

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto installed = updater.download_and_install(offer, {}, {});
    std::fprintf(stderr, "hand-over returned: %s\n", installed.ok() ? "ok" : installed.error().message.c_str());
    std::_Exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::read_file(marker), "/P /UPDATE ");
}

TEST(InstallerStart, AFileThatCannotRunGivesTheSystemsMessage) {
  char pattern[] = "/tmp/lv-start-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  test::write_file(dir / "setup.exe", "not a program");
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {{dir / "setup.exe", "Exec format error"}, {dir / "missing.exe", "No such file or directory"}};
  for (const auto& c : cases) {
    const auto started = start_installer(c.path, InstallerKind::executable);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, c.error);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lv::updater
