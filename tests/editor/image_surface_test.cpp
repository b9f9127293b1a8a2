/*
 * Checks the bitmap surface that the editor draws on: creating blank bitmaps, attaching and
 * rebinding, drawing with the pen, and copying pixels to and from blocks. A surface is normally
 * bound to a device first, then given a bitmap that it owns from then on; without binding, drawing
 * does nothing. PaintMarkers gives pixels distinct colours, so a shifted, flipped or lost pixel
 * shows when it is read back through PixelAt or BlockPixel. Blocks hold 24-bit rows stored
 * bottom-up and padded to four bytes.
 */
#include "editor/image_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor_fixture.h"

namespace {

using editor_test::kBlack;
using editor_test::kWhite;
using editor_test::PixelAt;

class ImageSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { screen_ = GetDC(nullptr); }
    void TearDown() override { ReleaseDC(nullptr, screen_); }

    // A bound surface holding a white 24-bit picture.
    void MakeWhite(CImageSurface& surface, int width, int height) {
        // The context must exist before anything is painted. The size passed here does not fix the
        // picture's size, which comes from the attached bitmap.
        surface.BindToDevice(screen_, width, height);
        surface.AttachBitmap(CreateBlankBitmap(width, height));
        ASSERT_NE(surface.bitmap, nullptr);
    }

    HDC screen_ = nullptr;
    // As a member it exists before SetUp asks for the screen context and outlives the release in
    // TearDown.
    testing_support::TestDevice device_;
};

// A colour that differs for every pixel of a small picture.
COLORREF Marker(int x, int y) { return RGB(10 + x * 20, 10 + y * 30, 200); }

void PaintMarkers(CImageSurface& surface) {
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) SetPixel(surface.memoryDC, x, y, Marker(x, y));
    }
}

// The colour of pixel (x, y) of a 24-bit bottom-up block.
COLORREF BlockPixel(const PixelBlock& block, int x, int y) {
    // In a block of height 2 with 12-byte rows, pixel (1, 0) starts at 1 * 12 + 3 = 15. The bytes
    // there are blue, green, red.
    const uint8_t* p = block.bits + static_cast<size_t>(block.height - 1 - y) * block.bytesPerRow + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

struct BlankCase {
    int width;
    int height;
    int rowBytes;
};

TEST_F(ImageSurfaceTest, BlankBitmapIsWhiteIncludingRowPadding) {
    // Rows round up to four bytes: 1 pixel takes 3, stored as 4; 5 take 15, stored as 16; 4 take
    // exactly 12.
    for (const BlankCase& c : {BlankCase{1, 1, 4}, BlankCase{5, 2, 16}, BlankCase{4, 3, 12}}) {
        HBITMAP bitmap = CreateBlankBitmap(c.width, c.height);
        ASSERT_NE(bitmap, nullptr);
        DIBSECTION facts = {};
        ASSERT_GT(GetObjectW(bitmap, sizeof facts, &facts), 0);
        EXPECT_EQ(facts.dsBm.bmWidth, c.width);
        EXPECT_EQ(facts.dsBm.bmBitsPixel, 24);
        EXPECT_EQ(facts.dsBm.bmWidthBytes, c.rowBytes);
        EXPECT_GT(facts.dsBmih.biHeight, 0) << "bottom-up";
        const auto* bytes = static_cast<const uint8_t*>(facts.dsBm.bmBits);
        std::vector<uint8_t> row(bytes, bytes + c.rowBytes * c.height);
        // The comparison covers whole rows, so the padding byte at offset 15 of the five-pixel
        // case must be 255 as well.
        EXPECT_EQ(row, std::vector<uint8_t>(c.rowBytes * c.height, 255)) << c.width << " x " << c.height;
        DeleteObject(bitmap);
    }
    EXPECT_EQ(CreateBlankBitmap(0, 5), nullptr);
    EXPECT_EQ(CreateBlankBitmap(5, -1), nullptr);
}

TEST_F(ImageSurfaceTest, CopyRegionIsBottomUpAndBlackOutsideThePicture) {
    CImageSurface surface;
    MakeWhite(surface, 8, 6);
    PaintMarkers(surface);

    PixelBlock block = {};
    EXPECT_EQ(surface.CopyRegion(block, 2, 1, 3, 2), 1);
    ASSERT_NE(block.bits, nullptr);
    EXPECT_EQ(block.width, 3);
    EXPECT_EQ(block.height, 2);
    EXPECT_EQ(block.bytesPerRow, 12);
    EXPECT_EQ(block.bitsPerPixel, 24);
    // The first bytes are the region's bottom row (picture row 2).
    EXPECT_EQ(RGB(block.bits[2], block.bits[1], block.bits[0]), Marker(2, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(BlockPixel(block, x, y), Marker(2 + x, 1 + y));
    }

    PixelBlock edge = {};
    // The region starts at (6, 4) in an 8 x 6 picture, so just its upper left 2 x 2 pixels lie
    // inside.
    surface.CopyRegion(edge, 6, 4, 4, 4);
    ASSERT_NE(edge.bits, nullptr);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = 6 + x < 8 && 4 + y < 6;
            EXPECT_EQ(BlockPixel(edge, x, y), inside ? Marker(6 + x, 4 + y) : kBlack) << x << "," << y;
        }
    }
}

