/*
 * Checks the soft key bar at the bottom of the screen and the popup menus it opens. Constant
 * resource tables describe a small module, and the fixture registers it and creates a bar for its
 * main window. Key presses and taps then go through the bar, which turns them into commands, an
 * open menu or a Back hot key for the window that owns it. Labels, title and menu state are read
 * from CurrentScreenFacts, and menu marks from the composed screen.
 */
#include <gtest/gtest.h>

#include "platform/internal/screen_layout.h"
#include "platform/resource.h"
#include "user_fixture.h"

using platform::InputEvent;
using ::testing::ElementsAre;

namespace user_test {
namespace {

// A small program module: bar 102 with "Save" (40025) and "Menu" (popup 0
// of menu 102).
constexpr platform::res::MenuItem kFile[] = {
    {MF_STRING, 40024, u"New", {}},
    {MF_SEPARATOR, 0, nullptr, {}},
    {MF_STRING, 40025, u"Save", {}},
};
// An entry with items of its own, such as File, opens a submenu and has no command. The separator
// counts as an item, so this popup has four, but it gets no digit key.
constexpr platform::res::MenuItem kPopup[] = {
    {MF_STRING, 0, u"File", kFile},
    {MF_SEPARATOR, 0, nullptr, {}},
    {MF_STRING, 40027, u"Show Toolbox", {}},
    {MF_STRING, 51, u"Exit", {}},
};
constexpr platform::res::MenuItem kTop[] = {{MF_STRING, 0, u"Menu", kPopup}};
constexpr platform::res::Menu kMenus[] = {{102, kTop}};
// The first button sends command 40025 and takes its label from string 56. The second is a
// dropdown labelled by string 18900; it opens a popup and sends no command.
constexpr platform::res::SoftKeyButton kButtons[] = {
    {0xFFFE, 40025, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 56, 0, 0xFFFF},
    {0xFFFE, 102, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN, 18900, 0, 0},
};
constexpr platform::res::SoftKeyBar kBars[] = {{102, 102, kButtons}};
constexpr platform::res::String kStrings[] = {{56, u"Save"}, {18900, u"Menu"}, {18902, u"Done"}};
const platform::res::ResourceSet kSet{kMenus, kBars, {}, kStrings, {}, {}, {}, nullptr};
const platform::res::ResourceSet* const kSets[] = {&kSet};
const platform::res::Module kModule{u"\\Program Files\\Test\\Test.exe", kSets};

class SoftKeys : public UserFixture {
protected:
    // The order matters: the module must be registered to give the instance whose resources the
    // bar is made from, and the parent window must exist before its bar. The log is cleared last,
    // so tests see just what they cause themselves.
    void SetUp() override {
        instance_ = platform::RegisterModule(kModule);
        main_ = Make("main");
        SHMENUBARINFO info{};
        info.cbSize = kMenuBarInfoSize;
        info.hwndParent = main_;
        info.nToolBarId = 102;
        info.hInstRes = instance_;
        ASSERT_TRUE(SHCreateMenuBar(&info));
        bar_ = info.hwndMB;
        Pump();
        ClearLog();
    }

    // Asks the bar for the value stored with a button, which for a dropdown button is its menu
    // handle. A negative answer means that no button has this command, and gives null.
    HMENU Popup(int command) {
        TBBUTTONINFOW tb{};
        tb.cbSize = kButtonInfoSize;
        tb.dwMask = TBIF_LPARAM;
        if (SendMessageW(bar_, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&tb)) < 0) return nullptr;
        return reinterpret_cast<HMENU>(tb.lParam);
    }

