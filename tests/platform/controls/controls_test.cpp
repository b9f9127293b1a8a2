// Controls on their own or in a dialog: the list view asking for its rows
// on demand and its notifications, the spinner laid against its buddy, edit
// selection and limits, and the number reading of GetDlgItemInt.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/resource.h"
#include "support/platform/test_device.h"

namespace {

// Collects what the list tells its parent. codes keeps the order of arrival, which one test relies
// on, while asked just keeps which rows were requested, sorted.
struct ListProbe {
    std::set<int> asked;
    std::vector<int> codes;
    // -2 is neither a row nor the -1 that stands for no row, so an activation that never came can
    // be told apart.
    int activated = -2;
    std::vector<std::pair<int, UINT>> changes;  // row, new state
};
// The window procedure takes no extra argument here, so it finds its probe through this pointer. A
// test must set it before the list is created, since notifications write through it unchecked.
ListProbe* g_list = nullptr;

INT_PTR ListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The id must match the one in kListItems.
            HWND list = GetDlgItem(dialog, 18501);
            SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
            LVCOLUMNW col{LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, 100, nullptr, 0, 0};
            SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
            // The list is given a count and no texts. With LVS_OWNERDATA it keeps no rows of its
            // own and asks for each through LVN_GETDISPINFOW when it needs one.
            SendMessageW(list, LVM_SETITEMCOUNT, 200, 0);
            return TRUE;
        }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            g_list->codes.push_back(header->code);
            if (header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                g_list->asked.insert(info->item.iItem);
                // Static, because the list reads the text through this pointer after the handler
                // has returned.
                static const char16_t kText[] = u"Row";
                info->item.pszText = const_cast<char16_t*>(kText);
            } else if (header->code == LVN_ITEMCHANGED) {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
                g_list->changes.emplace_back(nm->iItem, nm->uNewState);
            } else if (header->code == LVN_ITEMACTIVATE) {
                g_list->activated = reinterpret_cast<NMLISTVIEW*>(lParam)->iItem;
                // Ends the dialog with 1, while cancelling ends it with 2, so the return value
                // tells which way it closed.
                EndDialog(dialog, 1);
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
            return TRUE;
        default: return FALSE;
    }
}

const DLGITEMTEMPLATE kListItems[] = {
    {static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                        LVS_OWNERDATA),
     0, 0, 11, 96, 70, 18501, WC_LISTVIEWW, u""},
};
const DLGTEMPLATE kListDialog{
    static_cast<DWORD>(WS_POPUP | WS_CAPTION), 0, 0, 0, 103, 105, u"Select", u"System", 8, kListItems};

TEST(ListViewTest, RowsOnDemandFocusMovesAndEnterActivates) {
    testing_support::TestDevice device;
    ListProbe probe;
    g_list = &probe;
    // Queued before the dialog opens, because DialogBoxIndirectParamW runs its own message loop
    // and does not return until EndDialog has been called.
    device.input().QueueKey(VK_DOWN, 3);
    device.input().QueueKey(VK_UP);
    device.input().QueueKey(VK_RETURN);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kListDialog, nullptr, ListDialogProc, 0), 1);
    EXPECT_EQ(probe.activated, 1);  // Down three times from no row: rows 0, 1, 2; Up: row 1
    ASSERT_FALSE(probe.asked.empty());
    // The set is sorted, so its last element is the highest row requested.
    EXPECT_LT(*probe.asked.rbegin(), 30);  // only rows in view were asked for, never all 200
    // The parent hears of each key before the list acts on it.
    auto firstKey = std::find(probe.codes.begin(), probe.codes.end(), LVN_KEYDOWN);
    auto firstChange = std::find(probe.codes.begin(), probe.codes.end(), LVN_ITEMCHANGED);
    EXPECT_LT(firstKey, firstChange);
    // Row 0 gets focus and selection, then hands both to row 1.
    ASSERT_GE(probe.changes.size(), 3u);
    EXPECT_EQ(probe.changes[0], (std::pair<int, UINT>{0, LVIS_FOCUSED | LVIS_SELECTED}));
    // The old row's loss is reported before the new row's gain, with an empty state because focus
    // and selection leave together.
    EXPECT_EQ(probe.changes[1], (std::pair<int, UINT>{0, 0u}));
    EXPECT_EQ(probe.changes[2], (std::pair<int, UINT>{1, LVIS_FOCUSED | LVIS_SELECTED}));
    g_list = nullptr;
}

