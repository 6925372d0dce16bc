/*
 * Tests the Windows Runtime glue: factory lookup with its apartment-join retry, the blocking wait
 * on an async operation, startup-task state and switching, and the answers given under Wine when
 * the runtime classes are absent. The lookup tests inject fake_lookup and fake_join. These replay
 * a scripted list of answers through file-level globals, which each test resets before calling
 * activation_factory. The wait and startup tests use fakes with counters and settable answers.
 * Some fakes leave COM error information on the thread, so the tests can check that a recovered or
 * earlier failure's description never ends up in a later error's text.
 */
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "native/hello.hpp"
#include "native/is_packaged.hpp"
#include "native/startup_task.hpp"
#include "native/win/startup_task.hpp"
#include "native/win/winrt.hpp"
#include "wine/native/fake_async_operation.hpp"

namespace {

using namespace lv::native::win;
using lv::WindowsError;
using lv::WinResult;
using lv::test::FakeAsyncOperation;
using Microsoft::WRL::ComPtr;
namespace winabi = lv::native::win::abi;  // plain `abi` also names the C++ runtime's namespace

// Windows Runtime codes that mingw-w64's headers lack.
const HRESULT kIllegalMethodCall = static_cast<HRESULT>(0x8000000E);
const HRESULT kIllegalDelegateAssignment = static_cast<HRESULT>(0x80000018);

// Lets tests check only the trailing hex code of an error message, leaving the text before it
// unchecked.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What a failing Windows Runtime call leaves on its thread: an error object
// that describes the failure.
void leave_error_info(const wchar_t* description) {
  // The ASSERT_ macros need a void function. A failing assert returns from this helper only, and
  // the calling test keeps running.
  ComPtr<ICreateErrorInfo> made;
  ASSERT_EQ(CreateErrorInfo(made.GetAddressOf()), S_OK);
  made->SetDescription(const_cast<wchar_t*>(description));
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(made.As(&info), S_OK);
  ASSERT_EQ(SetErrorInfo(0, info.Get()), S_OK);
}

bool error_info_left() {
  ComPtr<IErrorInfo> left;
  // GetErrorInfo also clears the thread's error object, so this check consumes whatever it finds.
  return GetErrorInfo(0, left.GetAddressOf()) == S_OK;
}

// The text of a failure that left no error information: the system's message.
std::string plain_text(HRESULT code) { return windows_error_text(WindowsError{code, nullptr}); }

// --- the factory lookup -----------------------------------------------------

// A stand-in factory: any COM object will do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Unknown final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};
#pragma GCC diagnostic pop

// What each RoGetActivationFactory call answers, in turn.
struct Answer {
  HRESULT code;
  bool with_factory;
  const wchar_t* error_info = nullptr;  // left on the thread with the answer
};
// Answers are replayed in order, indexed by `lookups`. at() throws if the code under test looks up
// more times than scripted.
std::vector<Answer> lookup_answers;
std::size_t lookups = 0;
int mta_joins = 0;
Unknown the_factory;

// Nulls the out pointer first, so failing answers hand back no factory. A successful factory
// answer adds a reference for the ComPtr that will release it.
HRESULT WINAPI fake_lookup(HSTRING, REFIID, void** factory) {
  const Answer answer = lookup_answers.at(lookups++);
  *factory = nullptr;
  if (answer.error_info != nullptr) leave_error_info(answer.error_info);
  if (answer.with_factory) {
    the_factory.AddRef();
    *factory = &the_factory;
  }
  return answer.code;
}

// Counts joins and hands back a non-null cookie, as a successful join would.
HRESULT WINAPI fake_join(CO_MTA_USAGE_COOKIE* cookie) {
  ++mta_joins;
  *cookie = reinterpret_cast<CO_MTA_USAGE_COOKIE>(1);
  return S_OK;
}

// A failing join that leaves its own error description on the thread, used to check that this
// description is not left behind.
HRESULT WINAPI failing_join(CO_MTA_USAGE_COOKIE* cookie) {
  ++mta_joins;
  *cookie = nullptr;
  leave_error_info(L"No apartment to join");
  return E_OUTOFMEMORY;
}

struct LookupCase {
  const char* name;
  std::vector<Answer> answers;
  // S_OK means a factory is expected; any other value is the error code expected.
  HRESULT outcome;  // S_OK: a factory
  int joins;
};

class FactoryLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FactoryLookup, JoinsTheMultithreadedApartmentOnlyWhenAskedTo) {
  const auto& c = GetParam();
  lookup_answers = c.answers;
  lookups = 0;
  mta_joins = 0;
  auto factory = activation_factory(L"Some.Class", IID_IUnknown, fake_lookup, fake_join);
  EXPECT_EQ(lookups, c.answers.size());
  EXPECT_EQ(mta_joins, c.joins);
  if (c.outcome == S_OK) {
    ASSERT_TRUE(factory.ok());
    EXPECT_EQ(factory.value().Get(), &the_factory);
  } else {
    ASSERT_FALSE(factory.ok());
    EXPECT_EQ(factory.error().code, c.outcome);
  }
}