// The writers' block of the whole picture holds exactly what a copy would,
// padding zeros included, whether it shares the surface's rows or not.
TEST_F(ImageSurfaceTest, SurfaceRowsHoldWhatACopyHolds) {
    for (LONG height : {LONG{3}, LONG{-3}}) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 5;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* pixels = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        // Padding bytes that a file must not show.
        std::fill_n(static_cast<uint8_t*>(pixels), 16 * 3, uint8_t{0xEE});
        CImageSurface surface;
        surface.BindToDevice(screen_, 5, 3);
        surface.AttachBitmap(bitmap);
        PaintMarkers(surface);
        PixelBlock copy = {};
        surface.CopyRegion(copy, 0, 0, 5, 3);
        ASSERT_NE(copy.bits, nullptr);
        {
            // The braces end this object's life before the picture is read again, so the later
            // check also covers what its destructor does.
            CSurfaceRows rows(surface);
            ASSERT_NE(rows.block.bits, nullptr);
            EXPECT_EQ(rows.block.bits == pixels, height > 0) << "bottom-up rows are shared, top-down ones copied";
            EXPECT_EQ(rows.block.width, 5);
            EXPECT_EQ(rows.block.height, 3);
            EXPECT_EQ(rows.block.bytesPerRow, 16);
            EXPECT_EQ(rows.block.bitsPerPixel, 24);
            EXPECT_EQ(std::vector<uint8_t>(rows.block.bits, rows.block.bits + 48),
                      std::vector<uint8_t>(copy.bits, copy.bits + 48))
                << height;
        }
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(surface, x, y), Marker(x, y)) << "the picture is kept";
        }
    }
    CImageSurface empty;
    CSurfaceRows none(empty);
    EXPECT_EQ(none.block.bits, nullptr);
}

TEST_F(ImageSurfaceTest, CopyRegionWithoutContextLeavesTheBlockAlone) {
    CImageSurface surface;
    PixelBlock block = {};
    // The return value is 1 even though nothing was copied; null bits are what tells the caller
    // that there is no data.
    EXPECT_EQ(surface.CopyRegion(block, 0, 0, 3, 2), 1);
    EXPECT_EQ(block.bits, nullptr);
    EXPECT_EQ(block.width, 0);
}

