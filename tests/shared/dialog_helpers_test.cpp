/*
 * Checks the shared dialog helpers against an emulated device with a headless backend. Each test
 * builds a Phone before it makes a window or dialog, because the Phone sets g_instance and the
 * window, menu bar and dialog calls pass that global on. g_isPocketPC outlives a Phone, so the
 * tests that may change it put it back to false at their end. Checks on dialog controls run inside
 * WM_INITDIALOG, while the modal call still holds the test, and a flag set there proves that they
 * ran.
 */
#include "shared/dialog_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "resources/module.h"
#include "resources/resource_ids.h"
#include "resources/shared_ids.h"
#include "support/platform/test_device.h"

namespace {

// A device of any profile, with the program's resources loadable.
class Phone {
public:
    // home_ is declared before device_, so the temporary directory exists by the time its path
    // goes into the options.
    explicit Phone(platform::DeviceProfile profile) : home_(testing_support::MakeTempDir("tintora-helpers")) {
        platform::DeviceOptions options;
        options.profile = std::move(profile);
        options.home = home_;
        device_ = std::make_unique<platform::Device>(std::move(options));
        auto backend = std::make_unique<platform::HeadlessBackend>();
        // Taken before the move below, which leaves `backend` null. The pointer does not own the
        // object and is used only while the device lives.
        backend_ = backend.get();
        device_->SetBackend(std::move(backend));
        g_instance = platform::RegisterModule(tintora::kModule);
    }
    // The lookup result is dereferenced at once, so `name` must be a profile that FindProfile
    // knows.
    explicit Phone(const std::string& name = "smartphone") : Phone(*platform::FindProfile(name)) {}
    ~Phone() {
        // Destroyed by hand because members would go only after this body, when the home directory
        // under the device had already been removed.
        device_.reset();
        std::error_code ignored;
        // This overload reports a failure through the error code. A filesystem exception leaving a
        // destructor would end the whole test program.
        std::filesystem::remove_all(home_, ignored);
    }

    platform::Device& device() { return *device_; }
    platform::HeadlessBackend& input() { return *backend_; }

private:
    std::filesystem::path home_;
    std::unique_ptr<platform::Device> device_;
    platform::HeadlessBackend* backend_ = nullptr;
};

// Only the type string differs from the plain smartphone, so a different detection result can come
// from nothing else.
platform::DeviceProfile ProfileOfType(const std::u16string& type) {
    platform::DeviceProfile profile = *platform::FindProfile("smartphone");
    profile.platformType = type;
    return profile;
}

// A visible top-level window, optionally with soft-key bar `barId`.
HWND MakeWindow(UINT barId) {
    static const WCHAR* className = u"DialogHelpersTestWindow";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = g_instance;
    windowClass.lpszClassName = className;
    // The result is ignored because a test may make several windows. Registering the same name
    // again fails in Win32, and the first registration stays in force.
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, className, u"Test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, g_instance, nullptr);
    // With a barId of 0 the window gets no bar, which the tests use for the helpers' "nothing to
    // change" paths.
    if (barId) {
        SHMENUBARINFO bar = {};
        bar.cbSize = kMenuBarInfoSize;
        bar.hwndParent = window;
        bar.nToolBarId = barId;
        bar.hInstRes = g_instance;
        EXPECT_TRUE(SHCreateMenuBar(&bar));
    }
    return window;
}

// Reads the popup menu handle that the soft-key bar keeps in the button's lParam. `info` starts
// zeroed, so a query that writes nothing gives a null handle.
HMENU ButtonPopup(HWND window, int command) {
    TBBUTTONINFO info = {};
    info.cbSize = kButtonInfoSize;
    info.dwMask = TBIF_LPARAM;
    SendMessageW(SHFindMenuBar(window), TB_GETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info));
    return reinterpret_cast<HMENU>(info.lParam);
}

// Keeps two results apart: a negative answer means that no button has this command, while an empty
// string means a button without a label. The buffer holds 63 characters and the terminator.
std::u16string ButtonText(HWND window, int command) {
    WCHAR text[64] = {};
    TBBUTTONINFO info = {};
    info.cbSize = kButtonInfoSize;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    if (SendMessageW(SHFindMenuBar(window), TB_GETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info)) < 0) {
        return u"<no button>";
    }
    return text;
}

