// Dialogs from inline templates, driven by keys queued on the headless
// backend: the dialog procedure's messages, focus order, the Enter and Back
// keys, WM_GETDLGCODE, and the results of EndDialog, WM_QUIT and nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/internal/screen_layout.h"
#include "platform/internal/windowing.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "support/platform/test_device.h"

namespace {

using platform::InputEvent;

// WS_VISIBLE is added here, so the item tables list only the styles that differ. A control left
// out of view could not take the focus the key tests move around.
DLGITEMTEMPLATE Item(const char16_t* cls, WORD id, DWORD style, short x, short y, short cx, short cy,
                     const char16_t* title = u"") {
    return DLGITEMTEMPLATE{static_cast<DWORD>(style | WS_VISIBLE), 0, x, y, cx, cy, id, cls, title};
}

DLGTEMPLATE Template(std::span<const DLGITEMTEMPLATE> items, const char16_t* title = u"Test") {
    return DLGTEMPLATE{static_cast<DWORD>(WS_POPUP | WS_CAPTION), 0, 0, 0, 186, 95, title, u"System", 8, items};
}

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What a dialog procedure saw, for the tests to compare.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The procedures below share these fields and some reuse them: ChooserProc reads list2000 as a
// switch, and OuterProc stores its own results in focusAtOk and ownerEnabledAtInit. The starting
// values -2 and 9 are ones no list box or check box reports, so a test that never reached Snapshot
// fails its comparisons.
struct Probe {
    std::vector<Seen> messages;
    bool ownerEnabledAtInit = true;
    HWND owner = nullptr;
    std::u16string text1003, text1004;
    int list2000 = -2;
    UINT check3000 = 9, check3001 = 9;
    int selChanges = 0;
    HWND focusAtOk = nullptr;
    int focusId = 0;
    HWND dialog = nullptr;
};
// A dialog procedure is a plain function with no object behind it, so it reaches the running test
// through this pointer. It must be set before a dialog opens, because the procedures use it
// without a null check.
Probe* g_probe = nullptr;

// Reads at most 63 characters and the terminator. The zeroed buffer means an id with no control
// behind it gives an empty string.
std::u16string Text(HWND dialog, int id) {
    char16_t buffer[64] = {};
    GetDlgItemTextW(dialog, id, buffer, 64);
    return buffer;
}

// Must run before the dialog closes, since the controls are destroyed with it. OverrideProc calls
// it for a dialog that has only field 1003; the values read for the other ids mean nothing there.
void Snapshot(HWND dialog) {
    g_probe->text1003 = Text(dialog, 1003);
    g_probe->text1004 = Text(dialog, 1004);
    g_probe->list2000 = static_cast<int>(SendDlgItemMessageW(dialog, 2000, LB_GETCURSEL, 0, 0));
    g_probe->check3000 = IsDlgButtonChecked(dialog, 3000);
    g_probe->check3001 = IsDlgButtonChecked(dialog, 3001);
    g_probe->focusAtOk = GetFocus();
    g_probe->focusId = GetDlgCtrlID(GetFocus());
}

// Records its messages; IDOK snapshots the fields and ends with 1, IDCANCEL
// ends with 2.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            g_probe->dialog = dialog;
            g_probe->ownerEnabledAtInit = g_probe->owner ? IsWindowEnabled(g_probe->owner) : true;
            // Recorded before the fields are filled, because setting an edit's text can send
            // WM_COMMAND straight back into this procedure, and the first test expects
            // WM_INITDIALOG at index 0.
            g_probe->messages.push_back({message, wParam, lParam});
            SetDlgItemInt(dialog, 1003, 5, FALSE);
            SetDlgItemInt(dialog, 1004, 0, FALSE);
            for (const char16_t* s : {u"Bitmap", u"Jpeg", u"Png"})
                SendDlgItemMessageW(dialog, 2000, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            // A selection set by message sends no LBN_SELCHANGE, so selChanges counts only the
            // steps made by keys.
            SendDlgItemMessageW(dialog, 2000, LB_SETCURSEL, 0, 0);
            CheckDlgButton(dialog, 3001, BST_UNCHECKED);
            // TRUE lets the dialog manager put the focus on the control named in wParam, which
            // here is field 1003.
            return TRUE;
        case WM_COMMAND:
            g_probe->messages.push_back({message, wParam, lParam});
            if (LOWORD(wParam) == 2000 && HIWORD(wParam) == LBN_SELCHANGE) g_probe->selChanges++;
            if (LOWORD(wParam) == IDOK) {
                // The fields are read first and the result is set after. The different results, 1
                // and 2, tell a test which command closed the dialog.
                Snapshot(dialog);
                EndDialog(dialog, 1);
            }
            if (LOWORD(wParam) == IDCANCEL) {
                Snapshot(dialog);
                EndDialog(dialog, 2);
            }
            return TRUE;
        default: return FALSE;
    }
}