TEST(ListViewTest, StateQueriesAndScrollingFollowTheFocusedRow) {
    testing_support::TestDevice device;
    platform::controls::EnsureControlClasses();
    ListProbe probe;
    g_list = &probe;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Reuses the dialog's notification handling in an ordinary window. WM_INITDIALOG is not
        // passed on, so this test sets the row count itself.
        if (m == WM_NOTIFY) return ListDialogProc(h, m, w, l);
        return DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"ListHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, u"ListHost", u"", WS_VISIBLE, 0, 0, 240, 260, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 200,
                                100, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(list);
    SendMessageW(list, LVM_SETITEMCOUNT, 50, 0);
    // A start of -1 searches from the first row, and a result of -1 means no row matched.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    LVITEMW item{};
    // The mask names the bits to change and state gives their new values; setting both alike turns
    // the two bits on.
    item.stateMask = item.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 40, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 40);
    // The search begins after the given row, so row 40 does not find itself.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 40, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 40, LVIS_SELECTED), LVIS_SELECTED);
    // FALSE asks for the whole row in view, not just part of it.
    SendMessageW(list, LVM_ENSUREVISIBLE, 40, FALSE);
    // Emptied after scrolling, so what follows counts just the rows this repaint asks for: 40 is
    // in view and row 0 has scrolled out.
    probe.asked.clear();
    UpdateWindow(list);
    EXPECT_TRUE(probe.asked.count(40));
    EXPECT_FALSE(probe.asked.count(0));
    char16_t buffer[16] = {};
    LVITEMW textItem{};
    textItem.pszText = buffer;
    textItem.cchTextMax = 16;
    // The row is given in wParam and the result is the length copied, 3 for "Row". The list has no
    // text of its own, so it comes from the parent's answer.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&textItem)), 3);
    EXPECT_EQ(std::u16string(buffer), u"Row");
    // Shrinking the count drops a selection beyond it.
    SendMessageW(list, LVM_SETITEMCOUNT, 10, 0);
    // Asks for the focused row, which was 40 as well and is dropped along with the selection.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
    g_list = nullptr;
}

class HostedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The control classes have to be registered before Make can create windows of them.
        platform::controls::EnsureControlClasses();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"Host";
        RegisterClassW(&wc);
        // A plain parent with default handling: it does not react to notifications, so changes
        // seen in the tests come from the controls themselves.
        host = CreateWindowExW(0, u"Host", u"", WS_VISIBLE, 0, 0, 240, 260, nullptr, nullptr, nullptr, nullptr);
    }
    HWND Make(const char16_t* cls, DWORD style, int x, int y, int w, int h, int id) {
        // For a child window the menu argument carries the control id, which GetDlgItemInt and the
        // check box calls use to find it.
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, host,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // GetWindowRect answers in screen coordinates, and mapping from a null window means from the
    // screen. The result compares directly with the positions given to Make.
    static RECT InHost(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, GetParent(w), p, 2);
        return {p[0].x, p[0].y, p[1].x, p[1].y};
    }
    testing_support::TestDevice device;
    HWND host = nullptr;
};

TEST_F(HostedTest, SpinnerTakesTheRightEndOfItsBuddyAndRealignsOnce) {
    HWND edit = Make(WC_EDITW, ES_NUMBER, 4, 20, 150, 16, 1003);
    // UDS_AUTOBUDDY takes the window created just before as the buddy, so the edit must be made
    // first. The edit spans 4 to 154; the spinner takes the last 20 pixels, 134 to 154, and grows
    // from 12 to the edit's height of 16.
    HWND spin = Make(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 150, 20, 20, 12, 501);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit);
    EXPECT_EQ(InHost(edit).right, 134);
    EXPECT_EQ(InHost(spin).left, 134);
    EXPECT_EQ(InHost(spin).right, 154);
    EXPECT_EQ(InHost(spin).bottom - InHost(spin).top, 16);

    // The program stretches both, then asks the spinner to lay itself
    // against the buddy again; asking twice must not shrink the buddy twice.
    MoveWindow(edit, 4, 20, 220, 16, TRUE);
    MoveWindow(spin, 150, 20, 86, 12, TRUE);
    // The stretched edit ends at 4 + 220 = 224. The spinner goes back to its width of 20, not the
    // 86 it was moved to, which puts the border at 204. Taking the width off a second time would
    // leave the edit ending at 184.
    SendMessageW(spin, UDM_SETBUDDY, 0, 0);
    SendMessageW(spin, UDM_SETBUDDY, 0, 0);
    EXPECT_EQ(InHost(edit).right, 204);
    EXPECT_EQ(InHost(spin).left, 204);
    EXPECT_EQ(InHost(spin).right, 224);
}

