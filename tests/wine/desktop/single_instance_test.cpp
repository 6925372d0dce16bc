// The Win32 shell's single instance between real processes: launches of the
// probe's shell, and holders of the mutex that stand for an instance which is
// ending, has let go, or still serves its pipe.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/win/text.hpp"
#include "desktop/json.hpp"
#include "support/win/child_process.hpp"

namespace lv::desktop::win32 {
namespace {

using namespace std::chrono_literals;
using lv::test::ChildProcess;

// Each case its own application: cases run side by side in one session.
std::wstring fresh_identifier() {
  static int count = 0;
  return L"test.single-instance." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++count);
}

std::wstring launch_arguments(const std::wstring& identifier, const std::wstring& arg) {
  return L"launch " + identifier + L" " + arg;
}

// Lines of standard output until one starts with `prefix`: the rest of it.
std::optional<std::string> expect(ChildProcess& p, std::string_view prefix, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    auto line = p.read_line(left.count() > 0 ? left : 0ms);
    if (!line) return std::nullopt;
    if (line->starts_with(prefix)) return line->substr(prefix.size());
  }
}

std::string error_output(ChildProcess& p) {
  std::string out;
  while (auto line = p.read_error_line(5s)) out += *line + "\n";
  return out;
}

// A later launch with `arg` ends with 0, its arguments reach `instance`, and
// it never becomes an instance itself.
void expect_handed_over(ChildProcess& instance, const std::wstring& identifier, const std::wstring& arg) {
  ChildProcess later(L"single_instance_probe.exe", launch_arguments(identifier, arg));
  EXPECT_EQ(later.wait(30s), 0u) << error_output(later);
  EXPECT_FALSE(expect(later, "instance", 5s));
  auto args = expect(instance, "second-launch ", 10s);
  ASSERT_TRUE(args);
  const Json list = Json::parse(*args);
  ASSERT_EQ(list.size(), 4u) << *args;
  EXPECT_TRUE(list.front().get<std::string>().ends_with("single_instance_probe.exe")) << *args;
  EXPECT_EQ(list.back(), to_utf8(arg));
}

TEST(SingleInstance, ASecondLaunchIsHandedToTheRunningInstanceAndEndsWithZero) {
  const std::wstring id = fresh_identifier();
  ChildProcess first(L"single_instance_probe.exe", launch_arguments(id, L"first"));
  ASSERT_TRUE(expect(first, "instance", 30s)) << error_output(first);
  expect_handed_over(first, id, L"second");
  expect_handed_over(first, id, L"third");
}

TEST(SingleInstance, TwoLaunchesAtOnceGiveOneInstance) {
  const std::wstring id = fresh_identifier();
  ChildProcess a(L"single_instance_probe.exe", launch_arguments(id, L"from-a"));
  ChildProcess b(L"single_instance_probe.exe", launch_arguments(id, L"from-b"));
  std::optional<DWORD> a_end, b_end;
  for (int i = 0; i < 300 && !a_end && !b_end; ++i) {
    a_end = a.wait(100ms);
    if (!a_end) b_end = b.wait(1ms);
  }
  ASSERT_NE(a_end.has_value(), b_end.has_value());
  EXPECT_EQ(a_end ? *a_end : *b_end, 0u);
  ChildProcess& running = a_end ? b : a;
  // The hand-over may come before the loop's first event: both lines, in either order.
  std::optional<std::string> args;
  bool instance = false;
  while (!(instance && args)) {
    auto line = running.read_line(30s);
    ASSERT_TRUE(line) << "instance: " << instance << ", handed over: " << args.has_value();
    if (*line == "instance") instance = true;
    if (line->starts_with("second-launch ")) args = line->substr(std::string_view("second-launch ").size());
  }
  EXPECT_EQ(Json::parse(*args).back(), a_end ? "from-a" : "from-b");
}

// How the holder of the mutex lets a waiting launch take its place.
struct LetGo {
  const char* name;
  bool pipe;                        // the holder serves the pipe too, answering no one
  std::vector<std::string> orders;  // to the holder; the last one lets go
  friend void PrintTo(const LetGo& c, std::ostream* out) { *out << c.name; }
};

class ALaunchWhileTheMutexIsHeld : public testing::TestWithParam<LetGo> {};

TEST_P(ALaunchWhileTheMutexIsHeld, WaitsAndBecomesTheInstanceOnceTheHolderLetsGo) {
  const LetGo& c = GetParam();
  const std::wstring id = fresh_identifier();
  ChildProcess holder(L"single_instance_probe.exe", L"hold " + id + (c.pipe ? L" pipe" : L""));
  ASSERT_TRUE(expect(holder, "held", 30s)) << error_output(holder);
  ChildProcess waiting(L"single_instance_probe.exe", launch_arguments(id, L"waiting"));
  // Reached the pipe: the launch has the mutex open, and keeps it in
  // existence whatever the holder does now.
  if (c.pipe) {
    ASSERT_TRUE(expect(holder, "contacted", 30s));
  }
  // The mutex is not free and no one answers: the launch keeps trying.
  EXPECT_FALSE(expect(waiting, "instance", 1s));
  for (std::size_t i = 0; i < c.orders.size(); ++i) {
    ASSERT_TRUE(holder.write_line(c.orders[i]));
    if (c.orders[i] == "end") break;
    ASSERT_TRUE(expect(holder, "done " + c.orders[i], 10s));
    if (i + 1 == c.orders.size()) break;
    EXPECT_FALSE(expect(waiting, "instance", 1s)) << "after " << c.orders[i];
    EXPECT_FALSE(waiting.wait(0ms)) << "after " << c.orders[i] << ": " << error_output(waiting);
  }
  ASSERT_TRUE(expect(waiting, "instance", 30s)) << error_output(waiting);
  expect_handed_over(waiting, id, L"later");
}

INSTANTIATE_TEST_SUITE_P(
    Holders, ALaunchWhileTheMutexIsHeld,
    testing::Values(
        // An instance that ends: its mutex is abandoned.
        LetGo{"EndsOwningIt", true, {"end"}},
        // The mutex let go, and still open elsewhere.
        LetGo{"ReleasesIt", false, {"release"}},
        // An instance on its way out: the mutex free, its pipe still there
        // for a moment and answering no one.
        LetGo{"ClosesItsPipeLast", true, {"release", "close-pipe"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SingleInstance, AHolderThatNeverAnswersEndsTheLaunchWith101) {
  const std::wstring id = fresh_identifier();
  ChildProcess holder(L"single_instance_probe.exe", L"hold " + id);
  ASSERT_TRUE(expect(holder, "held", 30s));
  ChildProcess waiting(L"single_instance_probe.exe", launch_arguments(id, L"waiting"));
  EXPECT_EQ(waiting.wait(60s), 101u);
  EXPECT_NE(error_output(waiting).find("single instance: the running instance does not answer"), std::string::npos);
  EXPECT_FALSE(expect(waiting, "instance", 1s));
}

}  // namespace
}  // namespace lv::desktop::win32
