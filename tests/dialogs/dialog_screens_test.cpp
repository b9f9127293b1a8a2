// What the dialogs put on the screen of each profile, read from screenshots
// of the real program: the focus marks follow the focus, and what has the
// focus is whole between the title strip and the soft-key bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

using testing_support::Dump;
using testing_support::Image;
using testing_support::ProgramRun;

constexpr uint32_t kHighlight = 0x316AC5;      // COLOR_HIGHLIGHT: a focused control's frame and spinner
constexpr uint32_t kActiveCaption = 0x0048A0;  // COLOR_ACTIVECAPTION: the pen width chooser's highlight
constexpr uint32_t kScrollTrack = 0xC0C0C0;    // COLOR_SCROLLBAR
constexpr uint32_t kWhite = 0xFFFFFF;

constexpr const char* kProfiles[] = {"smartphone", "smartphone-176", "smartphone-qwerty", "smartphone-2003"};

// The rows a colour takes on the screen: [top, bottom), empty when none.
struct Rows {
    int top = 0;
    int bottom = 0;
    bool empty() const { return bottom <= top; }
};

Rows RowsOf(const Image& p, uint32_t color) {
    Rows r{p.height, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) == color) {
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// The work area, where full-screen dialogs lie: the main window's client.
Rows WorkArea(const Dump& d) {
    int top = static_cast<int>(d.Number("clientTop"));
    return Rows{top, top + static_cast<int>(d.Number("clientHeight"))};
}

// The mark in `color` (a focus frame, a highlight) lies whole in the work
// area: all `height` rows of it.
void ExpectWholeInView(const Image& shot, uint32_t color, const Rows& work, int height) {
    Rows shown = RowsOf(shot, color);
    ASSERT_FALSE(shown.empty());
    EXPECT_GE(shown.top, work.top);
    EXPECT_LE(shown.bottom, work.bottom);
    EXPECT_EQ(shown.bottom - shown.top, height);
}

bool ShowsScrollTrack(const Image& p, const Rows& work) {
    return p.At(p.width - 1, (work.top + work.bottom) / 2) == kScrollTrack;
}

class Screens {
public:
    explicit Screens(std::string profile) : profile_(std::move(profile)) {}
    std::string Shot(const std::string& name) { return run_.ScreenshotTo(name + ".png"); }
    void Run(const std::string& script) {
        auto result = run_.Run(script + "dump DUMP\n", {"--profile", profile_});
        ASSERT_EQ(result.status, 0) << result.output;
    }
    Image Read(const std::string& name) const { return testing_support::ReadPng(run_.File(name + ".png")); }
    Dump LastDump() const { return run_.LastDump(); }

private:
    std::string profile_;
    ProgramRun run_;
};

const std::string kNewImage = "menu File New\n";
const std::string kSaveFileAs = "menu File \"Save As\"\n";
const std::string kPenWidth = "menu Tools \"Pen Width\"\n";

TEST(DialogScreens, SpinnerHighlightLeavesWithTheFocus) {
    for (const char* profile : {"smartphone", "smartphone-176"}) {
        SCOPED_TRACE(profile);
        Screens s(profile);
        s.Run(kNewImage + s.Shot("width") + "key DOWN\n" + s.Shot("height") + "key UP\n" + s.Shot("back"));
        Rows width = RowsOf(s.Read("width"), kHighlight), height = RowsOf(s.Read("height"), kHighlight);
        ASSERT_FALSE(width.empty());
        ASSERT_FALSE(height.empty());
        // The frame and the spinner of Height, and nothing of Width's.
        EXPECT_GE(height.top, width.bottom);
        EXPECT_EQ(height.bottom - height.top, width.bottom - width.top);
        EXPECT_EQ(testing_support::DifferentPixels(s.Read("back"), s.Read("width")), 0);
    }
}

// Moving the focus far down a dialog and back: its mark (a focused field's
// frame, the highlighted row) lies whole in view each time, and back where
// it started the dialog shows as it first did.
TEST(DialogScreens, TheFocusMarkStaysInViewAsItMovesAwayAndBack) {
    struct Case {
        const char* what;
        std::string open;
        const char* away;
        const char* back;
        uint32_t mark;
    };
    const Case cases[] = {
        {"Save File As: Name to Type", kSaveFileAs, "key DOWN 3\n", "key UP 3\n", kHighlight},
        // Up from 1 px wraps to 8 px; Down comes back.
        {"pen width: 1 px to 8 px", kPenWidth, "key UP\n", "key DOWN\n", kActiveCaption},
    };
    for (const Case& c : cases) {
        for (const char* profile : kProfiles) {
            SCOPED_TRACE(std::string(c.what) + ", " + profile);
            Screens s(profile);
            s.Run(c.open + s.Shot("first") + c.away + s.Shot("away") + c.back + s.Shot("back"));
            Rows work = WorkArea(s.LastDump());
            Rows first = RowsOf(s.Read("first"), c.mark);
            for (const char* shot : {"away", "back"}) {
                SCOPED_TRACE(shot);
                ExpectWholeInView(s.Read(shot), c.mark, work, first.bottom - first.top);
            }
            EXPECT_EQ(testing_support::DifferentPixels(s.Read("back"), s.Read("first")), 0);
        }
    }
}

TEST(DialogScreens, SaveFileAsShowsItsScrollBarWhereItsFieldsDoNotFit) {
    // The wide, low screen.
    Screens qwerty("smartphone-qwerty");
    qwerty.Run(kSaveFileAs + qwerty.Shot("name"));
    EXPECT_TRUE(ShowsScrollTrack(qwerty.Read("name"), WorkArea(qwerty.LastDump())));
}

// A saved picture with a long name, whose path wraps to several lines.
const std::string kLongPathProperties = kSaveFileAs +
                                        "key BACK 5\ntype A long walk up the valley to the old mill\nkey SOFT1\n" +
                                        "menu File Properties\n";

// The lowest row with ink in the text column (left of any scroll bar).
int LowestInk(const Image& p, const Rows& work, int width) {
    for (int y = work.bottom - 1; y >= work.top; --y)
        for (int x = 0; x < width; ++x)
            if (p.At(x, y) != kWhite) return y;
    return -1;
}

TEST(DialogScreens, PropertiesScrollToTheirLastLine) {
    for (const char* profile : {"smartphone", "smartphone-qwerty"}) {
        SCOPED_TRACE(profile);
        Screens s(profile);
        s.Run(kLongPathProperties + s.Shot("top") + "key DOWN 30\n" + s.Shot("end") + "key DOWN\n" + s.Shot("past") +
              "key UP 30\n" + s.Shot("again"));
        Rows work = WorkArea(s.LastDump());
        Image top = s.Read("top"), end = s.Read("end");
        EXPECT_TRUE(ShowsScrollTrack(top, work));
        EXPECT_GT(testing_support::DifferentPixels(end, top), 0);
        // At the end the last line sits whole above the bar, with the
        // margin below it, and Down goes no further.
        int textWidth = top.width * 3 / 4;
        int lowest = LowestInk(end, work, textWidth);
        EXPECT_GT(lowest, (work.top + work.bottom) / 2);
        EXPECT_LT(lowest, work.bottom - 2);
        EXPECT_EQ(testing_support::DifferentPixels(s.Read("past"), end), 0);
        EXPECT_EQ(testing_support::DifferentPixels(s.Read("again"), top), 0);
    }
}

// A tap on the track below the thumb scrolls a page down, one above it a
// page back up.
TEST(DialogScreens, ATapOnTheScrollBarScrollsAPage) {
    struct Case {
        const char* what;
        const char* profile;
        std::string keys;
        int barX;  // in the bar, near the screen's right edge
        int workTop;
        int workBottom;
    };
    // The work areas of the two screens at 131 dpi: 27-pixel title strip
    // and soft-key bar.
    const Case cases[] = {
        {"Save File As", "smartphone-qwerty", kSaveFileAs, 317, 27, 213},
        {"pen width", "smartphone-qwerty", kPenWidth, 317, 27, 213},
        {"Properties", "smartphone", kLongPathProperties, 237, 27, 293},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screens s(c.profile);
        auto tap = [&](int y) { return "tap " + std::to_string(c.barX) + " " + std::to_string(y) + "\n"; };
        s.Run(c.keys + s.Shot("top") + tap(c.workBottom - 3) + s.Shot("down") + tap(c.workTop + 3) + s.Shot("up"));
        Rows work = WorkArea(s.LastDump());
        EXPECT_EQ(work.top, c.workTop);
        EXPECT_EQ(work.bottom, c.workBottom);
        EXPECT_GT(testing_support::DifferentPixels(s.Read("down"), s.Read("top")), 0);
        EXPECT_EQ(testing_support::DifferentPixels(s.Read("up"), s.Read("top")), 0);
        EXPECT_NE(s.LastDump().Text("activeTitle"), "Tintora");  // the taps closed nothing
    }
}

}  // namespace