TEST(PlatformDetection, PocketPCOnlyForTheExactTypeAndItStaysDetected) {
    struct Case {
        platform::DeviceProfile profile;
        bool pocketPC;
        int major;
    };
    // The three made-up types are a longer, a shorter and a lower-case spelling, so a match by
    // prefix or without regard to case would fail here.
    const Case cases[] = {
        {*platform::FindProfile("smartphone"), false, 5},
        {*platform::FindProfile("smartphone-2003"), false, 4},
        {*platform::FindProfile("pocketpc"), true, 5},
        {ProfileOfType(u"PocketPC2"), false, 5},
        {ProfileOfType(u"Pocket"), false, 5},
        {ProfileOfType(u"pocketpc"), false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.profile.platformType));
        Phone phone(c.profile);
        // Reset for each case, since the Pocket PC case leaves the flag true and the cases after
        // it expect false.
        g_isPocketPC = false;
        g_osMajorVersion = 0;
        EXPECT_EQ(IsPocketPC(), c.pocketPC);
        // Asking must not record anything; the flag changes only once DetectPlatform runs.
        EXPECT_FALSE(g_isPocketPC);
        DetectPlatform();
        EXPECT_EQ(g_isPocketPC, c.pocketPC);
        EXPECT_EQ(g_osMajorVersion, c.major);
    }

    g_isPocketPC = false;
    {
        Phone pocketPC("pocketpc");
        DetectPlatform();
    }
    // A second detection on another device refreshes the version to 4 but does not clear the flag.
    // IsPocketPC asks the current device and so disagrees with the flag here.
    Phone older("smartphone-2003");
    DetectPlatform();
    EXPECT_TRUE(g_isPocketPC);
    EXPECT_FALSE(IsPocketPC());
    EXPECT_EQ(g_osMajorVersion, 4);
    g_isPocketPC = false;
}

TEST(HelpMenuItem, AppendedToTheButtonsPopupExceptOnAPocketPC) {
    {
        Phone phone;
        g_isPocketPC = false;
        HWND window = MakeWindow(102);
        // The number 102 is used twice: as the menu bar resource given to MakeWindow and as the
        // command of the button that owns the popup.
        HMENU popup = ButtonPopup(window, 102);
        ASSERT_NE(popup, nullptr);
        // Positions count from 0, so the old count is also the position of an appended item: with
        // 3 items before, Help is found at position 3.
        const int before = GetMenuItemCount(popup);
        EXPECT_TRUE(AddHelpMenuItem(window, 102));
        ASSERT_EQ(GetMenuItemCount(popup), before + 1);
        EXPECT_EQ(GetMenuItemID(popup, before), static_cast<UINT>(kHelpCommand));
        WCHAR text[32] = {};
        GetMenuStringW(popup, before, text, 32, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), u"Help");

        EXPECT_FALSE(AddHelpMenuItem(window, kSaveCommand));  // a button without a popup
        EXPECT_FALSE(AddHelpMenuItem(window, 999));           // no such button
        EXPECT_FALSE(AddHelpMenuItem(MakeWindow(0), 102));
        // None of the three refused calls may have touched the popup that was already extended.
        EXPECT_EQ(GetMenuItemCount(popup), before + 1);
        DestroyWindow(window);
    }
    {
        Phone phone("pocketpc");
        HWND window = MakeWindow(102);
        HMENU popup = ButtonPopup(window, 102);
        const int before = GetMenuItemCount(popup);
        // The test neither calls DetectPlatform nor sets the flag to true, so the refusal has to
        // follow from the device itself.
        EXPECT_FALSE(AddHelpMenuItem(window, 102));
        EXPECT_EQ(GetMenuItemCount(popup), before);
        DestroyWindow(window);
    }
    g_isPocketPC = false;
}