// Only CO_E_NOTINITIALIZED triggers a join, followed by exactly one more lookup. When that lookup
// also fails, its code is the error reported. Other errors return at once. S_OK without a factory
// becomes E_POINTER.
INSTANTIATE_TEST_SUITE_P(
    Roads, FactoryLookup,
    testing::Values(
        LookupCase{"Found", {{S_OK, true}}, S_OK, 0},
        LookupCase{"NoApartmentYet", {{CO_E_NOTINITIALIZED, false}, {S_OK, true}}, S_OK, 1},
        LookupCase{"StillNoApartment", {{CO_E_NOTINITIALIZED, false}, {CO_E_NOTINITIALIZED, false}},
                   CO_E_NOTINITIALIZED, 1},
        LookupCase{"ClassNotRegistered", {{REGDB_E_CLASSNOTREG, false}}, REGDB_E_CLASSNOTREG, 0},
        LookupCase{"SuccessWithoutAFactory", {{S_OK, false}}, E_POINTER, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A failure the lookup gets past is not reported: its error information must
// not describe the failure that is.
TEST(FactoryLookupErrors, FailuresGotPastLeaveNoTextBehind) {
  struct Road {
    const char* name;
    std::vector<Answer> answers;
    MtaUsageIncrement join;
    HRESULT outcome;
  };
  // The first two roads recover: one through a successful join, one even though the join fails,
  // because the second lookup succeeds. The third fails on its second lookup after a first lookup
  // that left a description.
  const Road roads[] = {
      {"apartment joined", {{CO_E_NOTINITIALIZED, false, L"No apartment"}, {S_OK, true}}, fake_join, S_OK},
      {"join failed", {{CO_E_NOTINITIALIZED, false}, {S_OK, true}}, failing_join, S_OK},
      {"class missing after the join",
       {{CO_E_NOTINITIALIZED, false, L"No apartment"}, {REGDB_E_CLASSNOTREG, false}},
       fake_join,
       REGDB_E_CLASSNOTREG},
  };
  for (const Road& road : roads) {
    lookup_answers = road.answers;
    lookups = 0;
    auto factory = activation_factory(L"Some.Class", IID_IUnknown, fake_lookup, road.join);
    if (road.outcome == S_OK) {
      EXPECT_TRUE(factory.ok()) << road.name;
    } else {
      ASSERT_FALSE(factory.ok()) << road.name;
      // The reported text must be the plain system message for the final code. The description
      // left by the first lookup must not be attached to it.
      EXPECT_EQ(windows_error_text(factory.error()), plain_text(road.outcome)) << road.name;
    }
    // Each road must also leave no error object on the thread, whether it succeeded or failed.
    EXPECT_FALSE(error_info_left()) << road.name;
  }
}

// --- the blocking wait -------------------------------------------------------

enum class Tag : std::int32_t {};
}  // namespace

// Supplies the operation and handler IIDs that the async templates look up for the test-only Tag
// type.
template <>
struct lv::native::win::abi::AsyncOperationIids<Tag> {
  static constexpr IID operation = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr IID handler = {0x11111111, 0x2222, 0x3333, {8, 7, 6, 5, 4, 3, 2, 1}};
};

namespace {

using FakeTagOperation = FakeAsyncOperation<Tag>;

TEST(BlockingWait, WaitsForAStartedOperationToComplete) {
  // Starts in the Started state. The extra AddRef keeps the operation alive for the other thread,
  // which completes it after 50 ms and drops that reference.
  auto* operation = new FakeTagOperation(Started, Tag{42});
  operation->AddRef();
  std::thread windows([operation] {
    Sleep(50);
    operation->complete();
    operation->Release();
  });
  // Must block until the other thread calls complete(), having registered a completion handler
  // exactly once.
  auto results = wait_for_operation<Tag>(operation);
  windows.join();
  ASSERT_TRUE(results.ok());
  EXPECT_EQ(static_cast<int>(results.value()), 42);
  EXPECT_EQ(operation->put_completed_calls.load(), 1);
  operation->Release();
}

struct EndedCase {
  const char* name;
  AsyncStatus status;
  HRESULT results_code;
};

class EndedOperation : public testing::TestWithParam<EndedCase> {};

// An operation that has already ended gets no completion handler. Its GetResults answer alone
// decides the outcome: for example, Canceled with kIllegalMethodCall yields that code.
TEST_P(EndedOperation, IsNotWaitedForAndGetResultsDecides) {
  const auto& c = GetParam();
  ComPtr<FakeTagOperation> operation;
  operation.Attach(new FakeTagOperation(c.status, Tag{7}, c.results_code));
  auto results = wait_for_operation<Tag>(operation.Get());
  EXPECT_EQ(operation->put_completed_calls.load(), 0);
  if (SUCCEEDED(c.results_code)) {
    ASSERT_TRUE(results.ok());
    EXPECT_EQ(static_cast<int>(results.value()), 7);
  } else {
    ASSERT_FALSE(results.ok());
    EXPECT_EQ(results.error().code, c.results_code);
  }
}

INSTANTIATE_TEST_SUITE_P(Statuses, EndedOperation,
                         testing::Values(EndedCase{"Completed", Completed, S_OK},
                                         EndedCase{"Canceled", Canceled, kIllegalMethodCall},
                                         EndedCase{"Error", Error, E_ACCESSDENIED}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BlockingWait, ARefusedCompletionHandlerEndsTheWaitWithItsError) {
  ComPtr<FakeTagOperation> operation;
  operation.Attach(new FakeTagOperation(Started, Tag{1}));
  // put_Completed refusing the handler must end the wait at once with that code, instead of
  // waiting for a completion that never comes.
  operation->put_completed_answer = kIllegalDelegateAssignment;
  auto results = wait_for_operation<Tag>(operation.Get());
  ASSERT_FALSE(results.ok());
  EXPECT_EQ(results.error().code, kIllegalDelegateAssignment);
}

// --- the startup task, once had ---------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FakeStartupTask final : public winabi::StartupTask {
 public:
  // Answers for each call can be set per test. `state` is what get_State reports, and
  // `state_after_request` is the state the enable operation completes with.
  HRESULT state_answer = S_OK, request_answer = S_OK, disable_answer = S_OK;
  std::int32_t state = 0, state_after_request = 2;
  int disables = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
  // Returns an operation that is already Completed, so wait_for_operation reads its result without
  // blocking.
  HRESULT STDMETHODCALLTYPE RequestEnableAsync(winabi::AsyncOperation<winabi::StartupTaskState>** operation) override {
    *operation = nullptr;
    if (FAILED(request_answer)) return request_answer;
    *operation = new FakeAsyncOperation<winabi::StartupTaskState>(Completed, winabi::StartupTaskState{state_after_request});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Disable() override {
    ++disables;
    return disable_answer;
  }
  // Writes the state even when failing, and leaves error information as a real failing call would.
  HRESULT STDMETHODCALLTYPE get_State(winabi::StartupTaskState* value) override {
    *value = winabi::StartupTaskState{state};
    if (FAILED(state_answer)) leave_error_info(L"State could not be read");
    return state_answer;
  }

 private:
  ULONG refs_ = 1;
};
#pragma GCC diagnostic pop

// Wraps the stack object without taking ownership. Release never deletes, so the task survives
// each wrapper's release.
WinResult<StartupTaskRef> task_ref(FakeStartupTask& task) { return StartupTaskRef(&task); }

TEST(StartupTaskState, OnlyEnabledAndEnabledByPolicyCountAsOn) {
  FakeStartupTask task;
  // Indexed by state value: only 2 and 4 read as on.
  const bool expected[] = {false, false, true, false, true};
  for (std::int32_t state = 0; state <= 4; ++state) {
    task.state = state;
    EXPECT_EQ(startup_task_is_on(task_ref(task)), expected[state]) << "state " << state;
  }
  task.state = 2;
  task.state_answer = E_FAIL;
  EXPECT_FALSE(startup_task_is_on(task_ref(task))) << "an unreadable state reads as off";
  EXPECT_FALSE(startup_task_is_on(WindowsError{REGDB_E_CLASSNOTREG, nullptr})) << "no task reads as off";
}

TEST(StartupTaskSwitch, EnablingAnswersByTheStateWindowsLeaves) {
  FakeStartupTask task;
  // Enabling succeeds only when the state Windows leaves is 2 or 4. Any other state becomes a
  // message naming that state.
  const char* expected[] = {"startup task disabled (state 0)", "startup task disabled (state 1)", "",
                            "startup task disabled (state 3)", ""};
  for (std::int32_t state = 0; state <= 4; ++state) {
    task.state_after_request = state;
    auto switched = switch_startup_task(task_ref(task), true);
    EXPECT_EQ(switched.ok() ? "" : switched.error().message, expected[state]) << "state " << state;
  }
}

TEST(StartupTaskSwitch, FailuresAnswerTheWindowsErrorText) {
  FakeStartupTask task;
  task.request_answer = E_ACCESSDENIED;
  auto refused = switch_startup_task(task_ref(task), true);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(ends_with(refused.error().message, "0x80070005)")) << refused.error().message;

  task.disable_answer = E_ACCESSDENIED;
  auto not_disabled = switch_startup_task(task_ref(task), false);
  ASSERT_FALSE(not_disabled.ok());
  EXPECT_TRUE(ends_with(not_disabled.error().message, "0x80070005)")) << not_disabled.error().message;

  for (bool enable : {true, false}) {
    // Without a task, the message is exactly the bare hex code. With a task, a failure message
    // ends with the code in parentheses.
    auto no_task = switch_startup_task(WindowsError{static_cast<HRESULT>(0xA0041234), nullptr}, enable);
    ASSERT_FALSE(no_task.ok());
    EXPECT_EQ(no_task.error().message, "0xA0041234");
  }
}

TEST(StartupTaskSwitch, AnUnreadableStateDoesNotDescribeALaterFailure) {
  FakeStartupTask task;
  task.state_answer = E_FAIL;
  EXPECT_FALSE(startup_task_is_on(task_ref(task)));
  // The failed state read above left error information. The later Disable failure must still be
  // described by the plain system text.
  task.disable_answer = E_ACCESSDENIED;
  auto not_disabled = switch_startup_task(task_ref(task), false);
  ASSERT_FALSE(not_disabled.ok());
  EXPECT_EQ(not_disabled.error().message, plain_text(E_ACCESSDENIED));
}

TEST(StartupTaskSwitch, DisablingCallsDisableWhateverTheState) {
  FakeStartupTask task;
  // State 0 would already read as off, yet Disable is still called once.
  task.state = 0;
  EXPECT_TRUE(switch_startup_task(task_ref(task), false).ok());
  EXPECT_EQ(task.disables, 1);
}

// --- under Wine: neither Windows Runtime class exists ------------------------

TEST(WithoutTheWindowsRuntimeClasses, EveryQuestionReadsAsNo) {
  EXPECT_FALSE(lv::native::is_packaged());
  EXPECT_EQ(lv::native::hello_availability_task(), std::nullopt);
  EXPECT_EQ(lv::native::hello_verification_task({std::nullopt, "Unlock the vault"}), std::nullopt);
  EXPECT_FALSE(lv::native::startup_task_enabled());
  auto switched = lv::native::set_startup_task_enabled(true);
  ASSERT_FALSE(switched.ok());
  // The message either ends with the class-not-registered code in parentheses or is that code
  // alone, depending on which path reports it.
  EXPECT_TRUE(ends_with(switched.error().message, "0x80040154)") || switched.error().message == "0x80040154")
      << switched.error().message;
}

TEST(WithoutTheWindowsRuntimeClasses, AnOwnerWindowIsAskedForItsHandleOnce) {
  for (bool has_handle : {true, false}) {
    int asked = 0;
    HWND desktop = GetDesktopWindow();
    lv::native::PromptOwner owner = [&] {
      ++asked;
      return has_handle ? static_cast<void*>(desktop) : nullptr;
    };
    EXPECT_EQ(lv::native::hello_verification_task({owner, "Unlock the vault"}), std::nullopt);
    // The owner callback is asked exactly once, whether or not it gives a handle.
    EXPECT_EQ(asked, 1);
  }
}

}  // namespace
