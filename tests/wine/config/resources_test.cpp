// The resources linked into the executable: icon group, version, manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lv {
namespace {

// Looks up a resource in the running executable (module nullptr) by type, name and language.
// Returns a copy of its bytes, or an empty vector when it is not found.
std::vector<std::uint8_t> resource_bytes(LPCWSTR type, LPCWSTR name, WORD language) {
  HRSRC found = FindResourceExW(nullptr, type, name, language);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  return {data, data + SizeofResource(nullptr, found)};
}

constexpr WORD ENGLISH_US = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

TEST(Resources, IconGroupHoldsSixPngImages) {
  EXPECT_EQ(ENGLISH_US, 1033);
  auto group = resource_bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(32512), ENGLISH_US);
  // The icon directory starts with a 6-byte header: reserved, type and image count.
  ASSERT_GE(group.size(), 6u);
  // Reads a little-endian 16-bit field at the given byte offset.
  auto word = [&](std::size_t at) { return static_cast<unsigned>(group[at] | (group[at + 1] << 8)); };
  EXPECT_EQ(word(2), 1u);  // icons, not cursors
  ASSERT_EQ(word(4), 6u);
  // Six entries of 14 bytes each follow the header, making 90 bytes in all, with nothing after
  // them.
  ASSERT_EQ(group.size(), 6u + 6u * 14u);
  std::vector<unsigned> edges;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t at = 6 + 14 * i;
    // A width byte of 0 stands for 256 pixels.
    edges.push_back(group[at] == 0 ? 256 : group[at]);
    EXPECT_EQ(group[at], group[at + 1]) << "square";
    // Offset 6 in each entry is the bit count and offset 12 is the RT_ICON id of the image.
    EXPECT_EQ(word(at + 6), 32u) << "bits per pixel";
    auto image = resource_bytes(RT_ICON, MAKEINTRESOURCEW(word(at + 12)), ENGLISH_US);
    ASSERT_GE(image.size(), 8u);
    EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0) << "entry " << i << " is PNG";
  }
  EXPECT_EQ(edges, (std::vector<unsigned>{16, 24, 32, 48, 64, 256}));
}

class VersionResource : public ::testing::Test {
 protected:
  // Reads the running executable's whole version block, sized by GetFileVersionInfoSizeW, into
  // block_.
  void SetUp() override {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    ASSERT_GT(size, 0u);
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block_.data()));
  }
  // The returned pointer points into block_ and stays valid only while the fixture lives. Returns
  // nullptr when the key is absent.
  const void* query(const std::wstring& key, UINT* length) {
    void* value = nullptr;
    return VerQueryValueW(block_.data(), key.c_str(), &value, length) ? value : nullptr;
  }
  std::vector<std::uint8_t> block_;
};

TEST_F(VersionResource, StringsOfTheNeutralUnicodeTable) {
  const std::vector<std::pair<std::wstring, std::wstring>> strings = {
      {L"CompanyName", L"com"}, {L"FileDescription", L"Larkvault"}, {L"FileVersion", L"1.0.10"},
      {L"ProductName", L"Larkvault"}, {L"ProductVersion", L"1.0.10"}};
  for (const auto& [name, expected] : strings) {
    UINT length = 0;
    // 000004b0 is language 0000 with code page 0x04b0, the Unicode code page.
    const auto* value = static_cast<const wchar_t*>(query(L"\\StringFileInfo\\000004b0\\" + name, &length));
    ASSERT_NE(value, nullptr) << std::string(name.begin(), name.end());
    EXPECT_EQ(std::wstring(value), expected);
  }
  UINT length = 0;
  const auto* translation = static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  // The length is in bytes: 4 means exactly one language and code-page pair of two WORDs.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04b0);
}

TEST_F(VersionResource, FixedPart) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\", &length));
  ASSERT_NE(fixed, nullptr);
  // 0xFEEF04BD is the fixed signature of VS_FIXEDFILEINFO.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (10u << 16) | 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  // 0x3f is the standard mask of all defined file flags. None of them is set.
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The next search starts one character past the last match, so overlapping matches would also be
  // counted.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Resources, ManifestDependsOnCommonControls6Only) {
  auto bytes = resource_bytes(RT_MANIFEST, MAKEINTRESOURCEW(1), ENGLISH_US);
  std::string manifest(bytes.begin(), bytes.end());
  ASSERT_FALSE(manifest.empty());
  EXPECT_EQ(count(manifest, "<dependency>"), 1u);
  EXPECT_EQ(count(manifest, "<assemblyIdentity"), 1u);
  for (const char* attribute : {R"(type="win32")", R"(name="Microsoft.Windows.Common-Controls")",
                                R"(version="6.0.0.0")", R"(processorArchitecture="*")",
                                R"(publicKeyToken="6595b64144ccf1df")", R"(language="*")"}) {
    EXPECT_EQ(count(manifest, attribute), 1u) << attribute;
  }
  for (const char* absent : {"dpiAware", "dpiAwareness", "requestedExecutionLevel", "trustInfo"}) {
    // These are substring counts, so a match for "dpiAwareness" would also count for "dpiAware";
    // zero is required for both.
    EXPECT_EQ(count(manifest, absent), 0u) << absent;
  }
}

}  // namespace
}  // namespace lv
