/*
 * Tests font metrics, text measuring and text drawing. Tests that only measure use a context with
 * a font selected; those that draw first call Paper for a white bitmap and then look for pixels
 * that are no longer white. Expected positions are mostly computed from Width and the font's
 * metrics instead of fixed numbers, so they hold for whichever font is found. TearDown releases
 * the objects and checks that none is left alive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/internal/surface.h"
#include "support/platform/test_device.h"

namespace {

// A device for the dpi that fonts are sized by, and a context with a white
// 24-bit bitmap and a font of the face and height given.
class TextTest : public testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<testing_support::TestDevice>();
        dc_ = CreateCompatibleDC(nullptr);
        Use(u"Tahoma", -12, FW_NORMAL);
    }
    // Objects are taken out of the context before they are deleted. The count must come after the
    // last deletion and before the device goes, so a test that forgets an object of its own fails
    // here.
    void TearDown() override {
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        if (bitmap_) {
            SelectObject(dc_, old_);
            DeleteObject(bitmap_);
        }
        DeleteObject(font_);
        DeleteDC(dc_);
        EXPECT_EQ(platform::gdi::LiveObjectCount(), 0);
        device_.reset();
    }

    void Use(const char16_t* face, int height, int weight) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        // The structure starts zeroed, which supplies the terminator. The face name must be
        // shorter than lfFaceName.
        for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
        HFONT font = CreateFontIndirectW(&lf);
        // The new font is selected before the old one is deleted, so the context never holds a
        // deleted font.
        SelectObject(dc_, font);
        if (font_) DeleteObject(font_);
        font_ = font;
    }

    // Call it at most once in a test: a second call would overwrite bitmap_ and old_, and TearDown
    // would miss the first bitmap. To start afresh, tests fill the bitmap with white again. The
    // negative height puts the top row first in memory.
    void Paper(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }

    int Width(const char16_t* text) {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
        return size.cx;
    }

    // DT_CALCRECT makes DrawTextW adjust the rectangle instead of drawing. Right and bottom of the
    // result are therefore the width and height of the text, as left and top are 0.
    RECT Calc(const char16_t* text, int width, UINT format) {
        RECT r{0, 0, width, 0};
        DrawTextW(dc_, text, -1, &r, format | DT_CALCRECT);
        return r;
    }

    struct Ink {
        int first, last;
    };
    // Inked columns [first, last] of the bitmap's rows [top, bottom), or {-1, -1}.
    Ink InkColumns(int top = 0, int bottom = INT32_MAX) {
        platform::gdi::PixelView view;
        platform::gdi::ViewPixels(bitmap_, &view);
        int first = -1, last = -1;
        // Rows are limited to the bitmap, so the default arguments cover all of it.
        for (int y = std::max(top, 0); y < std::min(bottom, view.height); ++y) {
            for (int x = 0; x < view.width; ++x) {
                if (platform::gdi::ReadPixel(bitmap_, x, y) != RGB(255, 255, 255)) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    std::unique_ptr<testing_support::TestDevice> device_;
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(TextTest, MetricsFollowTheRequestedHeight) {
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    // The cell height less the internal leading is the em height, which a negative request of -12
    // fixes at 12.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // negative: the em height
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    Use(u"Nina", 20, FW_NORMAL);
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);  // positive: the cell height
}

TEST_F(TextTest, ExtremeHeightsAreBounded) {
    // INT32_MIN has no positive counterpart in 32 bits, so simply changing its sign would
    // overflow.
    for (int height : {INT32_MIN, INT32_MAX, 1, -1}) {
        Use(u"Tahoma", height, FW_NORMAL);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc_, &tm)) << height;
        EXPECT_GT(tm.tmHeight, 0) << height;
        EXPECT_LT(tm.tmHeight, 1024) << height;
    }
}

TEST_F(TextTest, BoldIsWiderAndUnknownFacesStillDraw) {
    int normal = Width(u"Select Color");
    Use(u"Tahoma", -12, FW_BOLD);
    EXPECT_GT(Width(u"Select Color"), normal);
    Use(u"NoSuchFaceAnywhere", -12, FW_NORMAL);
    EXPECT_EQ(Width(u"Select Color"), normal);  // the same sans face stands in
    Use(u"System", -12, FW_NORMAL);
    EXPECT_EQ(Width(u"Select Color"), normal);
    // An installed face is taken as asked (fonts-dejavu ships a mono face).
    Use(u"DejaVu Sans Mono", -12, FW_NORMAL);
    // In a face with fixed widths narrow and wide letters take the same room, which shows that the
    // face asked for was really used.
    EXPECT_EQ(Width(u"iiii"), Width(u"WWWW"));
}

TEST_F(TextTest, SystemFontIsEightPointsAtTheDeviceDpi) {
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    // The division rounds down before the sign is applied: at 96 dpi, 96 * 8 / 72 gives 10 and the
    // height is -10.
    EXPECT_EQ(lf.lfHeight, -(platform::Device::Get().profile().dpi * 8 / 72));
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"System");
    EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSY), platform::Device::Get().profile().dpi);
}

TEST_F(TextTest, ExtentIsTheSumOfItsParts) {
    // Holds only if no kerning or rounding changes the advance between b and c.
    EXPECT_EQ(Width(u"ab") + Width(u"cd"), Width(u"abcd"));
    EXPECT_EQ(Width(u""), 0);
}

TEST_F(TextTest, CalcRectMeasuresLinesAndBreaks) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    int h = tm.tmHeight;
    RECT one = Calc(u"Hello", 200, DT_SINGLELINE);
    EXPECT_EQ(one.right, Width(u"Hello"));
    EXPECT_EQ(one.bottom, h);
    // A carriage return with a line feed counts as one break, so this text has three lines, not
    // four.
    EXPECT_EQ(Calc(u"a\r\nbb\nccc", 200, 0).bottom, 3 * h);
    EXPECT_EQ(Calc(u"a\r\nbb\nccc", 200, 0).right, Width(u"ccc"));
    // With DT_SINGLELINE the breaks do not start new lines.
    EXPECT_EQ(Calc(u"a\r\nbb", 200, DT_SINGLELINE).bottom, h);
    EXPECT_EQ(Calc(u"", 200, 0).bottom, 0);
}

TEST_F(TextTest, WordBreakWrapsAtSpacesAndSplitsLongWords) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    int h = tm.tmHeight;
    int wide = Width(u"one two");
    RECT r = Calc(u"one two three", wide, DT_WORDBREAK);
    EXPECT_EQ(r.bottom, 2 * h);
    // The lines are "one two" and "three"; the width reported is that of the widest.
    EXPECT_EQ(r.right, wide);
    // Exactly the width of "one two": fits; one pixel less pushes "two" down.
    EXPECT_EQ(Calc(u"one two", wide, DT_WORDBREAK).bottom, h);
    EXPECT_EQ(Calc(u"one two", wide - 1, DT_WORDBREAK).bottom, 2 * h);
    // The space at which the line was broken does not count towards the width.
    EXPECT_EQ(Calc(u"one two", wide - 1, DT_WORDBREAK).right, Width(u"one"));
    // A word longer than the line is broken inside, each line within the width.
    int w = Width(u"abc");
    // Nine letters at the width of three give the lines abc, def and ghi.
    RECT split = Calc(u"abcdefghi", w, DT_WORDBREAK);
    EXPECT_EQ(split.bottom, 3 * h);
    EXPECT_LE(split.right, w);
    // Paragraphs wrap on their own.
    EXPECT_EQ(Calc(u"one two\nthree", wide - 1, DT_WORDBREAK).bottom, 3 * h);
}

TEST_F(TextTest, TabsExpandToStopsOfTheGivenCharacters) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    int a = Width(u"a");
    // The default stop is 8 average characters, so the letter begins at that point and adds its
    // own width.
    EXPECT_EQ(Calc(u"\ta", 500, DT_EXPANDTABS).right, 8 * tm.tmAveCharWidth + a);
    // With DT_TABSTOP the high byte is the tab size, so DT_CALCRECT cannot
    // be given: measure where the ink starts. 976 is word break, expanded
    // tabs and a tab stop every 3 characters.
    Paper(200, 30);
    // The stop is where the last l should begin, in average character widths. In the second case,
    // with stops every 4, the first tab leads from the l to 4 and the second on to 8.
    struct Case {
        const char16_t* text;
        UINT format;
        int stop;
    } cases[] = {{u"\tl", 976, 3}, {u"l\t\tl", DT_EXPANDTABS | DT_TABSTOP | (4 << 8), 8}, {u"\tl", DT_EXPANDTABS, 8}};
    for (const Case& c : cases) {
        PatBlt(dc_, 0, 0, 200, 30, WHITENESS);
        RECT r{0, 0, 200, 30};
        DrawTextW(dc_, c.text, -1, &r, c.format);
        Ink ink = InkColumns();
        // The last inked column lies inside the final l, so it is compared with the middle of that
        // letter, give or take one letter's width.
        EXPECT_NEAR(ink.last, c.stop * tm.tmAveCharWidth + Width(u"l") / 2, Width(u"l")) << c.format;
    }
}

TEST_F(TextTest, PrefixMarksAreStrippedUnlessNoPrefix) {
    EXPECT_EQ(Calc(u"&File", 200, 0).right, Width(u"File"));
    // A doubled mark stands for one real ampersand.
    EXPECT_EQ(Calc(u"A&&B", 200, 0).right, Width(u"A&B"));
    EXPECT_EQ(Calc(u"A&&B", 200, DT_NOPREFIX).right, Width(u"A&&B"));
}

TEST_F(TextTest, PrefixUnderlinesTheMarkedCharacter) {
    Paper(60, 20);
    RECT r{0, 0, 60, 20};
    SetBkMode(dc_, TRANSPARENT);
    DrawTextW(dc_, u"a&b", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    // Neither a nor b reaches below the baseline, so any ink in these rows is the underline. It
    // must lie under b alone, with one pixel of slack on the left.
    auto under = InkColumns(tm.tmAscent + 1, tm.tmHeight);  // below the baseline
    EXPECT_GE(under.first, Width(u"a") - 1);
    EXPECT_LE(under.last, Width(u"ab"));
    EXPECT_GT(under.last, under.first);
}

TEST_F(TextTest, AlignmentPlacesTheLine) {
    int w = Width(u"Done");
    struct Case {
        UINT format;
        int left;
    } cases[] = {{DT_LEFT, 0}, {DT_CENTER, (100 - w) / 2}, {DT_RIGHT, 100 - w}};
    Paper(100, 40);
    for (const Case& c : cases) {
        PatBlt(dc_, 0, 0, 100, 40, WHITENESS);
        RECT r{0, 0, 100, 40};
        DrawTextW(dc_, u"Done", -1, &r, c.format | DT_SINGLELINE);
        auto ink = InkColumns();
        // Two pixels of slack, because a glyph's ink need not begin exactly where its cell does.
        EXPECT_NEAR(ink.first, c.left, 2) << c.format;
        EXPECT_LE(ink.last, c.left + w) << c.format;
    }
}

TEST_F(TextTest, VerticalPlacementAndReturnedHeight) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    Paper(100, 60);
    RECT r{0, 0, 100, 60};
    EXPECT_EQ(DrawTextW(dc_, u"x", -1, &r, DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(DrawTextW(dc_, u"x", -1, &r, DT_SINGLELINE | DT_BOTTOM), 60);
    EXPECT_EQ(DrawTextW(dc_, u"x", -1, &r, DT_SINGLELINE | DT_VCENTER), (60 - tm.tmHeight) / 2 + tm.tmHeight);
}

TEST_F(TextTest, OpaqueBackgroundAndClipping) {
    Paper(80, 30);
    SetBkColor(dc_, RGB(255, 0, 0));
    RECT r{10, 5, 30, 25};
    // The text is wider than the rectangle's 20 pixels, so both its background and its glyphs must
    // be cut at the right edge, which is itself outside: 29 is the last column.
    DrawTextW(dc_, u"WWWWWWWW", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(GetPixel(dc_, 12, 5), RGB(255, 0, 0));  // the cell's top row, above the glyphs
    EXPECT_EQ(GetPixel(dc_, 31, 5), RGB(255, 255, 255));
    Ink ink = InkColumns();
    EXPECT_GE(ink.first, 10);
    EXPECT_LE(ink.last, 29);  // clipped to the rectangle

    PatBlt(dc_, 0, 0, 80, 30, WHITENESS);
    SetBkMode(dc_, TRANSPARENT);
    RECT box{0, 0, 80, 30};
    // ETO_OPAQUE fills the rectangle with the background colour even with no text and in
    // transparent mode.
    ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &box, u"", 0, nullptr);
    EXPECT_EQ(GetPixel(dc_, 40, 15), RGB(255, 0, 0));
}

}  // namespace

namespace {

TEST_F(TextTest, EndEllipsisShortensALongLine) {
    int box = Width(u"Some long");
    RECT r = Calc(u"Some long file name.bmp", box, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(r.right, box);
    // Wider than the dots alone, so part of the name is still shown before them.
    EXPECT_GT(r.right, Width(u"..."));
    EXPECT_EQ(Calc(u"Short", 200, DT_SINGLELINE | DT_END_ELLIPSIS).right, Width(u"Short"));
}

TEST_F(TextTest, ExtTextOutClipsToItsRectangle) {
    Paper(80, 30);
    SetBkMode(dc_, TRANSPARENT);
    RECT r{5, 0, 15, 30};
    // The text starts at 0, left of the rectangle, so ink beginning exactly at 5 shows the left
    // cut, and ink ending at 14 the right one.
    ExtTextOutW(dc_, 0, 0, ETO_CLIPPED, &r, u"WWWWWW", 6, nullptr);
    Ink ink = InkColumns();
    EXPECT_EQ(ink.first, 5);
    EXPECT_EQ(ink.last, 14);
}

}  // namespace