// Pictures loaded from files keep their own form; drawing, filling and
// copying must work on every one of them.
TEST_F(ImageSurfaceTest, OtherBitDepthsDrawFillAndCopy) {
    struct Form {
        WORD bits;
        LONG height;  // negative: top-down
    };
    for (const Form form : {Form{8, 6}, Form{16, 6}, Form{32, -6}, Form{24, -6}}) {
        // Laid out like a BITMAPINFO with room for a full palette, which lets its address be cast
        // for CreateDIBSection.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info = {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = 8;
        info.header.biHeight = form.height;
        info.header.biPlanes = 1;
        info.header.biBitCount = form.bits;
        info.header.biCompression = BI_RGB;
        if (form.bits == 8) {
            // The palette holds precisely the three colours used below, so an 8-bit picture
            // reproduces them exactly. RGBQUAD lists blue first, which makes {0, 0, 255, 0} red.
            info.header.biClrUsed = 3;
            info.colors[0] = {255, 255, 255, 0};
            info.colors[1] = {0, 0, 0, 0};
            info.colors[2] = {0, 0, 255, 0};
        }
        void* pixels = nullptr;
        HBITMAP bitmap =
            CreateDIBSection(screen_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
        ASSERT_NE(bitmap, nullptr) << form.bits;
        CImageSurface surface;
        surface.BindToDevice(screen_, 8, 6);
        surface.AttachBitmap(bitmap);
        EXPECT_EQ(surface.width, 8);
        EXPECT_EQ(surface.height, 6) << "a top-down picture has a positive height";
        surface.FillRect(0, 0, 8, 6, kWhite);
        surface.FillRect(1, 1, 2, 1, RGB(255, 0, 0));
        // MoveTo alone marks its point, which is why (5, 4) is expected black below.
        surface.MoveTo(5, 4);

        PixelBlock block = {};
        surface.CopyRegion(block, 0, 0, 8, 6);
        ASSERT_NE(block.bits, nullptr);
        EXPECT_EQ(block.bitsPerPixel, 24);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                COLORREF expected = kWhite;
                if (y == 1 && (x == 1 || x == 2)) expected = RGB(255, 0, 0);
                if (x == 5 && y == 4) expected = kBlack;
                EXPECT_EQ(BlockPixel(block, x, y), expected) << form.bits << " bits at " << x << "," << y;
            }
        }
    }
}

TEST_F(ImageSurfaceTest, MoveToStartsAFreshStrokeAndLineToFollowsThePen) {
    CImageSurface surface;
    MakeWhite(surface, 12, 10);
    surface.MoveTo(1, 1);
    surface.LineTo(8, 1);
    surface.MoveTo(1, 6);
    surface.LineTo(8, 6);
    EXPECT_EQ(surface.penX, 8);
    EXPECT_EQ(surface.penY, 6);
    // Nothing joins the end of the first stroke to the start of the second.
    for (int y = 2; y <= 5; ++y) {
        for (int x = 0; x < 12; ++x) EXPECT_EQ(PixelAt(surface, x, y), kWhite) << x << "," << y;
    }
    for (int x = 1; x < 8; ++x) {
        EXPECT_EQ(PixelAt(surface, x, 1), kBlack);
        EXPECT_EQ(PixelAt(surface, x, 6), kBlack);
    }
    EXPECT_EQ(PixelAt(surface, 8, 6), kWhite) << "a one-pixel line leaves out its last point";

    surface.penWidth = 3;
    surface.penColor = RGB(0, 0, 255);
    // Drawn from (8, 6), where the last LineTo left the pen. Three pixels wide around column 8
    // means columns 7 to 9.
    surface.LineTo(8, 9);
    EXPECT_EQ(surface.penX, 8);
    EXPECT_EQ(surface.penY, 9);
    EXPECT_EQ(PixelAt(surface, 7, 8), RGB(0, 0, 255)) << "the new width applies to this segment";
    EXPECT_EQ(PixelAt(surface, 9, 8), RGB(0, 0, 255));
}