// UDS_AUTOBUDDY ties a spinner to the control created just before it, so in the table each spinner
// has to follow its edit field. UDS_SETBUDDYINT writes the position into that field as text, and
// UDS_WRAP carries it from one end of the range to the other.
constexpr DWORD kSpinEdit = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ | UDS_WRAP;

// The New Image dialog's shape with a list box, its spinner and two check
// boxes below.
const DLGITEMTEMPLATE kFields[] = {
    Item(WC_STATICW, 0xFFFF, SS_LEFT, 2, 2, 96, 10, u"Width:"),
    Item(WC_EDITW, 1003, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 2, 12, 96, 11),
    Item(UPDOWN_CLASSW, 501, kSpinEdit, 96, 11, 16, 9, u"Spin1"),
    Item(WC_STATICW, 0xFFFF, SS_LEFT, 2, 24, 95, 10, u"Height:"),
    Item(WC_EDITW, 1004, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 2, 34, 96, 11),
    Item(UPDOWN_CLASSW, 502, kSpinEdit, 96, 33, 16, 9, u"Spin1"),
    Item(WC_LISTBOXW, 2000, LBS_NOTIFY | WS_TABSTOP, 2, 48, 90, 11),
    Item(UPDOWN_CLASSW, 0xFFFF, 0x277, 96, 36, 16, 11, u"Type"),
    Item(WC_BUTTONW, 3000, BS_AUTOCHECKBOX, 2, 62, 96, 9, u"Auto"),
    Item(WC_BUTTONW, 3001, BS_CHECKBOX, 2, 72, 96, 9, u"Shown"),
};

// Gives each test its own device and a visible, active owner window. A dialog call blocks until
// the dialog ends, so a test queues all its keys first and the dialog's own message loop reads
// them.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_probe = &probe;
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"DialogTestOwner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, u"DialogTestOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner);
        SetActiveWindow(owner);
        SetFocus(owner);
        // Lets RecordingProc look at the owner during WM_INITDIALOG, the one point where a test
        // can see that it is disabled.
        probe.owner = owner;
        platform::controls::ClearDialogHistory();
    }
    // The probe is a member of the fixture and goes away with it, so the global must not keep its
    // address.
    void TearDown() override { g_probe = nullptr; }

    // The 77 is the init parameter that the first test looks for in the lParam of WM_INITDIALOG.
    // The template may be local, since the call returns only after the dialog has closed.
    INT_PTR RunFields() {
        DLGTEMPLATE t = Template(kFields);
        return DialogBoxIndirectParamW(nullptr, &t, owner, RecordingProc, 77);
    }
    void Key(int key, int times = 1) { device.input().QueueKey(key, times); }

    testing_support::TestDevice device;
    Probe probe;
    HWND owner = nullptr;
};