TEST_F(HostedTest, SpinnerRangeAndPositionFollowTheBuddyText) {
    HWND edit = Make(WC_EDITW, ES_NUMBER, 4, 20, 150, 16, 1003);
    HWND spin = Make(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT, 150, 20, 20, 12, 501);
    // The 32-bit message carries the lower bound in wParam and the upper bound in lParam.
    SendMessageW(spin, UDM_SETRANGE32, 1, 1024);
    SetWindowTextW(edit, u"1030");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"1030"));
    // The low word is the position, and the high word is nonzero when the buddy's text could not
    // be read as one.
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 1024);  // clamped to the range
    // The position sits in the low word of lParam. UDS_SETBUDDYINT then makes the spinner write it
    // into the edit.
    SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(12, 0));
    char16_t buffer[16] = {};
    SendMessageW(edit, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer), u"12");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abc"));
    EXPECT_NE(HIWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 0);  // the buddy holds no number
    int low = 0, high = 0;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1024);
}

TEST_F(HostedTest, EditSelectionLimitAndReadOnly) {
    HWND edit = Make(WC_EDITW, 0, 4, 20, 150, 16, 1003);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Image"));
    // Start values that cannot be right, so a query that writes nothing is noticed. After
    // WM_SETTEXT the caret stands at the end, and both become 5, the length of "Image".
    DWORD start = 9, end = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 5u);
    // The end is exclusive: 1 to 3 covers the characters at 1 and 2.
    SendMessageW(edit, EM_SETSEL, 1, 3);  // "ma" selected: typing replaces it
    SendMessageW(edit, WM_CHAR, u'X', 0);
    char16_t buffer[32] = {};
    SendMessageW(edit, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer), u"IXge");
    // The text already has 4 characters, so the limit refuses the next one and leaves the present
    // text alone.
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    SendMessageW(edit, WM_CHAR, u'Y', 0);
    SendMessageW(edit, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer), u"IXge");
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    // The caret stands behind the 'X', so Backspace would have something to delete if the edit
    // were not read-only.
    SendMessageW(edit, WM_KEYDOWN, VK_BACK, 0);
    SendMessageW(edit, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer), u"IXge");
    EXPECT_EQ(GetWindowTextLengthW(edit), 4);
    // A short buffer gets a terminated prefix.
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(std::u16string(buffer), u"IX");
}

TEST_F(HostedTest, GetDlgItemIntReadsWholeNumbersOnly) {
    HWND edit = Make(WC_EDITW, 0, 4, 20, 150, 16, 1003);
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // 4294967295 is the largest UINT and one more fails instead of wrapping to 0; read as signed,
    // the limit is 2147483647. A negative result comes back as its bit pattern, so -5 is
    // 4294967291. Spaces around the number are allowed, letters after it are not. A failure gives
    // 0 as well, so the flag alone tells it from a real zero.
    const Case cases[] = {
        {u"123", FALSE, 123, TRUE},
        {u"", FALSE, 0, FALSE},
        {u" 42 ", FALSE, 42, TRUE},
        {u"12a", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE},
        {u"4294967296", FALSE, 0, FALSE},
        {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {u"-5", FALSE, 0, FALSE},
        {u"2147483648", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text));
        // 7 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the check.
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(host, 1003, &ok, c.isSigned), c.value) << platform::WideToUtf8(c.text);
        EXPECT_EQ(ok, c.ok) << platform::WideToUtf8(c.text);
    }
    SetDlgItemInt(host, 1003, static_cast<UINT>(-12), TRUE);
    // The flag pointer may be null when the caller does not want to know.
    EXPECT_EQ(GetDlgItemInt(host, 1003, nullptr, TRUE), static_cast<UINT>(-12));
}

TEST_F(HostedTest, CheckBoxesTapAndListBoxContent) {
    HWND autoBox = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 4, 40, 100, 14, 18708);
    // BS_AUTOCHECKBOX flips its own mark on a tap. BS_CHECKBOX leaves that to the parent, and this
    // host does nothing, so the mark stays until CheckDlgButton sets it.
    HWND shown = Make(WC_BUTTONW, BS_CHECKBOX, 4, 60, 100, 14, 18720);
    for (HWND b : {autoBox, shown}) {
        // A tap is a press and a release, both at a point inside the box.
        SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    EXPECT_EQ(IsDlgButtonChecked(host, 18708), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(host, 18720), static_cast<UINT>(BST_UNCHECKED));  // display only
    CheckDlgButton(host, 18720, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(host, 18720), static_cast<UINT>(BST_CHECKED));

    HWND list = Make(WC_LISTBOXW, LBS_NOTIFY, 4, 80, 100, 14, 18701);
    for (const char16_t* s : {u"None", u"My Pictures", u"Templates"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // -1 searches the entire list. The whole entry must match, but upper and lower case count as
    // equal.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"my pictures")),
              1);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
    // With three entries the last index is 2. The refused call leaves the selection on entry 2, as
    // the step after the deletion shows.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 3, 0), LB_ERR);
    // The result is the number of entries left.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);  // the selection moved with its entry
    char16_t buffer[32] = {};
    // The length of "Templates", which moved from index 2 to 1 when the first entry went.
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 9);
    EXPECT_EQ(std::u16string(buffer), u"Templates");
}

}  // namespace