TEST(SoftKeys, RelabelledWithCommandAndString) {
    Phone phone;
    HWND window = MakeWindow(122);
    // The arguments are the new command, the button's present command and the string. Afterwards
    // the button answers to 5000 and can no longer be found under kDoneCommand.
    EXPECT_EQ(SetSoftKey(window, 5000, kDoneCommand, kLibrarySaveString), 1);
    EXPECT_EQ(ButtonText(window, 5000), u"Save");
    EXPECT_EQ(ButtonText(window, kDoneCommand), u"<no button>");
    EXPECT_EQ(platform::CurrentScreenFacts().softKey1, u"Save");

    // The button is addressed by the command it got above. A missing string still gives 1 and
    // changes the command, leaving the label empty.
    EXPECT_EQ(SetSoftKey(window, 5001, 5000, 4242), 1);  // no such string
    EXPECT_EQ(ButtonText(window, 5001), u"");
    // Without a bar the result is 1 as well, so the return value does not tell whether a button
    // was changed. The first window's Cancel key must stay as it was.
    EXPECT_EQ(SetSoftKey(MakeWindow(0), 1, kCancelCommand, kLibrarySaveString), 1);
    EXPECT_EQ(ButtonText(window, kCancelCommand), u"Cancel");
    DestroyWindow(window);
}

// Gives screen coordinates, or an all-zero rectangle if the call writes nothing.
RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

TEST(FitToVisibleDesktop, OnlyTheInputPanelSettingResizes) {
    // Neither profile has the panel on: a Pocket PC reports it docked but off.
    for (const char* profile : {"smartphone", "pocketpc"}) {
        SCOPED_TRACE(profile);
        Phone phone(profile);
        HWND window = MakeWindow(122);
        // A size of 100 by 100 makes any resizing show, and SWP_NOMOVE keeps the position that is
        // compared later.
        SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
        const RECT before = WindowRect(window);
        for (UINT other : {0u, 225u, 48u, 257u}) {
            EXPECT_FALSE(FitWindowToVisibleDesktop(window, other, 0)) << other;
            const RECT now = WindowRect(window);
            EXPECT_EQ(now.right - now.left, 100);
            EXPECT_EQ(now.bottom - now.top, 100);
        }

        SIPINFO sip = {};
        sip.cbSize = kSipInfoSize;
        ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
        // The expected size below holds for a panel that is not both on and docked, so this is
        // checked before it is relied on.
        ASSERT_FALSE((sip.fdwFlags & SIPF_ON) && (sip.fdwFlags & SIPF_DOCKED));
        const RECT bar = WindowRect(SHFindMenuBar(window));
        EXPECT_GT(bar.bottom - bar.top, 0);
        ASSERT_TRUE(FitWindowToVisibleDesktop(window, SPI_SETSIPINFO, 0));
        const RECT fitted = WindowRect(window);
        EXPECT_EQ(fitted.left, before.left);
        EXPECT_EQ(fitted.top, before.top);
        // The window takes the visible desktop's width, and its height less the menu bar. With a
        // visible height of 300 and a bar of 26 it would become 274 high.
        EXPECT_EQ(fitted.right - fitted.left, sip.rcVisibleDesktop.right - sip.rcVisibleDesktop.left);
        EXPECT_EQ(fitted.bottom - fitted.top,
                  sip.rcVisibleDesktop.bottom - sip.rcVisibleDesktop.top - (bar.bottom - bar.top));
        DestroyWindow(window);
    }
}

// Runs `body` inside the initialisation of an empty full-screen dialog, where
// controls can be made at pixel positions.
void InsideDialog(const std::function<void(HWND)>& body) {
    static const DLGTEMPLATE kTemplate = {DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 0, 186, 95, u"T", u"System", 8, {}};
    // A dialog procedure must be a plain function pointer, so the lambda captures nothing and gets
    // the body's address through lParam. The reference stays valid because the call is modal.
    auto proc = [](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message != WM_INITDIALOG) return FALSE;
        // Made full-screen before the body runs, so the client rectangle the body measures is
        // already the final one.
        SHINITDLGINFO init = {SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&init);
        (*reinterpret_cast<const std::function<void(HWND)>*>(lParam))(dialog);
        // Ending here lets the modal call return without any input.
        EndDialog(dialog, 0);
        return TRUE;
    };
    DialogBoxIndirectParamW(g_instance, &kTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&body));
}

