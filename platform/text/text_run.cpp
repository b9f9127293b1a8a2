// Laying out and drawing a line of glyphs, and the metric and single-line
// calls built on it.
#include "text/text_run.h"

#include <algorithm>

namespace platform::text {

namespace {

// Turns a line of UTF-16 text into pen positions and blended pixels, and answers the metric,
// extent and text-out calls on top of that. LayOut walks the code units once, with AdvancePast
// deciding how far the pen moves; DrawRun takes the resulting layout, clips the glyph bitmaps and
// blends them over what the target holds. Both treat a surrogate pair at its high half, yet the
// layout keeps one position per code unit. The extent and text-out calls lay out with the same tab
// width of 0, so measured and drawn widths agree unless the caller supplies its own advances.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Joins a surrogate pair read from its high half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A half without its partner is returned as it stands, and the bounds test keeps a high
// half at the end of the text from reading past it.
char32_t CodePointAt(std::u16string_view text, size_t i) {
    char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return c;
}

// Weighs source against destination by coverage; the added 127 rounds to nearest. With d = 100, s
// = 200, a = 128 the sum is 25600 + 12700 + 127 = 38427, which gives 150.
uint32_t BlendChannel(uint32_t d, uint32_t s, uint32_t a) { return (s * a + d * (255 - a) + 127) / 255; }

}  // namespace

FontInstance& FontOfDc(const gdi::Dc& dc) { return Resolve(gdi::FontOf(dc).log); }

int AdvancePast(FontInstance& font, std::u16string_view text, size_t i, int pen, int tabWidth) {
    char16_t c = text[i];
    // The pair's advance was already taken at its high half, so the low half leaves the pen where
    // it is.
    if (IsLowSurrogate(c) && i > 0 && IsHighSurrogate(text[i - 1])) return pen;
    // A pen already on a stop moves on to the following one: with a width of 32, pen 70 goes to 96
    // and pen 64 goes to 96 too.
    if (c == u'\t' && tabWidth > 0) return (pen / tabWidth + 1) * tabWidth;
    return pen + font.GlyphOf(c == u'\t' ? U' ' : CodePointAt(text, i)).advance;
}

// Records the pen before moving it, so x[i] is the left edge of unit i and the last pen becomes
// the width. A given `dx` must hold one entry per code unit, low surrogates included, and it
// overrides tab stops as well.
RunLayout LayOut(FontInstance& font, std::u16string_view text, int tabWidth, const int* dx) {
    RunLayout layout;
    layout.x.resize(text.size());
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        layout.x[i] = pen;
        pen = dx ? pen + dx[i] : AdvancePast(font, text, i, pen, tabWidth);
    }
    layout.width = pen;
    return layout;
}

// The layout must come from this same text, since its positions are read by the text's indices.
void DrawRun(const gdi::Target& t, FontInstance& font, int64_t x, int64_t y, std::u16string_view text,
             const RunLayout& layout, COLORREF color, const gdi::DeviceRect& clipIn, int underline) {
    gdi::DeviceRect clip = gdi::Intersect(clipIn, t.clip);
    if (clip.Empty()) return;
    gdi::Dib& d = *t.dib;
    uint32_t rgb = gdi::RgbOf(color);
    // Encoded once for the bitmap's format, so fully covered pixels can be stored without
    // converting the colour again.
    uint32_t native = d.format->encode(d, rgb);
    int64_t baseline = y + font.ascent;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Control characters keep their place in the layout but leave no mark; a low half was
        // drawn together with its high half.
        if (c == u'\t' || c == u'\r' || c == u'\n' || IsLowSurrogate(c)) continue;
        const Glyph& g = font.GlyphOf(CodePointAt(text, i));
        int64_t gx = x + layout.x[i] + g.left, gy = baseline - g.top;
        if (gx >= clip.right || gy >= clip.bottom || gx + g.width <= clip.left || gy + g.rows <= clip.top) continue;
        // Limits the loops to the visible part of the glyph. With gx = 7, width 8 and a clip from
        // 10 to 12, columns 3 and 4 remain and land on pixels 10 and 11. Positions are narrowed to
        // int after this clipping, not before.
        int64_t rowFrom = std::max<int64_t>(0, clip.top - gy), rowTo = std::min<int64_t>(g.rows, clip.bottom - gy);
        int64_t colFrom = std::max<int64_t>(0, clip.left - gx), colTo = std::min<int64_t>(g.width, clip.right - gx);
        for (int64_t row = rowFrom; row < rowTo; ++row) {
            const uint8_t* cov = g.coverage.data() + row * g.width;
            int py = static_cast<int>(gy + row);
            for (int64_t col = colFrom; col < colTo; ++col) {
                uint32_t a = cov[col];
                if (!a) continue;
                int px = static_cast<int>(gx + col);
                if (a == 255) {
                    d.format->put(d, px, py, native);
                    continue;
                }
                // Partial coverage needs the pixel already there, so backgrounds must be filled
                // before the run is drawn.
                uint32_t under = d.GetRgb(px, py);
                uint32_t blended = (BlendChannel((under >> 16) & 0xFF, (rgb >> 16) & 0xFF, a) << 16) |
                                   (BlendChannel((under >> 8) & 0xFF, (rgb >> 8) & 0xFF, a) << 8) |
                                   BlendChannel(under & 0xFF, rgb & 0xFF, a);
                d.PutRgb(px, py, blended);
            }
        }
    }
    // A value of -1 or an index past the end draws no line.
    if (underline >= 0 && static_cast<size_t>(underline) < text.size()) {
        int64_t ux = x + layout.x[underline];
        int64_t uend =
            static_cast<size_t>(underline) + 1 < text.size() ? x + layout.x[underline + 1] : x + layout.width;
        int64_t uy = baseline + font.underlineOffset;
        // The copy carries the narrowed clip to the span helper and leaves the caller's target as
        // it was.
        gdi::Target clipped = t;
        clipped.clip = clip;
        for (int k = 0; k < font.underlineThickness; ++k) clipped.SpanDevice(uy + k, ux, uend, native);
    }
}

}  // namespace platform::text

