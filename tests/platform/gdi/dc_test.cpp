/*
 * Checks how device contexts begin, hold objects and end, and how clipping and surface origins
 * shape what is drawn. Several tests take LiveObjectCount first and compare it last, so a handle
 * left behind fails them. Drawing goes onto a Canvas, whose Picture is compared with Rows, '#'
 * marking the ink colour. Order matters for bitmaps: one has to leave its context before it can be
 * deleted or selected elsewhere.
 */
#include <gtest/gtest.h>

#include "dib_helpers.h"
#include "support/platform/test_device.h"

using gdi_test::Canvas;
using gdi_test::Rows;

namespace {

TEST(Contexts, NewMemoryContextHoldsAOnePixelMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    DeleteDC(dc);
}

TEST(Contexts, CompatibleBitmapsTakeTheContextsFormat) {
    Canvas canvas(gdi_test::MakeDib(gdi_test::Form(16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}), 2, 2));
    HBITMAP like = CreateCompatibleBitmap(canvas.dc(), 5, 3);
    // Asking for a DIBSECTION rather than a BITMAP brings back the channel masks, which tell 565
    // from 555 at the same 16 bits.
    DIBSECTION ds{};
    GetObjectW(like, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 16);
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    DeleteObject(like);

    HBITMAP screen = CreateCompatibleBitmap(nullptr, 2, 2);
    GetObjectW(screen, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_LT(ds.dsBmih.biHeight, 0);  // rows top first, like the screen
    DeleteObject(screen);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 2), nullptr);
}

TEST(Contexts, StaleAndWrongKindHandlesFailCleanly) {
    int before = platform::gdi::LiveObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));  // deleted while selected: the context falls back to a stock pen
    // The first delete ended the handle's life even though the context had the pen selected. A
    // second delete, a select and a size query on it each fail, while LineTo still works with the
    // fallback pen.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    EXPECT_TRUE(LineTo(dc, 5, 5));
    EXPECT_EQ(GetObjectW(pen, 0, nullptr), 0);
    EXPECT_FALSE(DeleteObject(dc));                      // a context is not an object to delete
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(pen)));  // nor is a pen a context
    EXPECT_EQ(SelectObject(dc, dc), nullptr);
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(uintptr_t(0x12345678))));
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(uintptr_t(0xDEAD0006))), 0u);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

TEST(Contexts, StockObjectsSurviveDeletion) {
    for (int which : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, SYSTEM_FONT}) {
        HGDIOBJ stock = GetStockObject(which);
        ASSERT_NE(stock, nullptr) << which;
        // Deleting a stock object reports success but changes nothing: the same handle comes back
        // and still has a type.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetStockObject(which), stock);
        EXPECT_NE(GetObjectType(stock), 0u);
    }
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(Contexts, DeviceCapsAndTheSystemFontFollowTheDevice) {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // Integer division makes this 768 / 72 = 10, so the height is -10; a negative lfHeight gives
    // character height rather than cell height.
    EXPECT_EQ(lf.lfHeight, -(96 * 8 / 72));  // no device: the desktop's 96 dpi
    {
        // The inner block bounds the device's life: its profile supplies the dpi inside, and it is
        // destroyed before the count below is read.
        testing_support::TestDevice device("smartphone");
        int dpi = device.device().profile().dpi;
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), device.device().profile().screenWidth);
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
        EXPECT_EQ(lf.lfHeight, -(dpi * 8 / 72));
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        DeleteDC(dc);
    }
    EXPECT_EQ(platform::gdi::LiveObjectCount(), 0);  // the device took the drawing state with it
}

TEST(Contexts, ABitmapSitsInOneContextAndIsNotDeletedThere) {
    int before = platform::gdi::LiveObjectCount();
    HBITMAP bitmap = gdi_test::MakeDib24(2, 2);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HGDIOBJ original = SelectObject(a, bitmap);
    EXPECT_NE(original, nullptr);
    // The bitmap is still in a, so b refuses it and deletion fails. Selecting the original back
    // into a returns the bitmap and frees it for b.
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(SelectObject(a, original), bitmap);
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
    DeleteDC(b);  // releases the bitmap
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(a);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

TEST(Contexts, ClipRectangleBoundsEveryPrimitive) {
    Canvas c(5, 3);
    c.Clear(RGB(255, 255, 255));
    // The clip keeps columns 1 to 3 and rows 0 to 1, as right and bottom edges are excluded. The
    // result 2 is SIMPLEREGION; the disjoint rectangle at the end leaves nothing and gives 1,
    // NULLREGION.
    EXPECT_EQ(IntersectClipRect(c.dc(), 1, 0, 4, 2), 2);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all{0, 0, 5, 3};
    FillRect(c.dc(), &all, black);
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(c.Picture(0), Rows({".###.", ".###.", "....."}));
    EXPECT_EQ(IntersectClipRect(c.dc(), 10, 10, 20, 20), 1);
}

TEST(Contexts, SurfaceContextsDrawAtTheirOrigin) {
    Canvas screen(6, 4);
    screen.Clear(RGB(255, 255, 255));
    // The origin (1, 1) is added to drawing coordinates, so the 2 x 1 fill lands on pixels (1, 1)
    // and (2, 1). Once the origin moves to (3, 2), the same rectangle lands on (3, 2) and (4, 2).
    HDC window = platform::gdi::CreateSurfaceDC(screen.bitmap(), {1, 1}, {1, 1, 5, 3});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetObjectType(window), static_cast<DWORD>(OBJ_DC));
    EXPECT_EQ(SelectObject(window, gdi_test::MakeDib24(1, 1)), nullptr);  // a window has no bitmap to swap
    RECT r{0, 0, 2, 1};
    FillRect(window, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(window, 0, 0), RGB(0, 0, 0));
    platform::gdi::SetSurfaceOrigin(window, {3, 2}, {0, 0, 6, 4});
    FillRect(window, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteDC(window);
    EXPECT_EQ(screen.Picture(0), Rows({"......", ".##...", "...##.", "......"}));

    platform::gdi::PixelView view;
    ASSERT_TRUE(platform::gdi::ViewPixels(screen.bitmap(), &view));
    // The view's bits point at the top row, so a negative stride steps back in memory to the next
    // row down. Offset 3 is the blue byte of the pixel at x = 1.
    EXPECT_EQ(view.stride, -20);  // bottom-up storage, rows of 18 bytes padded to 20
    EXPECT_EQ(view.bits[3], 255);
    EXPECT_EQ(view.bits[view.stride * 1 + 3], 0);  // (1, 1) is black
}

}  // namespace
