// Screen composition: the title strip, the top-level windows back to front
// from their backing bitmaps, the soft-key bar of the active window, the
// open popup menus and the busy cursor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/internal/screen_layout.h"
#include "platform/internal/surface.h"
#include "platform/internal/windowing.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

// Builds the screen image in one 32-bit bitmap, copying layers from back to front: desktop,
// top-level windows, title strip, soft-key bar, then menus and hourglass. Windows are taken from
// their backing bitmaps as they stand, while the two bands are cached in the shared state and
// redrawn when their text changes. The screen bitmap, bands and fonts are created on first use and
// then kept. Cursor changes just mark the screen dirty; the picture changes at the next
// composition.
constexpr COLORREF kStripBack = RGB(16, 60, 140);
constexpr COLORREF kStripText = RGB(255, 255, 255);
constexpr COLORREF kBarBack = RGB(36, 44, 60);
constexpr COLORREF kBarText = RGB(255, 255, 255);
constexpr COLORREF kBarLine = RGB(110, 120, 140);
constexpr uint32_t kDesktop = 0x00FFFFFF;  // screen pixel, white

// Converts a length given at 96 dpi, rounding to nearest: 5 at 144 dpi is (720 + 48) / 96 = 8.
// Without a device it falls back to 96 dpi, which returns the length unchanged.
int Scaled(int px96) {
    int dpi = Device::Exists() ? Device::Get().profile().dpi : 96;
    return (px96 * dpi + 48) / 96;
}

HFONT MakeFont(int weight) {
    int dpi = Device::Exists() ? Device::Get().profile().dpi : 96;
    LOGFONTW lf{};
    // Nine points in pixels, which is 12 at 96 dpi. The negative sign asks for that character
    // height rather than a cell height.
    lf.lfHeight = -(dpi * 9 / 72);
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = FF_SWISS;
    const char16_t face[] = u"Tahoma";
    // The array's end includes the terminating zero, so the name is closed by the copy itself.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// Copies whole pixels without blending, clipped to the destination. A 100-pixel-wide source at x =
// -10 gives x0 = 0 and x1 = 90, so the copy starts at source column 10 and takes 360 bytes per
// row.
void Blit(const gdi::PixelView& to, const gdi::PixelView& from, int x, int y) {
    if (from.bitsPerPixel != 32 || to.bitsPerPixel != 32) return;
    const int x0 = std::max(0, x), x1 = std::min(to.width, x + from.width);
    const int y0 = std::max(0, y), y1 = std::min(to.height, y + from.height);
    // A source wholly off to the side would give a negative width, which turns into a huge size in
    // the memcpy below. An empty row range needs no such test because the loop does not run.
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) {
        const uint8_t* src = from.bits + (row - y) * from.stride + (x0 - x) * 4;
        uint8_t* dst = to.bits + row * to.stride + x0 * 4;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 4);
    }
}

void Fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// DT_NOPREFIX keeps an ampersand in a title or label visible instead of making it an underline
// mark; text too long for the rectangle ends in an ellipsis.
void DrawLabel(HDC dc, const std::u16string& text, RECT r, UINT align) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// An hourglass in the middle of the screen while the busy cursor is shown.
void DrawBusy(HDC dc, int width, int height) {
    const int s = Scaled(12);
    const int cx = width / 2, cy = height / 2;
    HBRUSH sand = CreateSolidBrush(RGB(255, 200, 40));
    HPEN frame = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, sand);
    HGDIOBJ oldPen = SelectObject(dc, frame);
    POINT top[3] = {{cx - s, cy - s}, {cx + s, cy - s}, {cx, cy}};
    POINT bottom[3] = {{cx, cy}, {cx + s, cy + s}, {cx - s, cy + s}};
    Polygon(dc, top, 3);
    Polygon(dc, bottom, 3);
    // The old objects go back first, because a pen or brush should not be deleted while a DC still
    // has it selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(frame);
    DeleteObject(sand);
}

