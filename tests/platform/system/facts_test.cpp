/*
 * Compares what the Win32-style query calls report with the device profile in force: screen
 * metrics, platform type and version, colours, special folders, code page conversion and functions
 * looked up by name. Most tests create a device for a profile, ask the calls and let the device go
 * at the end of a scope. The device is shared state that the calls find by themselves, so its
 * lifetime decides which answers are right. One test needs the opposite, that no device exists at
 * all.
 */
#include <gtest/gtest.h>

#include "platform/internal/libraries.h"
#include "platform/internal/screen_layout.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

TEST(SystemFacts, MetricsFollowTheProfileAndDoubleAtHighDpi) {
    struct Case {
        const char* profile;
        int dpi;
        int width, height, small, icon, border;
        int band;  // the title strip's and the soft-key bar's height
    } cases[] = {
        {"smartphone", 0, 240, 320, 16, 32, 1, 27},
        {"smartphone-176", 0, 176, 220, 16, 32, 1, 20},
        {"smartphone", 192, 240, 320, 32, 64, 2, 40},
    };
    for (const Case& c : cases) {
        platform::DeviceOptions options;
        options.profile = *platform::FindProfile(c.profile);
        // A dpi of 0 in the table keeps the profile's own value; the third case overrides it with
        // 192, which doubles the icon and border sizes but leaves the screen at 240 by 320.
        if (c.dpi) options.profile.dpi = c.dpi;
        options.home = testing_support::MakeTempDir("tintora-facts");
        {
            // The inner scope ends the device before its home directory is removed below.
            platform::Device device(options);
            EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width) << c.profile;
            EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height) << c.profile;
            EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), c.small) << c.profile;
            EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon) << c.profile;
            EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), c.border) << c.profile;
            EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
            EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.band) << c.profile;
            RECT work = {};
            ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
            EXPECT_EQ(work.left, 0);
            EXPECT_EQ(work.right, c.width);
            EXPECT_EQ(work.top, c.band) << c.profile;
            // The band is taken off at both ends: on a screen 320 high with a band of 27 the work
            // area runs from 27 to 293.
            EXPECT_EQ(work.bottom, c.height - c.band) << c.profile;
        }
        std::filesystem::remove_all(options.home);
    }
}

// Before the launcher makes its device the program's globals are already
// built; the screen they see then is the layout's default, whichever call
// asks.
TEST(SystemFacts, WithoutADeviceTheScreenIsTheLayoutsDefault) {
    // The comparisons below only mean something while no device is alive, so a device left over
    // from an earlier test stops this one here.
    ASSERT_FALSE(platform::Device::Exists());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), platform::screen::Width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), platform::screen::Height());
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), platform::screen::TitleStripHeight());
    EXPECT_GT(platform::screen::Width(), 0);
    EXPECT_GT(platform::screen::Height(), 0);
}

TEST(SystemFacts, PlatformTypeAndVersionOfTheProfile) {
    for (auto [profile, type, major] :
         {std::tuple{"pocketpc", u"PocketPC", 5u}, std::tuple{"smartphone-2003", u"SmartPhone", 4u}}) {
        testing_support::TestDevice device(profile);
        WCHAR buffer[64] = {};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof buffer, buffer, 0));
        EXPECT_EQ(std::u16string(buffer), type);
        WCHAR tiny[4];
        // The size is given in bytes: tiny has 8, while "PocketPC" with its terminator needs 18,
        // so the call must fail and not cut the text short.
        EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof tiny, tiny, 0));
        EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof buffer, buffer, 0));
        OSVERSIONINFOW version = {};
        // The caller has to fill in the structure's size before the call, as the Win32 interface
        // demands.
        version.dwOSVersionInfoSize = sizeof version;
        ASSERT_TRUE(GetVersionExW(&version));
        EXPECT_EQ(version.dwMajorVersion, major);
        EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
    }
}

