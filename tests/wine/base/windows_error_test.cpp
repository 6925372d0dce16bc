/*
 * Checks how windows_error_text turns a WindowsError into "message (0xXXXXXXXX)", or into the hex
 * code alone when there is no usable text. Covers Win32 codes, NT status codes, a zero last error
 * and COM failures. For COM failures, FakeErrorObject is installed with SetErrorInfo before
 * com_error runs. The parameterised cases then fix the order in which com_error prefers the
 * restricted description, the details description and the plain IErrorInfo description, and check
 * that the error information is used up.
 */
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/win/restricted_error_info.hpp"
#include "base/win/windows_error.hpp"

namespace lv {
namespace {

bool ends_with(const std::string& text, const std::string& end) {
  // The size check comes first, so the subtraction in compare cannot wrap around for short text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The system's wording differs between Windows and Wine: the tests assert the
// form "message (0xXXXXXXXX)", with no blank before the parenthesis cut.
TEST(WindowsErrorText, Win32ErrorsCarryTheSystemMessageAndTheHresult) {
  const std::string text = windows_error_text(win32_error(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(ends_with(text, " (0x80070005)")) << text;
  // 13 is the length of " (0x80070005)": one blank, two parentheses and the ten characters of the
  // code.
  const std::string message = text.substr(0, text.size() - 13);
  ASSERT_FALSE(message.empty());
  EXPECT_FALSE(std::isspace(static_cast<unsigned char>(message.back()))) << "trailing blanks and line ends are cut";
}

TEST(WindowsErrorText, AFailureThatLeftNoLastErrorReadsAsCodeZero) {
  SetLastError(0);
  const WindowsError error = last_win32_error();
  EXPECT_EQ(error.code, 0);
  // Code 0 is printed as the bare hex code, with no system message.
  EXPECT_EQ(windows_error_text(error), "0x00000000") << "the system's words for 0 would say it went well";
}

TEST(WindowsErrorText, ACodeWithoutAMessageIsTheCodeAlone) {
  // A failure code with no info object and no system text gives just the uppercase, eight-digit
  // hex code.
  EXPECT_EQ(windows_error_text(WindowsError{static_cast<HRESULT>(0xA0041234), nullptr}), "0xA0041234");
}

TEST(WindowsErrorText, NtStatusCodesKeepTheirFullCode) {
  // HRESULT_FROM_NT sets the NT facility bit, so 0xC0000022 becomes 0xD0000022. Either the bare
  // code or a message ending in it is accepted, because the system may or may not have text for
  // it.
  const std::string text = windows_error_text(WindowsError{HRESULT_FROM_NT(0xC0000022L), nullptr});
  EXPECT_TRUE(text == "0xD0000022" || ends_with(text, " (0xD0000022)")) << text;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// An error object as the Windows Runtime leaves one: IErrorInfo, optionally
// with IRestrictedErrorInfo beside it.
class FakeErrorObject final : public IErrorInfo, public RestrictedErrorInfo {
 public:
  // restricted decides whether QueryInterface hands out the restricted interface, and details_fail
  // makes GetErrorDetails fail. The three strings are stored as pointers, not copies, so they must
  // outlive the object; the cases pass string literals.
  FakeErrorObject(bool restricted, bool details_fail, const wchar_t* restricted_description,
                  const wchar_t* description, const wchar_t* plain_description)
      : restricted_(restricted), details_fail_(details_fail), restricted_description_(restricted_description),
        description_(description), plain_description_(plain_description) {}
  FakeErrorObject(const FakeErrorObject&) = delete;
  FakeErrorObject& operator=(const FakeErrorObject&) = delete;

  // The out pointer is cleared before any answer. Any iid other than IUnknown, IErrorInfo or, when
  // restricted_ is set, kIidRestrictedErrorInfo gets E_NOINTERFACE. A successful query adds a
  // reference, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IErrorInfo)) {
      *out = static_cast<IErrorInfo*>(this);
    } else if (restricted_ && IsEqualIID(iid, kIidRestrictedErrorInfo)) {
      *out = static_cast<RestrictedErrorInfo*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // The object deletes itself when the count reaches zero. The destructor is private, so Release
  // is the only way to destroy it.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    *guid = GUID{};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override {
    *source = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
    *description = SysAllocString(plain_description_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* file) override {
    *file = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override {
    *context = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted_description,
                                            BSTR* capability_sid) override {
    // On failure no out parameter is written. On success the caller gets two allocated BSTRs and a
    // fixed code of E_FAIL.
    if (details_fail_) return E_FAIL;
    *description = SysAllocString(description_);
    *error = E_FAIL;
    *restricted_description = SysAllocString(restricted_description_);
    *capability_sid = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) override {
    *reference = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~FakeErrorObject() = default;
  bool restricted_, details_fail_;
  const wchar_t *restricted_description_, *description_, *plain_description_;
  // Starts at 1 for the creator's reference, which the test gives up once SetErrorInfo holds its
  // own.
  ULONG refs_ = 1;
};
#pragma GCC diagnostic pop

struct ErrorInfoCase {
  const char* name;
  bool restricted, details_fail;
  const wchar_t *restricted_description, *description, *plain_description;
  // A trimmed, exact expectation, or the bare hex code when every description is blank.
  const char* expected;
};

class ErrorInformation : public testing::TestWithParam<ErrorInfoCase> {};

TEST_P(ErrorInformation, DescribesTheFailureInsteadOfTheSystemMessage) {
  const auto& c = GetParam();
  auto* object = new FakeErrorObject(c.restricted, c.details_fail, c.restricted_description, c.description,
                                     c.plain_description);
  ASSERT_EQ(SetErrorInfo(0, static_cast<IErrorInfo*>(object)), S_OK);
  // SetErrorInfo keeps its own reference, so dropping the creator's leaves the thread's error slot
  // as the only owner.
  object->Release();
  const WindowsError error = com_error(E_FAIL);
  EXPECT_EQ(windows_error_text(error), c.expected);

  IErrorInfo* left = nullptr;
  // S_FALSE means no error information is left, so com_error consumed it.
  EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "the error information is taken along, not left for the next failure";
}

// The order under test: a non-blank restricted description wins, then the details description,
// then the IErrorInfo description. Texts are trimmed, and a text that is blank after trimming is
// skipped. Failing details fall back to IErrorInfo, and with no text the result is the hex of
// E_FAIL alone.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, ErrorInformation,
    testing::Values(
        ErrorInfoCase{"RestrictedFirst", true, false, L"Restricted words", L"Plain words", L"Old words",
                      "Restricted words (0x80004005)"},
        ErrorInfoCase{"ThenItsPlainDescription", true, false, L"", L"Plain words \r\n", L"Old words",
                      "Plain words (0x80004005)"},
        ErrorInfoCase{"ThenTheErrorInfoDescription", true, false, L"", L"", L"Old words\t\n",
                      "Old words (0x80004005)"},
        ErrorInfoCase{"DetailsThatFailToCome", true, true, L"x", L"y", L"Old words", "Old words (0x80004005)"},
        ErrorInfoCase{"OnlyIErrorInfo", false, false, L"", L"", L"Old words", "Old words (0x80004005)"},
        ErrorInfoCase{"NothingToSay", true, false, L"", L"", L" \r\n", "0x80004005"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace lv