TEST_F(DialogTest, InitGetsParamAndFirstControlThenEnterEndsWithIdOk) {
    Key(VK_RETURN);
    EXPECT_EQ(RunFields(), 1);
    ASSERT_FALSE(probe.messages.empty());
    EXPECT_EQ(probe.messages[0].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(probe.messages[0].lParam, 77);
    EXPECT_EQ(reinterpret_cast<HWND>(probe.messages[0].wParam), probe.focusAtOk);  // focus went to the first field
    EXPECT_EQ(probe.focusId, 1003);
    // The owner is disabled while the dialog runs and gets activation back.
    EXPECT_FALSE(probe.ownerEnabledAtInit);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_FALSE(IsWindow(probe.dialog));
    // Counts the IDOK commands, because a result of 1 alone would not show that a single Enter had
    // sent the command twice.
    int oks = 0;
    for (const Seen& s : probe.messages) oks += s.message == WM_COMMAND && LOWORD(s.wParam) == IDOK;
    EXPECT_EQ(oks, 1);
}

// Every case starts with 5 in the width, 0 in the height and the first list entry chosen. Three
// steps right and one left take the width 5, 6, 7, 8, 7; one step left takes the height from 0 to
// 32767; four steps right take the list through 1, 2, 0 to 1. The case that ends on 3001 still
// expects a result of 1, so Enter on that BS_CHECKBOX has to reach IDOK, while on the automatic
// one it toggles.
TEST_F(DialogTest, KeysActOnTheFocusedControl) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // negative: a character typed
        std::u16string width, height;
        int list;
        UINT autoCheck;
        int focusedId;
    };
    // A case a line, as a table.
    // clang-format off
    const std::vector<Case> cases = {
        {"nothing", {}, u"5", u"0", 0, BST_UNCHECKED, 1003},
        {"down moves focus in template order", {VK_DOWN, VK_DOWN}, u"5", u"0", 0, BST_UNCHECKED, 2000},
        {"up stops at the first field", {VK_DOWN, VK_UP, VK_UP}, u"5", u"0", 0, BST_UNCHECKED, 1003},
        {"down stops at the last control", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, u"5", u"0", 0,
         BST_UNCHECKED, 3001},
        {"letters are refused, digits typed at the caret", {-'1', -'a', -'2'}, u"512", u"0", 0, BST_UNCHECKED, 1003},
        {"back deletes before the caret", {-'7', VK_TBACK, VK_TBACK}, u"", u"0", 0, BST_UNCHECKED, 1003},
        {"right and left step the number", {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}, u"7", u"0", 0, BST_UNCHECKED,
         1003},
        {"the default range wraps below zero", {VK_DOWN, VK_LEFT}, u"5", u"32767", 0, BST_UNCHECKED, 1004},
        {"right steps the list box and wraps", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, u"5",
         u"0", 1, BST_UNCHECKED, 2000},
        {"left wraps the list box to its end", {VK_DOWN, VK_DOWN, VK_LEFT}, u"5", u"0", 2, BST_UNCHECKED, 2000},
        {"enter toggles an automatic check box", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_UP}, u"5", u"0", 0,
         BST_CHECKED, 2000},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A device and a probe for each case, so that neither leftover keys nor recorded values
        // reach the next one.
        testing_support::TestDevice fresh;
        Probe p;
        g_probe = &p;
        for (int k : c.keys) {
            // Key codes are positive, so the sign can mark text: -'1' is queued as the character
            // 1, not as a key press. Both kinds go into the same device's input in the order
            // listed.
            if (k < 0)
                fresh.input().QueueText(std::u16string(1, static_cast<char16_t>(-k)));
            else
                fresh.input().QueueKey(k);
        }
        fresh.input().QueueKey(VK_RETURN);  // Done, unless a check box has the focus
        DLGTEMPLATE t = Template(kFields);
        // No owner is passed, so these dialogs also cover running without one; RecordingProc then
        // records the owner as enabled.
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, RecordingProc, 0), 1);
        EXPECT_EQ(p.text1003, c.width);
        EXPECT_EQ(p.text1004, c.height);
        EXPECT_EQ(p.list2000, c.list);
        EXPECT_EQ(p.check3000, c.autoCheck);
        EXPECT_EQ(p.check3001, static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(p.focusId, c.focusedId);
    }
    // The last case's probe is out of scope by now, so the global goes back to the fixture's.
    g_probe = &probe;
}