// The title strip: the active window's title on the strip's colour.
void DrawTitleStrip(HDC dc, int width, int height, const std::u16string& title, const std::u16string&) {
    const int margin = Scaled(4);
    SetBkMode(dc, TRANSPARENT);
    Fill(dc, RECT{0, 0, width, height}, kStripBack);
    // The font is shared through the state, so it is selected here but not deleted.
    SelectObject(dc, TitleFont());
    SetTextColor(dc, kStripText);
    DrawLabel(dc, title, RECT{margin, 0, width - margin, height}, DT_LEFT);
}

// The soft-key bar: a line along its top, the two labels, a divider between.
void DrawSoftKeyBar(HDC dc, int width, int height, const std::u16string& left, const std::u16string& right) {
    const int margin = Scaled(4);
    SetBkMode(dc, TRANSPARENT);
    Fill(dc, RECT{0, 0, width, height}, kBarBack);
    Fill(dc, RECT{0, 0, width, 1}, kBarLine);
    SelectObject(dc, TitleFont());
    SetTextColor(dc, kBarText);
    // With both labels empty the bar stays plain, without a divider.
    if (!left.empty() || !right.empty())
        Fill(dc, RECT{width / 2, Scaled(4), width / 2 + 1, height - Scaled(4)}, kBarLine);
    DrawLabel(dc, left, RECT{margin, 0, width / 2 - margin, height}, DT_LEFT);
    DrawLabel(dc, right, RECT{width / 2 + margin, 0, width - margin, height}, DT_RIGHT);
}

using DrawBandFunction = void (*)(HDC, int, int, const std::u16string&, const std::u16string&);

// A band of the screen as it shows `left` and `right`, drawn again only
// when they differ from what it shows already.
HBITMAP Band(State::DrawnBand& band, const std::u16string& left, const std::u16string& right, int width, int height,
             DrawBandFunction draw) {
    if (height <= 0) return nullptr;
    // A missing bitmap forces the first drawing even when both texts are empty and so equal the
    // stored ones.
    if (band.bitmap && band.left == left && band.right == right) return band.bitmap;
    // Made once and reused for later redraws, so a band is expected to keep its size between
    // calls.
    if (!band.bitmap) band.bitmap = NewScreenBitmap(width, height);
    HDC dc = band.bitmap ? gdi::CreateSurfaceDC(band.bitmap, POINT{0, 0}, RECT{0, 0, width, height}) : nullptr;
    if (!dc) return nullptr;
    draw(dc, width, height, left, right);
    DeleteDC(dc);
    // Stored after drawing, so when no DC could be made the band does not record texts it never
    // showed.
    band.left = left;
    band.right = right;
    return band.bitmap;
}

// Null when there is no bar, when the window carries no bar data or when it is hidden; the labels
// then come out empty.
BarData* ShownBarData() {
    Window* bar = Find(ShownBar());
    if (!bar || !bar->bar || !(bar->style & WS_VISIBLE)) return nullptr;
    return bar->bar.get();
}

std::u16string SoftKeyLabel(size_t index) {
    BarData* bar = ShownBarData();
    if (!bar || index >= bar->buttons.size()) return {};
    return bar->buttons[index].text;
}

std::u16string ActiveTitle() {
    Window* w = Find(S().active);
    return w ? w->title : std::u16string();
}

}  // namespace

namespace platform::user {

// Created on first use and owned by the state; callers select it but must not delete it.
HFONT TitleFont() {
    State& st = S();
    if (!st.titleFont) st.titleFont = MakeFont(FW_BOLD);
    return st.titleFont;
}

HFONT MenuFont() {
    State& st = S();
    if (!st.menuFont) st.menuFont = MakeFont(FW_NORMAL);
    return st.menuFont;
}

}  // namespace platform::user

