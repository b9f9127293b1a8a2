// Message boxes answered by keys and soft keys, with what the screen shows
// while one is open and the record kept of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

// The same key gives different answers depending on the buttons: Back is No for MB_YESNO, Cancel
// for MB_OKCANCEL, and OK where that is the only button.
TEST(MessageBoxTest, AnswersByKey) {
    struct Case {
        const char* name;
        UINT type;
        int key;
        int expected;
    };
    const Case cases[] = {
        {"Enter is Yes", MB_YESNO | MB_ICONQUESTION, VK_RETURN, IDYES},
        {"Back is No", MB_YESNO | MB_ICONQUESTION, VK_TBACK, IDNO},
        {"left soft key is Yes", MB_YESNO, VK_TSOFT1, IDYES},
        {"right soft key is No", MB_YESNO, VK_TSOFT2, IDNO},
        {"Enter is OK", MB_OK | MB_ICONERROR, VK_RETURN, IDOK},
        {"Back is OK without a No", MB_OK | MB_ICONINFORMATION, VK_TBACK, IDOK},
        {"Back is Cancel with one", MB_OKCANCEL | MB_ICONEXCLAMATION, VK_TBACK, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A device for each case, so the history holds exactly the one box that this case opened.
        testing_support::TestDevice device;
        // Queued before the call, because MessageBoxW does not return until the box has been
        // answered.
        device.input().QueueKey(c.key);
        EXPECT_EQ(MessageBoxW(nullptr, u"The file already exists.", u"Save As", c.type), c.expected);
        auto history = platform::controls::MessageBoxHistory();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].text, u"The file already exists.");
        EXPECT_EQ(history[0].caption, u"Save As");
        EXPECT_EQ(history[0].type, c.type);
        EXPECT_EQ(history[0].result, c.expected);
    }
}

TEST(MessageBoxTest, ShowsCaptionAndSoftKeysOverItsOwnerAndGivesItBack) {
    testing_support::TestDevice device;
    std::vector<platform::ScreenFacts> seen;
    // Runs when the script reaches its dump line, while MessageBoxW is still waiting. That is the
    // test's only chance to see the box's own title and soft keys.
    device.device().SetAutomationHandler([&](std::string_view, std::string_view) {
        seen.push_back(platform::CurrentScreenFacts());
        return std::string();
    });
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BoxOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, u"BoxOwner", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(owner);
    // The dump has to come before the key, since SOFT2 answers No and closes the box.
    device.input().AddScript("dump x\nkey SOFT2\n");
    EXPECT_EQ(MessageBoxW(owner, u"Overwrite?", u"Save As", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, u"Save As");
    EXPECT_EQ(seen[0].softKey1, u"Yes");
    EXPECT_EQ(seen[0].softKey2, u"No");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // Asked again after the box has gone, this shows the owner's title back on the screen, not the
    // box's.
    EXPECT_EQ(platform::CurrentScreenFacts().title, u"Main");
}

TEST(MessageBoxTest, BeepsAreRecordedAndANewDeviceStartsClean) {
    {
        testing_support::TestDevice device;
        MessageBeep(MB_ICONQUESTION);
        MessageBeep(MB_OK);
        // Compares the whole list, so the order of the beeps counts as well as their types.
        EXPECT_EQ(platform::controls::BeepHistory(), (std::vector<UINT>{MB_ICONQUESTION, MB_OK}));
    }
    testing_support::TestDevice device;
    EXPECT_TRUE(platform::controls::BeepHistory().empty());
    EXPECT_TRUE(platform::controls::MessageBoxHistory().empty());
}

}  // namespace