// Two steps down reach the list box, two steps right choose entries 1 and 2 with one notification
// each, and two steps up return to the width. The number field refuses the x with a single beep
// and keeps its 5.
TEST_F(DialogTest, ListBoxStepsNotifyAndNumberFieldBeeps) {
    Key(VK_DOWN, 2);
    Key(VK_RIGHT, 2);
    Key(VK_UP, 2);
    device.input().QueueText(u"x");
    Key(VK_RETURN);
    EXPECT_EQ(RunFields(), 1);
    EXPECT_EQ(probe.selChanges, 2);
    EXPECT_EQ(probe.text1003, u"5");
    EXPECT_EQ(platform::controls::BeepHistory().size(), 1u);
}

// The focus is on the list box when Back arrives, so the key turns into IDCANCEL and the result is
// 2. In an edit field the same key deletes a character and the dialog stays open.
TEST_F(DialogTest, BackWithoutOverrideCancelsOutsideAnEditField) {
    Key(VK_DOWN, 2);
    Key(VK_TBACK);
    EXPECT_EQ(RunFields(), 2);
    EXPECT_EQ(probe.text1003, u"5");
}

// A dialog with the Back key taken over hands it back to the focused
// control; a dialog that keeps the focus itself sees the key.
INT_PTR OverrideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            g_probe->dialog = dialog;
            platform::user::SoftKey keys[] = {{IDOK, u"Done", nullptr}, {IDCANCEL, u"Cancel", nullptr}};
            HWND bar = platform::user::CreateSoftKeyBar(dialog, keys);
            // The low word of the parameter is the mask of flags to change and the high word their
            // new values. SHMBOF_NODEFAULT stops Back from doing its usual work and SHMBOF_NOTIFY
            // sends WM_HOTKEY to the dialog in its place.
            SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                         MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
            // In the dialog without controls there is no field 1003, and this call has nothing to
            // set.
            SetDlgItemTextW(dialog, 1003, u"123");
            return TRUE;
        }
        case WM_HOTKEY:
            g_probe->messages.push_back({message, wParam, lParam});
            // The high word of a WM_HOTKEY lParam is the virtual key. Passing the message on makes
            // the focused edit field delete a character; without this call the overridden key
            // would have no effect on the field.
            if (HIWORD(lParam) == VK_TBACK) SHSendBackToFocusWindow(message, wParam, lParam);
            return TRUE;
        case WM_KEYUP:
            g_probe->messages.push_back({message, wParam, lParam});
            // Reached when the dialog itself has the focus, because the key handed back then
            // arrives here. The result 5 is used for nothing else.
            if (wParam == VK_TBACK) EndDialog(dialog, 5);
            return TRUE;
        case WM_COMMAND:
            g_probe->messages.push_back({message, wParam, lParam});
            if (LOWORD(wParam) == IDOK) {
                Snapshot(dialog);
                EndDialog(dialog, 1);
            }
            return TRUE;
        default: return FALSE;
    }
}

// Two Back keys shorten 123 to 12 and then to 1, with one WM_HOTKEY for each. No IDCANCEL may
// appear, since the override replaces the cancelling.
TEST_F(DialogTest, OverriddenBackDeletesInTheFocusedField) {
    const DLGITEMTEMPLATE items[] = {Item(WC_EDITW, 1003, ES_NUMBER, 2, 12, 96, 11)};
    DLGTEMPLATE t = Template(items);
    Key(VK_TBACK, 2);
    device.input().QueueKey(VK_F1);  // the Done soft key
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, OverrideProc, 0), 1);
    EXPECT_EQ(probe.text1003, u"1");
    int hotkeys = 0;
    for (const Seen& s : probe.messages) {
        EXPECT_FALSE(s.message == WM_COMMAND && LOWORD(s.wParam) == IDCANCEL);
        if (s.message == WM_HOTKEY) hotkeys++;
    }
    EXPECT_EQ(hotkeys, 2);
}