namespace platform {

// The result refers to the screen bitmap's own pixels rather than a copy, so the next composition
// overwrites what an earlier image shows.
ScreenImage ComposeScreen() {
    State& st = S();
    const int width = screen::Width(), height = screen::Height();
    if (!st.screen) st.screen = NewScreenBitmap(width, height);
    gdi::PixelView screen;
    if (!st.screen || !gdi::ViewPixels(st.screen, &screen)) return ScreenImage{};
    // Cleared once there is a bitmap to draw on, so a failure above leaves the screen marked
    // dirty.
    st.dirty = false;

    // The desktop shows only where no window covers the work area.
    const RECT work = screen::WorkArea();
    // A single visible window must span the whole work area to count; two that cover it side by
    // side still get the desktop painted beneath them.
    bool covered = false;
    for (HWND h : st.zorder) {
        const Window* w = Find(h);
        covered |= w && (w->style & WS_VISIBLE) && w->backing && w->rect.left <= work.left && w->rect.top <= work.top &&
                   w->rect.right >= work.right && w->rect.bottom >= work.bottom;
    }
    gdi::PixelView view;
    if (!covered) {
        if (st.desktopBits && gdi::ViewPixels(st.desktopBits, &view)) {
            Blit(screen, view, 0, 0);
        } else {
            for (int y = 0; y < screen.height; ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(screen.bits + y * screen.stride), screen.width, kDesktop);
        }
    }
    // The order runs from bottom to top, so later windows overwrite earlier ones where they
    // overlap.
    for (HWND h : st.zorder) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || !w->backing) continue;
        if (gdi::ViewPixels(w->backing, &view)) Blit(screen, view, w->rect.left, w->rect.top);
    }

    // Drawn after the windows, so a window reaching beyond the work area cannot hide the bands.
    const int strip = screen::TitleStripHeight(), bar = screen::SoftKeyBarHeight();
    if (gdi::ViewPixels(Band(st.titleStrip, ActiveTitle(), u"", width, strip, DrawTitleStrip), &view))
        Blit(screen, view, 0, 0);
    if (gdi::ViewPixels(Band(st.softKeyBar, SoftKeyLabel(0), SoftKeyLabel(1), width, bar, DrawSoftKeyBar), &view))
        Blit(screen, view, 0, height - bar);

    // The count may be lowered below zero to hide the cursor: from 0, ShowCursor(FALSE) gives -1
    // and the hourglass goes, and ShowCursor(TRUE) brings it back.
    const bool busy = st.cursor && st.cursorCount >= 0;
    if (st.tracking || busy) {
        // This DC draws straight onto the composed screen, menus first so that the hourglass lies
        // over them.
        HDC dc = gdi::CreateSurfaceDC(st.screen, POINT{0, 0}, RECT{0, 0, width, height});
        if (dc) {
            SetBkMode(dc, TRANSPARENT);
            DrawMenus(dc);
            if (busy) DrawBusy(dc, width, height);
            DeleteDC(dc);
        }
    }
    // Every pixel of the screen format keeps its unused byte zero, so the
    // screen bitmap's rows are the 0x00RRGGBB image as they stand.
    const auto* pixels = reinterpret_cast<const uint32_t*>(screen.bits);
    return ScreenImage{width, height, std::span<const uint32_t>(pixels, static_cast<size_t>(width) * height)};
}

// Reads the same title and label helpers as the composition, so the facts follow the current state
// even before the screen is drawn again.
ScreenFacts CurrentScreenFacts() {
    ScreenFacts facts;
    facts.title = ActiveTitle();
    facts.softKey1 = SoftKeyLabel(0);
    facts.softKey2 = SoftKeyLabel(1);
    facts.menuOpen = S().tracking.has_value();
    return facts;
}

}  // namespace platform

HCURSOR SetCursor(HCURSOR cursor) {
    State& st = S();
    HCURSOR old = st.cursor;
    st.cursor = cursor;
    // Setting the same cursor again does not cause a new composition.
    if (old != cursor) MarkDirty();
    return old;
}

int ShowCursor(BOOL show) {
    State& st = S();
    st.cursorCount += show ? 1 : -1;
    MarkDirty();
    return st.cursorCount;
}
