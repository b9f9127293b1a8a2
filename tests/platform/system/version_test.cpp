/*
 * Registers a module with a version resource and reads it back through the Win32 version calls.
 * The constants are built from the inside out: strings, version, resource set, module, and finally
 * the registration, which runs before the tests start. The first test follows the usual path from
 * file name to size, block and queries; the second checks a path that has no version and a buffer
 * that is too short.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/resource.h"
#include "platform/wstring.h"

namespace {

// Registered first in this test program, so it is the process's module.
constexpr std::array<platform::res::VersionString, 2> kStrings = {{
    {u"ProductName", u"Tintora"},
    {u"CompanyName", u"Brivok"},
}};
const platform::res::Version kVersion = {
    {0xFEEF04BD, 0x10000, 0x00020000, 0x00000001, 0x00020000, 0x00000001, 0x3F, VS_FF_PRERELEASE, 0, 1, 0, 0, 0},
    0x0409,
    0x04B0,
    kStrings};
// The later constants hold pointers to the earlier ones. All have static storage, so the pointers
// stay valid while the tests run.
const platform::res::ResourceSet kSet = {{}, {}, {}, {}, {}, {}, {}, &kVersion};
const std::array<const platform::res::ResourceSet*, 1> kSets = {&kSet};
const platform::res::Module kModule = {u"\\Program Files\\Tintora\\Tintora.exe", kSets};
const HINSTANCE kInstance = platform::RegisterModule(kModule);

TEST(VersionBlock, QueriesTheModulesVersionResource) {
    WCHAR path[MAX_PATH];
    // The path has 34 characters; the terminator is not counted.
    ASSERT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), 34u);
    EXPECT_EQ(std::u16string(path), kModule.fileName);
    EXPECT_EQ(GetModuleHandleW(nullptr), kInstance);
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, handle, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileFlags, static_cast<DWORD>(VS_FF_PRERELEASE));

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    // Two words, language 0409 and character set 04B0. Printed as four hex digits each they form
    // the table name 040904b0 used in the next query.
    ASSERT_EQ(length, 4u);
    auto* words = static_cast<WORD*>(value);
    WCHAR query[128];
    wsprintfW(query, u"\\StringFileInfo\\%04x%04x\\%s", words[0], words[1], u"CompanyName");
    EXPECT_EQ(std::u16string(query), u"\\StringFileInfo\\040904b0\\CompanyName");
    ASSERT_TRUE(VerQueryValueW(block.data(), query, &value, &length));
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(value)), u"Brivok");

    // A string that is not in the table and a language that has no table must both fail.
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Comments", &value, &length));
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040704b0\\CompanyName", &value, &length));
    // The copy stands alone: it still answers after the original is gone.
    std::vector<uint8_t> copy = block;
    block.assign(block.size(), 0);
    // Table and string names match whatever their case. For a string the length counts characters:
    // seven letters and the terminator.
    EXPECT_TRUE(VerQueryValueW(copy.data(), u"\\StringFileInfo\\040904B0\\productname", &value, &length));
    EXPECT_EQ(length, 8u);
}

TEST(VersionBlock, NoVersionForOtherPaths) {
    DWORD handle = 0;
    // Cleared first, so a value other than zero afterwards was set by the failing call.
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(u"\\Windows\\other.exe", &handle), 0u);
    EXPECT_NE(GetLastError(), 0u);
    WCHAR small[10];
    // A path that does not fit is cut to nine characters and a terminator, and the return value is
    // then the buffer's size.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 10), 10u);
    EXPECT_EQ(small[9], 0);
}

}  // namespace