// With no control to take the focus, Back travels from WM_HOTKEY through SHSendBackToFocusWindow
// to the dialog's own WM_KEYUP, which ends it with 5.
TEST_F(DialogTest, OverriddenBackReachesADialogThatKeepsTheFocus) {
    DLGTEMPLATE t = Template({});
    Key(VK_TBACK);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, OverrideProc, 0), 5);
}

// A dialog without controls that wants the arrows and Enter.
INT_PTR ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return TRUE;
        case WM_GETDLGCODE: {
            // WM_GETDLGCODE carries the message being decided on, or null when the question is a
            // general one, so the pointer is checked before use.
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            if (!m || g_probe->list2000 == 0) return 0;  // list2000 = 0: the dialog wants nothing
            // The four arrow codes are consecutive, from VK_LEFT through VK_UP and VK_RIGHT to
            // VK_DOWN, so one range test covers them. Enter is claimed with the same
            // DLGC_WANTARROWS code; a 0 leaves the key to the dialog manager, which turns Enter
            // into IDOK.
            return m->wParam == VK_RETURN || (m->wParam >= VK_LEFT && m->wParam <= VK_DOWN) ? DLGC_WANTARROWS : 0;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            g_probe->messages.push_back({message, wParam, lParam});
            // Ends on the release and not on the press, so both halves of Enter are recorded. The
            // result 10 means the dialog saw the key itself, and the 20 below means it came as
            // IDOK.
            if (message == WM_KEYUP && wParam == VK_RETURN) EndDialog(dialog, 10);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) EndDialog(dialog, 20);
            return TRUE;
        default: return FALSE;
    }
}

// In the first run the dialog claims its keys and gets a press and a release for both Up and
// Enter, four messages in all. Had the stray release been delivered, it would have ended the
// dialog before Up arrived. In the second run it claims nothing, so no key message is recorded and
// Enter ends it as IDOK.
TEST_F(DialogTest, DialogCodeOfAControllessDialogDecidesWhoGetsTheKeys) {
    DLGTEMPLATE t = Template({});
    // A release whose press came before the dialog opened is not delivered.
    device.input().Queue(InputEvent{InputEvent::Kind::KeyUp, VK_RETURN});
    Key(VK_UP);
    Key(VK_RETURN);
    probe.list2000 = 1;
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, ChooserProc, 0), 10);
    ASSERT_EQ(probe.messages.size(), 4u);
    EXPECT_EQ(probe.messages[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(probe.messages[0].wParam, static_cast<WPARAM>(VK_UP));
    EXPECT_EQ(probe.messages[3].message, static_cast<UINT>(WM_KEYUP));

    probe.messages.clear();
    probe.list2000 = 0;
    Key(VK_UP);
    Key(VK_RETURN);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, ChooserProc, 0), 20);
    EXPECT_TRUE(probe.messages.empty());
}

// Opens a second dialog from its IDOK and ends with the inner result + 1.
INT_PTR OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // Taken before the inner dialog moves the focus, to compare with the focus after it has
        // closed.
        HWND before = GetFocus();
        DLGTEMPLATE inner = Template({}, u"Inner");
        // Runs a second modal loop inside this handler. That loop takes the next queued key, and
        // the outer dialog gets no further until the call returns.
        INT_PTR r = DialogBoxIndirectParamW(nullptr, &inner, dialog, ChooserProc, 0);
        // A null here means that the focus did not come back to the field that had it.
        g_probe->focusAtOk = GetFocus() == before ? before : nullptr;
        g_probe->ownerEnabledAtInit = IsWindowEnabled(dialog);
        EndDialog(dialog, r + 1);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogTest, NestedDialogReturnsToTheOuterOne) {
    const DLGITEMTEMPLATE items[] = {Item(WC_EDITW, 1003, 0, 2, 12, 96, 11)};
    DLGTEMPLATE t = Template(items, u"Outer");
    probe.list2000 = 0;
    // The first Enter opens the inner dialog and the second answers it. With list2000 at 0 the
    // inner one claims no keys, so it ends with 20 and the outer one with 21.
    Key(VK_RETURN, 2);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, OuterProc, 0), 21);
    EXPECT_TRUE(probe.focusAtOk);  // the outer field has the focus again
    EXPECT_TRUE(probe.ownerEnabledAtInit);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// Ends the dialog before its loop has read any input and uses the init parameter as the result, so
