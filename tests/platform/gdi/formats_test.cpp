/*
 * Draws into bitmaps of different pixel layouts and checks both the colours read back and the
 * bytes stored. The Formats suite paints and copies through kFormats with four colours that those
 * layouts hold exactly, so conversions can be compared for equality. Layouts looks at raw bytes
 * instead, which catches a wrong bit or channel order that a matching read and write would hide.
 * The plain tests cover spans inside a byte, nearest-colour matching, table changes and 16-bit
 * rounding.
 */
#include <gtest/gtest.h>

#include "dib_helpers.h"

using gdi_test::Canvas;
using gdi_test::Form;
using gdi_test::MakeDib;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255), kBlack = 0;

// Table entries are blue, green, red: black, white, red, blue.
std::vector<RGBQUAD> Four() { return {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}}; }

// Entries 4 to 15 are dark filler, from blue 40, green 20, red 12 up to 150, 75, 45. None equals
// one of the first four, so the test colours keep their indices.
std::vector<RGBQUAD> Sixteen() {
    std::vector<RGBQUAD> t = Four();
    for (int i = 4; i < 16; ++i) t.push_back({BYTE(i * 10), BYTE(i * 5), BYTE(i * 3), 0});
    return t;
}

struct FormatCase {
    const char* name;
    Form form;
    bool topDown;
};

const FormatCase kFormats[] = {
    {"Pal2", {2, BI_RGB, {}, Four()}, false},
    {"Pal4", {4, BI_RGB, {}, Sixteen()}, false},
    {"Pal8TopDown", {8, BI_RGB, {}, Four()}, true},
    {"Rgb555", {16, BI_RGB}, false},
    {"Bits565", {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}, true},
    {"Rgb24", {24}, false},
    {"Rgb24TopDown", {24}, true},
    {"Xrgb32", {32}, false},
    {"Xbgr32", {32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}}, true},
    {"Argb32", {32, BI_ALPHABITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, false},
};

class Formats : public testing::TestWithParam<FormatCase> {};

// A 2 x 2 grid of the four colours every layout above holds exactly.
void PaintGrid(HDC dc) {
    SetPixel(dc, 0, 0, kBlack);
    SetPixel(dc, 1, 0, kWhite);
    SetPixel(dc, 0, 1, kBlue);
    SetPixel(dc, 1, 1, kRed);
}

void ExpectGrid(HDC dc) {
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 1), kBlue);
    EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
}

TEST_P(Formats, PixelsRoundTripAndCopyBothWaysThroughTwentyFourBits) {
    const FormatCase& c = GetParam();
    Canvas canvas(MakeDib(c.form, 2, c.topDown ? -2 : 2));
    ASSERT_NE(canvas.bitmap(), nullptr);
    PaintGrid(canvas.dc());
    ExpectGrid(canvas.dc());
    // Here x = 2 is just past the right edge of a two-pixel row, where a read must give
    // CLR_INVALID and not padding bytes.
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 0), CLR_INVALID);

    Canvas rgb(2, 2);
    BitBlt(rgb.dc(), 0, 0, 2, 2, canvas.dc(), 0, 0, SRCCOPY);
    ExpectGrid(rgb.dc());

    // Copying back tests the conversion into the format, while the first copy tested the one out
    // of it.
    Canvas back(MakeDib(c.form, 2, c.topDown ? -2 : 2));
    BitBlt(back.dc(), 0, 0, 2, 2, rgb.dc(), 0, 0, SRCCOPY);
    ExpectGrid(back.dc());
}