using namespace platform;

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    if (!dc || !metrics) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const LOGFONTW& log = gdi::FontOf(*dc).log;
    text::FontInstance& f = text::Resolve(log);
    *metrics = {};
    metrics->tmHeight = f.height;
    metrics->tmAscent = f.ascent;
    metrics->tmDescent = f.descent;
    metrics->tmInternalLeading = f.internalLeading;
    metrics->tmExternalLeading = f.externalLeading;
    metrics->tmAveCharWidth = f.aveCharWidth;
    metrics->tmMaxCharWidth = f.maxCharWidth;
    // The font's unspecified weight is reported as a real one: 0 becomes 400.
    metrics->tmWeight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : log.lfWeight;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = u'?';
    metrics->tmBreakChar = u' ';
    metrics->tmItalic = log.lfItalic ? 1 : 0;
    metrics->tmUnderlined = log.lfUnderline ? 1 : 0;
    metrics->tmStruckOut = log.lfStrikeOut ? 1 : 0;
    metrics->tmPitchAndFamily = static_cast<BYTE>((log.lfPitchAndFamily & 0xF0) | 0x06);  // variable pitch, outline
    metrics->tmCharSet = log.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    // Null text is accepted with a count of zero; the extent is then zero wide but still one cell
    // high.
    if (!dc || !size || count < 0 || (!text && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    text::FontInstance& f = text::FontOfDc(*dc);
    std::u16string_view view(text ? text : u"", static_cast<size_t>(count));
    size->cx = text::LayOut(f, view, 0).width;
    size->cy = f.height;
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
    auto t = gdi::TargetOf(hdc);
    if (!t || (!text && count > 0)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    text::FontInstance& f = text::FontOfDc(*t->dc);
    std::u16string_view view(text ? text : u"", count);
    text::RunLayout layout = text::LayOut(f, view, 0, dx);
    gdi::DeviceRect clip = t->clip;
    uint32_t bk = t->dib->format->encode(*t->dib, gdi::RgbOf(t->dc->bkColor));
    if (rect) {
        // The rectangle has two independent uses: as an area to fill, even when there is no text,
        // and as a limit for the text.
        gdi::DeviceRect r = t->Clipped(rect->left, rect->top, rect->right, rect->bottom);
        if (options & ETO_OPAQUE) t->FillDevice(r, bk);
        if (options & ETO_CLIPPED) clip = r;
    }
    // Widened before the origin is added, so a coordinate near the int limit cannot overflow.
    int64_t dx0 = int64_t(x) + t->ox, dy0 = int64_t(y) + t->oy;
    // The opaque background mode fills the text's own cell, separately from ETO_OPAQUE, and stays
    // inside the rectangle when ETO_CLIPPED is set.
    if (t->dc->bkMode == OPAQUE && !view.empty()) {
        t->FillDevice(gdi::Intersect({dx0, dy0, dx0 + layout.width, dy0 + f.height}, clip), bk);
    }
    text::DrawRun(*t, f, dx0, dy0, view, layout, t->dc->textColor, clip, -1);
    return TRUE;
}