    HINSTANCE instance_ = nullptr;
    HWND main_ = nullptr;
    HWND bar_ = nullptr;
};

TEST_F(SoftKeys, BarFromResourcesShowsItsLabelsAndIsFoundAgain) {
    platform::ScreenFacts facts = platform::CurrentScreenFacts();
    EXPECT_EQ(facts.softKey1, u"Save");
    EXPECT_EQ(facts.softKey2, u"Menu");
    EXPECT_EQ(SHFindMenuBar(main_), bar_);
    RECT r;
    GetWindowRect(bar_, &r);
    EXPECT_EQ(r.bottom - r.top, platform::screen::SoftKeyBarHeight());
    // The bar ends at the lower edge of the screen, which is 320 pixels high.
    EXPECT_EQ(r.bottom, 320);

    SHMENUBARINFO missing{};
    missing.cbSize = kMenuBarInfoSize;
    missing.hwndParent = main_;
    // The module has no bar with this id, so creation must fail.
    missing.nToolBarId = 999;
    missing.hInstRes = instance_;
    EXPECT_FALSE(SHCreateMenuBar(&missing));

    DestroyWindow(main_);
    EXPECT_FALSE(IsWindow(bar_)) << "the bar is owned by its window";
}

TEST_F(SoftKeys, LeftKeySendsItsCommandAndRightKeyOpensThePopup) {
    Press(VK_F1);
    EXPECT_THAT(Logged({"COMMAND"}), ElementsAre("main:COMMAND(40025)"));
    // Opening the popup first sends WM_INITMENUPOPUP to the window that owns the bar, which lets
    // it adjust the items.
    Press(VK_F2);
    EXPECT_TRUE(platform::CurrentScreenFacts().menuOpen);
    EXPECT_THAT(Logged({"INITMENUPOPUP"}), ElementsAre("main:INITMENUPOPUP"));
    HMENU popup = Popup(102);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    // The popup can be reached through the button, through its command, and as the first submenu
    // of the bar's menu. These ways must give the same handle, or a change made through one would
    // not show in the others.
    EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar_, SHCMBM_GETSUBMENU, 0, 102)), popup);
    EXPECT_EQ(GetSubMenu(reinterpret_cast<HMENU>(SendMessageW(bar_, SHCMBM_GETMENU, 0, 0)), 0), popup);
}

TEST_F(SoftKeys, RelabellingChangesTextAndCommand) {
    TBBUTTONINFOW tb{};
    tb.cbSize = kButtonInfoSize;
    tb.dwMask = TBIF_TEXT | TBIF_COMMAND;
    // The button gets a new command along with its text. From then on it is found under 40099, and
    // a lookup of 40025 fails with -1.
    tb.idCommand = 40099;
    WCHAR text[] = u"Done";
    tb.pszText = text;
    ASSERT_TRUE(SendMessageW(bar_, TB_SETBUTTONINFOW, 40025, reinterpret_cast<LPARAM>(&tb)));
    EXPECT_EQ(platform::CurrentScreenFacts().softKey1, u"Done");
    Press(VK_F1);
    EXPECT_THAT(Logged({"COMMAND"}), ElementsAre("main:COMMAND(40099)"));

    TBBUTTONINFOW read{};
    read.cbSize = 32;
    read.dwMask = TBIF_TEXT | TBIF_COMMAND;
    WCHAR out[16] = {};
    read.pszText = out;
    read.cchText = 16;
    // The result is the index of the button, 0 for the left one, and not a success flag.
    EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, 40099, reinterpret_cast<LPARAM>(&read)), 0);
    EXPECT_EQ(std::u16string(out), u"Done");
    EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, 40025, reinterpret_cast<LPARAM>(&read)), -1);
}

TEST_F(SoftKeys, TappingALabelPressesIt) {
    // Near the bottom left corner, on the label of the left key.
    device_.input().QueueTap(10, 315);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // DOWN is in the filter to show that the tap stays with the bar; main receives the command and
    // no stylus message.
    EXPECT_THAT(Logged({"COMMAND", "DOWN"}), ElementsAre("main:COMMAND(40025)"));
}