// For a child window the menu argument carries the control id, hence the cast from a number to
// HMENU.
HWND MakeControl(HWND dialog, LPCWSTR className, DWORD style, int left, int top, int width, int id) {
    return CreateWindowExW(0, className, u"5", WS_CHILD | WS_VISIBLE | style, left, top, width, 12, dialog,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), g_instance, nullptr);
}

TEST(DialogControls, StretchedByTheirLeftEdge) {
    Phone phone;
    struct Case {
        int left;
        int id;
        int margin;  // from the right edge afterwards
    };
    // The right margin mirrors the left edge up to 10 and is 3 beyond that. In a client area 240
    // wide, a control at 10 ends at 230 and one at 11 ends at 237.
    const Case cases[] = {{10, 65535, 10}, {11, 7, 3}, {2, 65535, 2}, {0, 8, 0}, {60, 9, 3}};
    bool ran = false;
    // A failed ASSERT returns only from this lambda, so InsideDialog still goes on to end the
    // dialog.
    InsideDialog([&](HWND dialog) {
        ran = true;
        RECT client = {};
        GetClientRect(dialog, &client);
        POINT origin = {0, 0};
        ClientToScreen(dialog, &origin);
        // WindowRect gives screen coordinates while the cases use client ones; they can be
        // compared directly only if both start at x 0.
        ASSERT_EQ(origin.x, 0);
        std::vector<HWND> children;
        for (size_t i = 0; i < std::size(cases); ++i) {
            children.push_back(
                MakeControl(dialog, WC_STATICW, SS_LEFT, cases[i].left, 10 + 20 * int(i), 30, cases[i].id));
            ASSERT_NE(children.back(), nullptr);
        }
        CLabelFont labelFont;
        HFONT font = labelFont.Make();
        FitDialogControls(dialog, font);
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(cases[i].left);
            const RECT rect = WindowRect(children[i]);
            EXPECT_EQ(rect.left, cases[i].left);
            EXPECT_EQ(rect.right, client.right - cases[i].margin);
            EXPECT_EQ(rect.bottom - rect.top, 12);
            // Only the children with id 65535 are expected to get the label font; ids 7, 8 and 9
            // must not have it.
            const bool labelled = reinterpret_cast<HFONT>(SendMessageW(children[i], WM_GETFONT, 0, 0)) == font;
            EXPECT_EQ(labelled, cases[i].id == 65535);
        }
        // The controls go before labelFont leaves its scope and deletes the font that some of them
        // use.
        for (HWND child : children) DestroyWindow(child);
    });
    // If the dialog failed to open, none of the checks inside would run, and without this line the
    // test would still pass.
    EXPECT_TRUE(ran);
}

TEST(DialogControls, SpinnerKeepsItsField) {
    Phone phone;
    bool ran = false;
    InsideDialog([&](HWND dialog) {
        ran = true;
        // The field has to be made first: UDS_AUTOBUDDY makes the spinner take the window just
        // before it in the z-order as its buddy.
        HWND field = MakeControl(dialog, WC_EDITW, ES_NUMBER, 4, 20, 100, 1003);
        HWND spinner =
            MakeControl(dialog, UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 104, 20, 20, 501);
        ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(spinner, UDM_GETBUDDY, 0, 0)), field);
        FitDialogControls(dialog, nullptr);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spinner, UDM_GETBUDDY, 0, 0)), field);
        RECT client = {};
        GetClientRect(dialog, &client);
        // The pair ends at the right margin, the spinner beside the field.
        EXPECT_EQ(WindowRect(spinner).right, client.right - 4);
        EXPECT_EQ(WindowRect(field).right, WindowRect(spinner).left);
    });
    EXPECT_TRUE(ran);
}

// The first two fields are input, set in this order by the braces in the test; InitTestProc fills
// in the other two.
struct InitRun {
    UINT barId;
    bool overrideBack;
    bool result = false;
    bool sawBack = false;
};