TEST_P(Formats, FillsWholeRowsWithoutSpillingIntoPadding) {
    const FormatCase& c = GetParam();
    void* bits = nullptr;
    Canvas canvas(MakeDib(c.form, 5, 3, &bits));
    HBRUSH red = CreateSolidBrush(kRed);
    // Right and bottom are exclusive, so pixels 1 to 3 of row 1 turn red. The other twelve read
    // black because new storage is zeroed and entry 0 of the tables is black.
    RECT r{1, 1, 4, 2};
    FillRect(canvas.dc(), &r, red);
    DeleteObject(red);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            bool inside = y == 1 && x >= 1 && x < 4;
            EXPECT_EQ(GetPixel(canvas.dc(), x, y), inside ? kRed : kBlack) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dib, Formats, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct LayoutCase {
    const char* name;
    Form form;
    int x;
    COLORREF color;
    std::vector<uint8_t> bytes;  // the first bytes of the top row
};

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, StoreThePixelWhereTheFormatSays) {
    const LayoutCase& c = GetParam();
    void* bits = nullptr;
    // Height -1 makes a single top-down row, so bits starts at pixel (0, 0). Red is index 2 in
    // Four, binary 10, which at x = 1 with 2-bit pixels gives 0x20; in 555 red is 0x7C00, stored
    // low byte first as 00 7C.
    Canvas canvas(MakeDib(c.form, 4, -1, &bits));
    SetPixel(canvas.dc(), c.x, 0, c.color);
    std::vector<uint8_t> got(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + c.bytes.size());
    EXPECT_EQ(got, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Dib, Layouts,
    testing::Values(
        LayoutCase{"MonoHighBitFirst", {1, BI_RGB, {}, {{0, 0, 0, 0}, {255, 255, 255, 0}}}, 1, kWhite, {0x40}},
        LayoutCase{"TwoBitHighPairFirst", {2, BI_RGB, {}, Four()}, 1, kRed, {0x20}},
        LayoutCase{"FourBitHighNibbleFirst", {4, BI_RGB, {}, Sixteen()}, 0, kBlue, {0x30}},
        LayoutCase{"Rgb555", {16, BI_RGB}, 0, kRed, {0x00, 0x7C}},
        LayoutCase{"Bits565", {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}, 0, RGB(0, 255, 0), {0xE0, 0x07}},
        LayoutCase{"Rgb24BlueFirst", {24}, 1, kRed, {0, 0, 0, 0, 0, 0xFF}},
        LayoutCase{"Xbgr32", {32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}}, 0, kRed, {0xFF, 0, 0, 0}},
        LayoutCase{"Argb32IsOpaque",
                   {32, BI_ALPHABITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                   0,
                   kBlue,
                   {0xFF, 0, 0, 0xFF}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Spans that start and end inside a byte, with whole bytes between.
TEST(Formats, SubByteSpansTouchExactlyTheirPixels) {
    struct Case {
        int bpp;
        std::vector<RGBQUAD> colors;
    } cases[] = {{1, {{0, 0, 0, 0}, {0, 0, 255, 0}}}, {2, Four()}, {4, Sixteen()}};
    for (const Case& c : cases) {
        // Starts and ends sit on and around byte edges. At 1 bit a pixel, 3 to 17 covers five bits
        // of byte 0, the whole of byte 1 and one bit of byte 2, while 8 to 24 is whole bytes only.
        for (int from : {0, 1, 3, 7, 8}) {
            for (int to : {from + 1, 9, 17, 23, 24}) {
                if (to <= from) continue;
                Canvas canvas(MakeDib(Form(c.bpp, BI_RGB, {}, c.colors), 24, 1));
                HPEN pen = CreatePen(PS_SOLID, 1, kRed);
                HGDIOBJ old = SelectObject(canvas.dc(), pen);
                MoveToEx(canvas.dc(), from, 0, nullptr);
                LineTo(canvas.dc(), from, 0);  // one dot first: a put, not a span
                HBRUSH red = CreateSolidBrush(kRed);
                RECT r{from, 0, to, 1};
                FillRect(canvas.dc(), &r, red);
                DeleteObject(red);
                SelectObject(canvas.dc(), old);
                DeleteObject(pen);
                for (int x = 0; x < 24; ++x) {
                    EXPECT_EQ(GetPixel(canvas.dc(), x, 0), x >= from && x < to ? kRed : kBlack)
                        << c.bpp << " bpp, span " << from << ".." << to << ", x " << x;
                }
            }
        }
    }
}

TEST(Formats, CopiesOntoATableTakeTheNearestColour) {
    Canvas rgb(3, 1);
    SetPixel(rgb.dc(), 0, 0, RGB(250, 10, 10));
    // The closest call of the three: in plain squared distance blue is 4325 away, and entry 15
    // (red 45, green 75, blue 150) is 5750 away.
    SetPixel(rgb.dc(), 1, 0, RGB(30, 20, 200));
    SetPixel(rgb.dc(), 2, 0, RGB(200, 210, 220));
    Canvas pal(MakeDib(Form(4, BI_RGB, {}, Sixteen()), 3, 1));
    BitBlt(pal.dc(), 0, 0, 3, 1, rgb.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(pal.dc(), 0, 0), kRed);
    EXPECT_EQ(GetPixel(pal.dc(), 1, 0), kBlue);
    EXPECT_EQ(GetPixel(pal.dc(), 2, 0), kWhite);

    // A changed table takes effect at once.
    RGBQUAD green{0, 255, 0, 0};
    // Pixel 0 stores index 2, not a colour, so replacing that entry turns it green without a
    // redraw.
    EXPECT_EQ(SetDIBColorTable(pal.dc(), 2, 1, &green), 1u);
    EXPECT_EQ(GetPixel(pal.dc(), 0, 0), RGB(0, 255, 0));
    RGBQUAD read[20];
    // Asking for 20 entries yields only the 16 that exist.
    EXPECT_EQ(GetDIBColorTable(pal.dc(), 0, 20, read), 16u);
}

TEST(Formats, SixteenBitChannelsScaleToFullRange) {
    Canvas canvas(MakeDib(Form(16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}), 1, 1));
    // White must come back as 255, not 248, so five bits have to be scaled and not just shifted.
    SetPixel(canvas.dc(), 0, 0, RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(255, 255, 255));
    SetPixel(canvas.dc(), 0, 0, RGB(128, 128, 128));
    COLORREF c = GetPixel(canvas.dc(), 0, 0);
    // Five-bit levels lie about 8 apart (255 / 31) and six-bit levels about 4 (255 / 63), so the
    // tolerances are half a step.
    EXPECT_NEAR(GetRValue(c), 128, 4);
    EXPECT_NEAR(GetGValue(c), 128, 2);
}

}  // namespace
