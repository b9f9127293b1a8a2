/*
 * Builds icons from small bitmaps and checks how they draw over a blue target. Alpha decides the
 * blend when the colour bitmap carries it; otherwise the mask decides which target pixels stay. An
 * icon keeps its own copies, so the tests delete the source bitmaps before drawing.
 */
#include <gtest/gtest.h>

#include "dib_helpers.h"

using gdi_test::Canvas;
using gdi_test::Form;
using gdi_test::MakeDib;

namespace {

constexpr COLORREF kPaper = RGB(0, 0, 255);

// Rows are stored top first, and the pixel count must be a multiple of the width, which gives the
// height. At 32 bits rows need no padding, so the flat copy fills them exactly.
HBITMAP Argb(std::initializer_list<uint32_t> pixels, int width) {
    void* bits = nullptr;
    HBITMAP b = MakeDib(Form(32), width, -static_cast<int>(pixels.size() / width), &bits);
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    return b;
}

TEST(Icons, AlphaIconsBlendOverTheTarget) {
    int before = platform::gdi::LiveObjectCount();
    HBITMAP color = Argb({0xFFFF0000, 0x00FF0000, 0x80FFFFFF}, 3);
    ICONINFO info{TRUE, 0, 0, nullptr, color};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    DeleteObject(color);  // the icon holds its own copy

    Canvas canvas(5, 1);
    canvas.Clear(kPaper);
    EXPECT_TRUE(DrawIcon(canvas.dc(), 1, 0, icon));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kPaper);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 0), kPaper);
    // White at alpha 0x80 over blue: red and green become 255 * 128 / 255 = 128, while blue is 255
    // in both colours and stays.
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 0), RGB(128, 128, 255));
    EXPECT_EQ(GetPixel(canvas.dc(), 4, 0), kPaper);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, icon));
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before + 2);  // the canvas
}

TEST(Icons, MaskedIconsKeepTheTargetWhereTheMaskIsSet) {
    // Mask row: set, clear, clear; colour: (ignored), green, black.
    const uint8_t maskBits[] = {0x80, 0};
    HBITMAP mask = CreateBitmap(3, 1, 1, 1, maskBits);
    // Each alpha byte is 0, so there is no alpha to blend with and the mask decides: pixels 1 and
    // 2 draw opaque, black included.
    HBITMAP color = Argb({0x00000000, 0x0000FF00, 0x00000000}, 3);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    Canvas canvas(3, 2);
    canvas.Clear(kPaper);
    // Zero width and height with DI_NORMAL draw the icon at its own size, here 3 x 1.
    DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kPaper);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 0), RGB(0, 0, 0));
    // Stretched to two rows.
    DrawIconEx(canvas.dc(), 0, 0, icon, 3, 2, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), RGB(0, 255, 0));

    // GetIconInfo hands out bitmaps that the caller must delete, apart from the icon itself.
    ICONINFO copy{};
    ASSERT_TRUE(GetIconInfo(icon, &copy));
    EXPECT_EQ(platform::gdi::ReadPixel(copy.hbmColor, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(platform::gdi::ReadPixel(copy.hbmMask, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteObject(copy.hbmColor));
    EXPECT_TRUE(DeleteObject(copy.hbmMask));
    DestroyIcon(icon);
}

TEST(Icons, RefusesMissingBitmaps) {
    ICONINFO none{TRUE, 0, 0, nullptr, nullptr};
    EXPECT_EQ(CreateIconIndirect(&none), nullptr);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    HBITMAP color = gdi_test::MakeDib24(2, 2);
    // The handle is stale by the time the icon is made, and is refused just as a missing bitmap
    // is.
    DeleteObject(color);
    ICONINFO stale{TRUE, 0, 0, nullptr, color};
    EXPECT_EQ(CreateIconIndirect(&stale), nullptr);
}

}  // namespace