TEST_F(SoftKeys, BackBecomesAHotKeyOnlyWhereTheBarWasToldSo) {
    Press(VK_ESCAPE);
    EXPECT_THAT(Logged({"KEYDOWN", "HOTKEY"}), ElementsAre("main:KEYDOWN(27)"));
    // VK_TBACK is the same key as VK_ESCAPE, with code 27. After this call the press reaches main
    // as a hot key, and neither its key-down nor its key-up message is sent.
    SendMessageW(bar_, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    ClearLog();
    Press(VK_ESCAPE);
    EXPECT_THAT(Logged({"KEYDOWN", "KEYUP", "HOTKEY"}), ElementsAre("main:HOTKEY(27)"));

    // A dialog with a bar of its own keeps the ordinary Back.
    HWND dialog = Make("dialog", WS_POPUP | WS_VISIBLE, main_, RECT{0, 27, 240, 293});
    SHMENUBARINFO info{};
    info.cbSize = kMenuBarInfoSize;
    info.hwndParent = dialog;
    info.nToolBarId = 102;
    info.hInstRes = instance_;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    ClearLog();
    Press(VK_ESCAPE);
    // The override belongs to the bar it was sent to. The dialog's bar was never told, so Back
    // arrives there as a plain key.
    EXPECT_THAT(Logged({"KEYDOWN", "HOTKEY"}), ElementsAre("dialog:KEYDOWN(27)"));
    DestroyWindow(dialog);
    ClearLog();
    // With the dialog gone main is active again, and the setting on its bar is still in force.
    Press(VK_ESCAPE);
    EXPECT_THAT(Logged({"KEYDOWN", "HOTKEY"}), ElementsAre("main:HOTKEY(27)"));
}

// The keys pressed once the menu is open, the command they should send, and whether the menu is
// still open afterwards.
struct MenuCase {
    std::vector<int> keys;
    int command;  // 0: none
    bool stillOpen;
};

// Names the case by its keys, so test names stay the same from run to run.
void PrintTo(const MenuCase& c, std::ostream* os) {
    for (int key : c.keys) *os << key << ' ';
    *os << "-> " << c.command;
}

// Builds on SoftKeys, so each case starts with a fresh bar and a closed menu.
class PopupMenus : public SoftKeys, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(PopupMenus, KeysPickItemsAndWalkSubmenus) {
    const MenuCase c = GetParam();
    Press(VK_F2);
    ASSERT_TRUE(platform::CurrentScreenFacts().menuOpen);
    ClearLog();
    for (int key : c.keys) Press(key);
    // KEYDOWN is in the filter because an open menu must keep the keys to itself; none may reach
    // main, whether or not a command results.
    if (c.command)
        EXPECT_THAT(Logged({"COMMAND", "KEYDOWN"}), ElementsAre("main:COMMAND(" + std::to_string(c.command) + ")"));
    else
        EXPECT_TRUE(Logged({"COMMAND", "KEYDOWN"}).empty());
    EXPECT_EQ(platform::CurrentScreenFacts().menuOpen, c.stillOpen);
}

// Digits count the items without separators: File 1, Show Toolbox 2, Exit 3. Right opens File at
// New, and Down then skips the separator to Save, 40025. Left goes back to File, from where Down
// reaches Show Toolbox, 40027. Escape closes one level at a time, so leaving from inside File
// takes two presses, while the right soft key closes the menu it opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupMenus,
    ::testing::Values(MenuCase{{'2'}, 40027, false},                         // separators take no number
                      MenuCase{{'3'}, 51, false}, MenuCase{{'9'}, 0, true},  // no ninth item
                      MenuCase{{VK_DOWN, VK_DOWN, VK_RETURN}, 51, false},    // Down skips the separator
                      MenuCase{{VK_UP, VK_RETURN}, 51, false},               // and wraps
                      MenuCase{{'1', '2'}, 40025, false},                    // a submenu by number
                      MenuCase{{VK_RIGHT, VK_DOWN, VK_RETURN}, 40025, false},
                      MenuCase{{VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 40027, false},
                      MenuCase{{VK_RIGHT, VK_ESCAPE}, 0, true}, MenuCase{{VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, 0, false},
                      MenuCase{{VK_F2}, 0, false}));

TEST_F(SoftKeys, MarksAreDrawnAndRadioDiffersFromCheck) {
    HMENU popup = Popup(102);
    Press(VK_F2);
    // Copies the pixels out, because the composed image ends with the call and the frames are
    // compared later.
    auto frame = [] {
        platform::ScreenImage s = platform::ComposeScreen();
        return std::vector<uint32_t>(s.pixels.begin(), s.pixels.end());
    };
    std::vector<uint32_t> plain = frame();
    // The result is the state before the call, so an item that had no mark gives MF_UNCHECKED. The
    // menu is open, and the change must show in the next frame.
    EXPECT_EQ(CheckMenuItem(popup, 40027, MF_CHECKED), DWORD(MF_UNCHECKED));
    std::vector<uint32_t> checked = frame();
    EXPECT_NE(plain, checked);
    // The group runs from 40027 to 51 in the order of the menu, although the first number is the
    // larger one.
    EXPECT_TRUE(CheckMenuRadioItem(popup, 40027, 51, 40027, MF_BYCOMMAND));
    std::vector<uint32_t> radio = frame();
    EXPECT_NE(radio, checked);
    EXPECT_NE(radio, plain);
    EXPECT_EQ(GetMenuState(popup, 40027, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // Marking another item of the group takes the mark away from 40027, since a group shows one
    // choice.
    EXPECT_TRUE(CheckMenuRadioItem(popup, 40027, 51, 51, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(popup, 40027, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(popup, 51, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
}

TEST_F(SoftKeys, MenuCallsFindItemsInsidePopupsAndAppendShowsUp) {
    HMENU popup = Popup(102);
    WCHAR text[32];
    // The result is the length of the text without its terminator, 4 for "Save".
    EXPECT_EQ(GetMenuStringW(popup, 40025, text, 32, MF_BYCOMMAND), 4) << "found inside the File popup";
    EXPECT_EQ(std::u16string(text), u"Save");
    EXPECT_EQ(GetMenuItemID(popup, 0), UINT(-1)) << "a popup has no command";
    EXPECT_EQ(GetMenuItemID(popup, 1), 0u) << "a separator";
    // An unknown command gives -1, which differs from the unchecked state, 0.
    EXPECT_EQ(CheckMenuItem(popup, 12345, MF_CHECKED), DWORD(-1));
    // The new item goes to the end and becomes the fourth one with a digit, after File, Show
    // Toolbox and Exit.
    ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 18055, u"Help"));
    Press(VK_F2);
    ClearLog();
    Press('4');
    EXPECT_THAT(Logged({"COMMAND"}), ElementsAre("main:COMMAND(18055)"));
    EXPECT_TRUE(DeleteMenu(popup, 40024, MF_BYCOMMAND));
    // New was deleted from inside the File popup by its command, which leaves the separator and
    // Save.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(popup, 0)), 2);
}

TEST_F(SoftKeys, ABarFromButtonsAndTheDialogsBarOnScreen) {
    HWND box = Make("box", WS_POPUP | WS_VISIBLE, main_, RECT{0, 27, 240, 293});
    // These keys carry their own labels and commands, so this bar needs no module or resources.
    platform::user::SoftKey keys[] = {{IDOK, u"OK", nullptr}, {IDCANCEL, u"Cancel", nullptr}};
    HWND bar = platform::user::CreateSoftKeyBar(box, keys);
    ASSERT_TRUE(bar);
    platform::ScreenFacts facts = platform::CurrentScreenFacts();
    // The title and labels on the screen follow the active window, so the new box replaces those
    // of main until it is destroyed.
    EXPECT_EQ(facts.title, u"box");
    EXPECT_EQ(facts.softKey1, u"OK");
    EXPECT_EQ(facts.softKey2, u"Cancel");
    ClearLog();
    Press(VK_F2);
    // The right key has no popup here, so it sends its command at once: IDCANCEL, which is 2.
    EXPECT_THAT(Logged({"COMMAND"}), ElementsAre("box:COMMAND(2)"));
    DestroyWindow(box);
    facts = platform::CurrentScreenFacts();
    EXPECT_EQ(facts.title, u"main");
    EXPECT_EQ(facts.softKey1, u"Save");
}

// Needs no window and so does without the fixture, but creates a device of its own before the
// first call.
TEST(SoftKeyInputPanel, VisibleDesktopIsTheScreenBelowTheTitleStrip) {
    testing_support::TestDevice device;
    SIPINFO sip{};
    sip.cbSize = 48;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
    EXPECT_EQ(sip.fdwFlags & (SIPF_ON | SIPF_DOCKED), 0u);
    EXPECT_EQ(sip.rcVisibleDesktop.top, platform::screen::TitleStripHeight());
    EXPECT_EQ(sip.rcVisibleDesktop.bottom, 320);
    EXPECT_EQ(sip.rcVisibleDesktop.right, 240);
    RECT work = platform::screen::WorkArea();
    // The visible desktop includes the soft key bar and the work area does not, so the two heights
    // differ by exactly that bar.
    EXPECT_EQ(sip.rcVisibleDesktop.bottom - sip.rcVisibleDesktop.top - platform::screen::SoftKeyBarHeight(),
              work.bottom - work.top);
    // An action that SHSipInfo does not handle must be reported as a failure.
    EXPECT_FALSE(SHSipInfo(SPI_GETWORKAREA, 0, &sip, 0));
}

}  // namespace
}  // namespace user_test