TEST_F(ImageSurfaceTest, WithoutContextNothingIsDrawnAndThePenStays) {
    CImageSurface surface;
    surface.AttachBitmap(CreateBlankBitmap(4, 4));
    // A value that neither call below would set, so finding it unchanged proves that both left the
    // pen alone.
    surface.penX = 2;
    surface.MoveTo(3, 3);
    surface.LineTo(1, 1);
    EXPECT_EQ(surface.penX, 2);
    EXPECT_EQ(surface.penY, 0);
    EXPECT_EQ(surface.width, 4);
}

TEST_F(ImageSurfaceTest, RebindingKeepsThePicture) {
    CImageSurface surface;
    MakeWhite(surface, 30, 20);
    // Red passes 255 from x = 13 on, where 10 + 260 wraps to 14, yet no two of the 600 pixels
    // share a colour.
    PaintMarkers(surface);
    HBITMAP held = surface.bitmap;
    HDC oldContext = surface.memoryDC;
    // This size differs from the picture's, so a bind that resized the picture would show. A
    // bitmap can be selected into one memory context at a time, so it has to leave the old one
    // before it joins the new.
    surface.BindToDevice(screen_, 240, 291);
    EXPECT_NE(surface.memoryDC, oldContext);
    EXPECT_EQ(surface.bitmap, held);
    EXPECT_EQ(surface.width, 30);
    EXPECT_EQ(surface.height, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelAt(surface, x, y), Marker(x, y));
    }

    // A bound surface that never held a picture rebinds as well.
    CImageSurface empty;
    empty.BindToDevice(screen_, 10, 10);
    empty.BindToDevice(screen_, 10, 10);
    empty.AttachBitmap(CreateBlankBitmap(2, 2));
    EXPECT_EQ(PixelAt(empty, 1, 1), kWhite);
}

TEST_F(ImageSurfaceTest, AttachingReplacesAndDestroysTheOldBitmap) {
    CImageSurface surface;
    MakeWhite(surface, 4, 4);
    HBITMAP first = surface.bitmap;
    surface.AttachBitmap(CreateBlankBitmap(7, 3));
    // GetObjectType returns 0 for a handle that no longer names an object, which shows that the
    // surface deleted the bitmap it replaced.
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(surface.width, 7);
    EXPECT_EQ(surface.height, 3);
    HBITMAP second = surface.bitmap;
    surface.AttachBitmap(nullptr);
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_EQ(surface.bitmap, nullptr);
    EXPECT_EQ(surface.width, 0);

    // A surface that was never bound still owns what is attached, and its destructor must delete
    // it.
    HBITMAP loose = CreateBlankBitmap(2, 2);
    {
        CImageSurface unbound;
        unbound.AttachBitmap(loose);
    }
    EXPECT_EQ(GetObjectType(loose), 0u);
}

TEST_F(ImageSurfaceTest, BlockRoundTripAndDrawSurfaceClipsAtTheEdge) {
    CImageSurface source;
    MakeWhite(source, 3, 2);
    PaintMarkers(source);
    PixelBlock block = {};
    source.CopyRegion(block, 0, 0, 3, 2);
    CImageSurface pasted;
    pasted.BindToDevice(screen_, 3, 2);
    pasted.AttachBitmap(CreateBitmapFromBlock(block));
    ASSERT_NE(pasted.bitmap, nullptr);

    CImageSurface target;
    MakeWhite(target, 5, 4);
    // Three columns placed at x = 3 would reach column 5 of a five-column target: source columns 0
    // and 1 land at 3 and 4, the third is cut off, and the result is still 1.
    EXPECT_EQ(target.DrawSurface(pasted, 3, 1), 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool covered = x >= 3 && y >= 1 && y < 3;
            EXPECT_EQ(PixelAt(target, x, y), covered ? Marker(x - 3, y - 1) : kWhite) << x << "," << y;
        }
    }
    PixelBlock empty = {};
    EXPECT_EQ(CreateBitmapFromBlock(empty), nullptr);
}

}  // namespace
