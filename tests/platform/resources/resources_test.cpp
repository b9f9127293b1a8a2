/*
 * Registers one small module built from constexpr tables and checks that the Win32 loading calls
 * give its contents back by number: strings, an icon, a dialog, a soft-key bar, a menu and
 * accelerators. The arrays nest from rows and items up to one resource set and one module. Each
 * test registers that module itself and works with the returned handle, so the tests do not depend
 * on their order. Tests that build icons or menus also keep a TestDevice alive while they run; the
 * plain lookups do without one.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/internal/surface.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

// A small module of its own, as a program's resource tables would be.
constexpr std::array<platform::res::String, 2> kStrings = {{{101, u"Hello world"}, {102, u"main"}}};
// Three rows of three characters give a 3x3 icon. The first row, "RG.", becomes a red, a green and
// a transparent pixel.
constexpr std::array<const char*, 3> kRows = {"RG.", "G?R", "..."};
constexpr std::array<platform::res::PaletteEntry, 2> kPalette = {{{'R', RGB(255, 0, 0)}, {'G', RGB(0, 255, 0)}}};
constexpr std::array<platform::res::Icon, 1> kIcons = {{{201, 1, 1, kRows, kPalette}}};
constexpr std::array<DLGITEMTEMPLATE, 1> kItems = {{{0, 0, 0, 0, 10, 10, 7, u"static", u"Label"}}};
constexpr DLGTEMPLATE kDialog = {0, 0, 0, 0, 100, 50, u"Title", u"System", 8, kItems};
// The table holds the dialog's address, not a copy, so the lookup test can compare the returned
// pointer with &kDialog.
constexpr std::array<platform::res::Dialog, 1> kDialogs = {{{301, &kDialog}}};
constexpr std::array<platform::res::SoftKeyButton, 1> kButtons = {{{0xFFFE, 1, 4, 0x10, 101, 0, 0xFFFF}}};
constexpr std::array<platform::res::SoftKeyBar, 1> kBars = {{{401, 0, kButtons}}};
// The separator takes up position 1, which puts "Second" at position 2 although it is only the
// second item with text.
constexpr std::array<platform::res::MenuItem, 3> kPopup = {{
    {MF_STRING | MF_CHECKED, 11, u"First", {}},
    {MF_SEPARATOR, 0, nullptr, {}},
    {MF_STRING | MF_GRAYED, 12, u"Second", {}},
}};
constexpr std::array<platform::res::MenuItem, 1> kMenuItems = {{{MF_STRING, 0, u"Menu", kPopup}}};
constexpr std::array<platform::res::Menu, 1> kMenus = {{{501, kMenuItems}}};
constexpr std::array<ACCEL, 1> kAccelEntries = {{{FVIRTKEY | FCONTROL, 'S', 40025}}};
constexpr std::array<platform::res::Accelerators, 1> kAccels = {{{601, kAccelEntries}}};
const platform::res::ResourceSet kSet = {kMenus, kBars, kDialogs, kStrings, kIcons, {}, kAccels, nullptr};
const std::array<const platform::res::ResourceSet*, 1> kSets = {&kSet};
const platform::res::Module kTestModule = {u"\\Program Files\\Test\\Test.exe", kSets};

TEST(Resources, RegisteringAgainGivesTheSameHandle) {
    HINSTANCE a = platform::RegisterModule(kTestModule);
    EXPECT_EQ(platform::RegisterModule(kTestModule), a);
    EXPECT_EQ(platform::res::FindModule(a), &kTestModule);
    // A handle that no registration gave out must yield null.
    EXPECT_EQ(platform::res::FindModule(reinterpret_cast<HINSTANCE>(0x1234)), nullptr);
}

TEST(Resources, LoadStringCopiesAtMostMaxMinusOne) {
    HINSTANCE module = platform::RegisterModule(kTestModule);
    // The limit counts the terminator: a max of 6 leaves room for five characters, "Hello", and a
    // max of 1 leaves room for the terminator alone.
    struct Case {
        int max;
        int length;
        std::u16string text;
    } cases[] = {{64, 11, u"Hello world"}, {6, 5, u"Hello"}, {1, 0, u""}};
    for (const Case& c : cases) {
        // Only out[0] starts as '#'; the other elements are zero. The case with max 1 therefore
        // passes only if the call really writes a terminator there.
        WCHAR out[64] = {u'#'};
        EXPECT_EQ(LoadStringW(module, 101, out, c.max), c.length) << c.max;
        EXPECT_EQ(std::u16string(out), c.text) << c.max;
    }
    // A missing string returns 0 and still empties the buffer, so a caller that ignores the result
    // does not read stale text.
    WCHAR out[8] = {u'#'};
    EXPECT_EQ(LoadStringW(module, 999, out, 8), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(Resources, IconsComeFromPixelArtWithTransparencyAndAreShared) {
    testing_support::TestDevice device;
    HINSTANCE module = platform::RegisterModule(kTestModule);
    HICON icon = LoadIconW(module, MAKEINTRESOURCE(201));
    ASSERT_NE(icon, nullptr);
    // Loading the same icon twice must give one shared handle, which is why the test never
    // destroys it.
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCE(201)), icon);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCE(202)), nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(info.xHotspot, 1u);
    platform::gdi::PixelView view;
    ASSERT_TRUE(platform::gdi::ViewPixels(info.hbmColor, &view));
    ASSERT_EQ(view.width, 3);
    ASSERT_EQ(view.height, 3);
    ASSERT_EQ(view.bitsPerPixel, 32);
    auto pixel = [&](int x, int y) {
        // Rows are stride bytes apart and a pixel takes four bytes, stored as blue, green, red,
        // alpha; the next line reorders them.
        const uint8_t* p = view.bits + y * view.stride + x * 4;
        return std::array<int, 4>{p[2], p[1], p[0], p[3]};  // r g b a
    };
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(1, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(2, 0)[3], 0);  // '.' is not in the palette
    EXPECT_EQ(pixel(1, 1)[3], 0);  // nor is '?'
    EXPECT_EQ(pixel(2, 1), (std::array<int, 4>{255, 0, 0, 255}));
    // GetIconInfo gives the caller bitmaps of its own, so they are deleted here while the shared
    // icon stays.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), nullptr);
    EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), LoadCursorW(nullptr, IDC_ARROW));
}

TEST(Resources, DialogsAndSoftKeyBarsThroughFindResource) {
    HINSTANCE module = platform::RegisterModule(kTestModule);
    HRSRC dialog = FindResourceW(module, MAKEINTRESOURCE(301), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    auto* dlg = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, dialog)));
    ASSERT_EQ(dlg, &kDialog);
    EXPECT_EQ(dlg->items.size(), 1u);
    HRSRC bar = FindResourceW(module, MAKEINTRESOURCE(401), RT_RCDATA);
    ASSERT_NE(bar, nullptr);
    auto* softKeys = static_cast<const platform::res::SoftKeyBar*>(LockResource(LoadResource(module, bar)));
    EXPECT_EQ(softKeys, &kBars[0]);
    // The size is that of the SoftKeyBar structure itself, not of the buttons it refers to.
    EXPECT_EQ(SizeofResource(module, bar), sizeof(platform::res::SoftKeyBar));
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCE(302), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(Resources, MenusAndAcceleratorsAreBuiltThroughTheWindowManager) {
    testing_support::TestDevice device;
    HINSTANCE module = platform::RegisterModule(kTestModule);
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCE(501));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(popup, 2), 12u);
    EXPECT_TRUE(GetMenuState(popup, 11, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(popup, 12, MF_BYCOMMAND) & MF_GRAYED);
    WCHAR text[16] = {};
    GetMenuStringW(popup, 0, text, 16, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"First");
    // Destroying the menu takes its popup along, so popup must not be used after this.
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCE(502)), nullptr);
    HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCE(601));
    EXPECT_NE(table, nullptr);
    DestroyAcceleratorTable(table);
}

}  // namespace
