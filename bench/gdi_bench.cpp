// The drawing engine's hot paths: full-view and cursor-sized block copies,
// pen strokes of several widths, and a screen of text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi.h"

namespace {

// The positive height makes the rows bottom-up. The pixel pointer is dropped because the
// benchmarks draw only through device contexts; the caller owns the bitmap.
HBITMAP Dib24(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 2835, 2835, 0, 0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Takes ownership of the bitmap and keeps it selected for its whole life. The destructor first
// puts the old bitmap back, since one still selected in a context cannot be deleted.
struct Context {
    explicit Context(HBITMAP b) : bitmap(b), dc(CreateCompatibleDC(nullptr)) { old = SelectObject(dc, bitmap); }
    ~Context() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

// range(0), range(1): size; range(2): 1 for a 32-bit screen-format target.
void BM_BlitFullView(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Context picture(Dib24(w, h));
    PatBlt(picture.dc, 0, 0, w, h, WHITENESS);
    // With 1 each copy also converts 24-bit pixels to the screen format; with 0 both sides are
    // 24-bit.
    Context view(state.range(2) ? CreateCompatibleBitmap(nullptr, w, h) : Dib24(w, h));
    for (auto _ : state) BitBlt(view.dc, 0, 0, w, h, picture.dc, 0, 0, SRCCOPY);
    // Items are pixels, so 240 x 320 counts 76800 for each pass.
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_BlitFullView)
    ->ArgNames({"w", "h", "to32"})
    ->Args({240, 320, 1})
    ->Args({240, 320, 0})
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 0});

void BM_CursorSquare(benchmark::State& state) {
    Context picture(Dib24(240, 320));
    Context view(CreateCompatibleBitmap(nullptr, 240, 320));
    int x = 0;
    for (auto _ : state) {
        BitBlt(view.dc, x, 100, 32, 32, picture.dc, x, 100, SRCCOPY);
        // x stays within 0 to 199, so the square's right edge reaches at most 231 and is never
        // clipped by the 240-pixel width.
        x = (x + 1) % 200;
    }
}
BENCHMARK(BM_CursorSquare);

void BM_Line100(benchmark::State& state) {
    Context picture(Dib24(240, 320));
    HPEN pen = CreatePen(PS_SOLID, static_cast<int>(state.range(0)), RGB(10, 20, 30));
    HGDIOBJ old = SelectObject(picture.dc, pen);
    for (auto _ : state) {
        // LineTo leaves the current position at its end point, so without this reset every pass
        // after the first would draw a line of no length.
        MoveToEx(picture.dc, 60, 100, nullptr);
        LineTo(picture.dc, 140, 160);  // 100 pixels long
    }
    // The pen must be out of the context before it is deleted.
    SelectObject(picture.dc, old);
    DeleteObject(pen);
}
BENCHMARK(BM_Line100)->ArgName("width")->Arg(1)->Arg(8)->Arg(16);

void BM_ScreenOfText(benchmark::State& state) {
    Context screen(CreateCompatibleBitmap(nullptr, 240, 320));
    LOGFONTW lf{};
    // A negative height asks for the character height, not the cell height.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(screen.dc, font);
    SetBkMode(screen.dc, TRANSPARENT);
    // Whole sentences of 45 characters are added until the text reaches 1000, which takes 23 of
    // them and gives 1035.
    std::u16string text;
    while (text.size() < 1000) text += u"The quick brown fox jumps over the lazy dog. ";
    for (auto _ : state) {
        RECT r{0, 0, 240, 320};
        DrawTextW(screen.dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK);
    }
    SelectObject(screen.dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_ScreenOfText);

}  // namespace