INT_PTR InitTestProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    // Only WM_INITDIALOG brings the pointer in lParam, so it is remembered for the messages that
    // follow.
    static InitRun* run = nullptr;
    if (message == WM_INITDIALOG) {
        run = reinterpret_cast<InitRun*>(lParam);
        run->result = InitSoftKeyDialog(dialog, g_instance, run->barId, 5, run->overrideBack);
        if (!run->result) EndDialog(dialog, kNoSoftKeyBarResult);
        return TRUE;
    }
    // WM_HOTKEY carries the virtual key in the high word of lParam. The result 1 tells this way
    // out from the 2 given for a command.
    if (message == WM_HOTKEY && HIWORD(lParam) == VK_TBACK) {
        run->sawBack = true;
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        EndDialog(dialog, 2);
        return TRUE;
    }
    return FALSE;
}

TEST(SoftKeyDialog, BarFromTheResourcesAndTheBackKeyOverride) {
    Phone phone;
    static const DLGTEMPLATE kTemplate = {DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 0, 186, 95, u"T", u"System", 8, {}};
    // No bar is expected under 9999, so the dialog must close itself with kNoSoftKeyBarResult.
    InitRun missing{9999, false};
    EXPECT_EQ(
        DialogBoxIndirectParamW(g_instance, &kTemplate, nullptr, InitTestProc, reinterpret_cast<LPARAM>(&missing)),
        kNoSoftKeyBarResult);
    EXPECT_FALSE(missing.result);

    InitRun withBack{122, true};
    platform::ScreenFacts facts;
    // The labels are copied while the dialog is up, when the script's "dump" command arrives,
    // because the modal call returns only after the dialog has ended.
    phone.device().SetAutomationHandler([&](std::string_view command, std::string_view) {
        if (command == "dump") facts = platform::CurrentScreenFacts();
        return std::string();
    });
    // Queued before the dialog opens, since the modal call blocks the test until the scripted Back
    // key closes it.
    phone.input().AddScript("dump facts\nkey BACK\n");
    EXPECT_EQ(
        DialogBoxIndirectParamW(g_instance, &kTemplate, nullptr, InitTestProc, reinterpret_cast<LPARAM>(&withBack)), 1);
    EXPECT_TRUE(withBack.result);
    EXPECT_TRUE(withBack.sawBack);
    EXPECT_EQ(facts.softKey1, u"Done");
    EXPECT_EQ(facts.softKey2, u"Cancel");
}

TEST(LabelFont, SystemFontAtSemiBoldMadeOnceAndDeletedWithItsHolder) {
    Phone phone;
    LOGFONTW system = {}, label = {};
    ASSERT_TRUE(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(system), &system));
    HFONT first = nullptr;
    {
        CLabelFont labelFont;
        first = labelFont.Make();
        ASSERT_NE(first, nullptr);
        // Making the font again deletes the earlier one, so the first handle must stop answering
        // GetObjectW while the new one works.
        HFONT font = labelFont.Make();
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(GetObjectW(first, sizeof(label), &label)) << "a font made again replaces the old one";
        ASSERT_TRUE(GetObjectW(font, sizeof(label), &label));
        EXPECT_EQ(label.lfWeight, FW_SEMIBOLD);
        EXPECT_EQ(label.lfHeight, system.lfHeight);
        EXPECT_EQ(label.lfPitchAndFamily, system.lfPitchAndFamily);
        EXPECT_EQ(std::u16string(label.lfFaceName), std::u16string(system.lfFaceName));
        // Carries the live handle out of the scope, to check after labelFont is gone that its font
        // went with it.
        first = font;
    }
    EXPECT_FALSE(GetObjectW(first, sizeof(label), &label)) << "the holder deletes its font";
}

TEST(Browser, StartsTheBrowserWithTheParameters) {
    Phone phone;
    EXPECT_TRUE(OpenInBrowser(u"\\Windows\\Tintora.htm#main"));
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(phone.device().launches().empty());
    EXPECT_EQ(phone.device().launches().back(), u"\\Windows\\iexplore.exe \\Windows\\Tintora.htm#main");
}

TEST(WaitCursor, EndReleasesTheCapture) {
    Phone phone;
    HWND window = MakeWindow(0);
    HCURSOR cursor = BeginWaitCursor();
    // The capture is taken after the wait began, so it is EndWaitCursor that has to release it.
    SetCapture(window);
    EXPECT_EQ(EndWaitCursor(cursor), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(window);
}

}  // namespace