// a test can choose the value it expects back.
INT_PTR EndAtInitProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, lParam);
        return FALSE;
    }
    return FALSE;
}

TEST_F(DialogTest, EndingAtInitQuitAndMissingTemplates) {
    DLGTEMPLATE t = Template({});
    // The result is -10 and not -1, because -1 is what a dialog that could not be opened returns.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, EndAtInitProc, -10), -10);
    EXPECT_TRUE(IsWindowEnabled(owner));

    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, EndAtInitProc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(4242), owner, EndAtInitProc, 0), -1);

    // No more input: the dialog in front is closed first (this one ignores
    // its Cancel, so it is taken away); the loop that waits next gets WM_QUIT.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, ChooserProc, 0), -1);
    MSG m{};
    int got = 1;
    // The count keeps a steady flow of other messages from holding the test here for ever.
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, so the check for exactly 0 tells the
    // two apart.
    for (int guard = 0; guard < 100 && (got = GetMessageW(&m, nullptr, 0, 0)) > 0; ++guard) DispatchMessageW(&m);
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(IsWindow(owner));
}

TEST_F(DialogTest, TheEndOfInputEndsTheDialogAsItsCancelWouldAndThenQuits) {
    struct Cancelling {
        static INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 30);
            // TRUE is returned for WM_INITDIALOG alone. The result of the dialog comes from
            // EndDialog, so the FALSE returned after a handled IDCANCEL does not change the 30.
            return message == WM_INITDIALOG;
        }
    };
    DLGTEMPLATE t = Template({});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, Cancelling::Proc, 0), 30);
    MSG m{};
    int got = 1;
    for (int guard = 0; guard < 100 && (got = GetMessageW(&m, nullptr, 0, 0)) > 0; ++guard) DispatchMessageW(&m);
    EXPECT_EQ(got, 0);
}

// These tables point to one another, from the items up to the module. They are defined in the
// order they are needed and live as long as the program, so the addresses stay valid after
// RegisterModule.
const DLGITEMTEMPLATE kDialogItems[] = {Item(WC_EDITW, 1003, 0, 2, 12, 96, 11)};
const DLGTEMPLATE kModuleDialog = Template(kDialogItems, u"From resources");
const platform::res::Dialog kDialogs[] = {{300, &kModuleDialog}};
const platform::res::ResourceSet kSet{{}, {}, kDialogs, {}, {}, {}, {}, nullptr};
const platform::res::ResourceSet* const kSets[] = {&kSet};
const platform::res::Module kModule{u"\\Program Files\\Test\\Test.exe", kSets};

TEST_F(DialogTest, TemplateFromAModuleAndFullScreenSetUp) {
    HINSTANCE instance = platform::RegisterModule(kModule);
    Key(VK_RETURN);
    RECT seen{};
    struct Sizer {
        static INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_INITDIALOG) {
                SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
                SHInitDialog(&info);
                // Read after SHInitDialog has resized the window; before that call it would show
                // the template's size. The lParam is the address of the test's own RECT, which
                // outlives the dialog because the call blocks.
                GetWindowRect(dialog, reinterpret_cast<RECT*>(lParam));
                return TRUE;
            }
            if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 3);
            return FALSE;
        }
    };
    EXPECT_EQ(DialogBoxParamW(instance, MAKEINTRESOURCE(300), owner, Sizer::Proc, reinterpret_cast<LPARAM>(&seen)), 3);
    RECT work = platform::screen::WorkArea();
    EXPECT_EQ(seen.left, work.left);
    EXPECT_EQ(seen.top, work.top);
    EXPECT_EQ(seen.right, work.right);
    EXPECT_EQ(seen.bottom, work.bottom);
}

}  // namespace