TEST(SystemFacts, ColoursHaveThePhonesLookAndSharedBrushes) {
    testing_support::TestDevice device;
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_MENUTEXT), RGB(0, 0, 0));
    COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION);
    // Only the relation between the channels is tested, so the exact shade may change as long as
    // blue exceeds red by more than 100.
    EXPECT_GT(GetBValue(active), GetRValue(active) + 100);  // a blue
    EXPECT_GT(GetRValue(inactive) + GetGValue(inactive), GetRValue(active) + GetGValue(active));
    HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
    ASSERT_NE(brush, nullptr);
    // A second request must give the same handle. Because the brush is shared, a caller must not
    // delete it.
    EXPECT_EQ(GetSysColorBrush(COLOR_HIGHLIGHT), brush);
    EXPECT_EQ(GetSysColorBrush(1000), nullptr);
}

TEST(SystemFacts, SpecialFolders) {
    testing_support::TestDevice device;
    struct Case {
        int folder;
        std::u16string path;
    } cases[] = {{CSIDL_PERSONAL, u"\\My Documents"},
                 {CSIDL_MYPICTURES, u"\\My Documents\\My Pictures"},
                 {CSIDL_WINDOWS, u"\\Windows"},
                 {CSIDL_PROGRAM_FILES, u"\\Program Files"}};
    for (const Case& c : cases) {
        WCHAR path[MAX_PATH] = {};
        // TRUE asks for the folder to be created if it is not there yet, which is why the path can
        // be checked as a directory right afterwards.
        ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, c.folder, TRUE));
        EXPECT_EQ(std::u16string(path), c.path);
        EXPECT_EQ(GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    }
    WCHAR path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, FALSE));
}

TEST(CodePage, Latin1RoundTripsAndOthersBecomeQuestionMarks) {
    char narrow[300];
    WCHAR wide[300];
    // Byte values 1 to 255 go to indexes 0 to 254. Zero is left out because it would end the
    // string early.
    for (int b = 1; b < 256; ++b) narrow[b - 1] = static_cast<char>(b);
    narrow[255] = 0;
    // A length of -1 means the text ends at its terminator, which is converted and counted too:
    // 255 characters and one terminator give 256.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, 300), 256);
    char back[300];
    // Starts as TRUE so that the check below proves the call cleared it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 300, nullptr, &usedDefault), 256);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(std::string(back), std::string(narrow));
    // The Chinese character has no place in the code page and becomes a question mark, so the
    // count is three characters plus the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u4e2db", -1, back, 300, nullptr, &usedDefault), 4);
    EXPECT_STREQ(back, "a?b");
    EXPECT_TRUE(usedDefault);
    // An output size of 0 asks how much room is needed: two UTF-8 bytes and a terminator make 3,
    // which is why the next call, with room for 2, fails.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", -1, back, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // With an explicit length of 2 no terminator is read or counted, so the result is 1.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xc3\xa9", 2, wide, 300), 1);
    EXPECT_EQ(wide[0], u'\u00e9');
}

// A global counter, because Picker is called through a plain function pointer and can carry no
// state of its own.
int g_pickerCalls = 0;
void Picker() { ++g_pickerCalls; }

TEST(Libraries, FunctionsByNameWhereTheProfileOffersThem) {
    // Registered once, before any device exists here. The condition is judged by the profile of
    // the device in use, so the same entry is found in the first pass of the loop and not in the
    // second.
    platform::libraries::RegisterLibraryFunction(u"coredll.dll", u"GetOpenFileNameEx", &Picker,
                                                 [](const platform::DeviceProfile& p) { return p.osMajor > 4; });
    for (auto [profile, offered] : {std::pair{"smartphone", true}, std::pair{"smartphone-2003", false}}) {
        testing_support::TestDevice device(profile);
        // The case differs from the registered name, so the lookup must ignore it.
        HMODULE library = LoadLibraryW(u"CoreDll.DLL");
        ASSERT_NE(library, nullptr);
        FARPROC function = GetProcAddressW(library, u"GetOpenFileNameEx");
        EXPECT_EQ(function != nullptr, offered) << profile;
        if (function) {
            int before = g_pickerCalls;
            function();
            EXPECT_EQ(g_pickerCalls, before + 1);
        }
        EXPECT_EQ(GetProcAddressW(library, u"NoSuchFunction"), nullptr);
        EXPECT_TRUE(FreeLibrary(library));
    }
    // The loop's devices are gone by now, so these two lookups run without one.
    EXPECT_NE(LoadLibraryW(u"aygshell.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(u"missing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
}

}  // namespace
