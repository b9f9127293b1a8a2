// DrawTextW: prefix marks, line breaks, word wrapping, tabs, alignment and
// the measuring pass of DT_CALCRECT.
#include <algorithm>
#include <string>
#include <vector>

#include "text/text_run.h"

using namespace platform;

namespace {

struct Line {
    std::u16string text;
    int underline = -1;  // index in `text` of the character after a lone '&'
    // Belongs to the present `text` and must be made anew whenever that changes, as the ellipsis
    // step does.
    text::RunLayout layout;
};

// The text with "&&" made "&" and each other '&' dropped; `marks` holds, per
// character, whether a '&' stood before it.
void StripPrefixes(std::u16string_view in, std::u16string* out, std::vector<bool>* marks) {
    for (size_t i = 0; i < in.size(); ++i) {
        bool marked = false;
        if (in[i] == u'&') {
            // A '&' with nothing after it is dropped.
            if (i + 1 >= in.size()) break;
            ++i;
            // "&File" gives "File" with a mark on 'F', while "A&&B" gives "A&B" with no mark.
            marked = in[i] != u'&';
        }
        out->push_back(in[i]);
        marks->push_back(marked);
    }
}

Line MakeLine(text::FontInstance& font, std::u16string_view textView, const std::vector<bool>& marks, size_t from,
              size_t to, int tabWidth) {
    Line line;
    line.text.assign(textView.substr(from, to - from));
    // Only the first mark in the range counts, and its index is made relative to the line.
    for (size_t i = from; i < to; ++i) {
        if (marks[i]) {
            line.underline = static_cast<int>(i - from);
            break;
        }
    }
    line.layout = text::LayOut(font, line.text, tabWidth);
    return line;
}

// Breaks one paragraph (no line breaks inside) into lines no wider than
// `width`: before the word that does not fit, or inside a word that is longer
// than a whole line. Spaces at a break belong to neither line.
void Wrap(text::FontInstance& font, std::u16string_view all, const std::vector<bool>& marks, size_t start, size_t to,
          int width, int tabWidth, std::vector<Line>* lines) {
    while (start < to) {
        // The first character that ends past the width, measured from the
        // line's start only as far as needed.
        std::u16string_view line = all.substr(start, to - start);
        // `over` counts from the line's start until the loop is done, then is shifted to an index
        // into `all`.
        size_t over = 0;
        int pen = 0;
        while (over < line.size()) {
            pen = text::AdvancePast(font, line, over, pen, tabWidth);
            if (pen > width) break;
            ++over;
        }
        if (over == line.size()) {
            lines->push_back(MakeLine(font, all, marks, start, to, tabWidth));
            return;
        }
        over += start;
        size_t cut = over, next = over;
        // With 10-pixel characters and a width of 50, "aaa bbb" overflows at index 5. The search
        // goes back to the word's start at 4, the cut drops the space to give "aaa", and the next
        // line starts at 4.
        if (all[over] != u' ') {
            size_t word = over;
            while (word > start && all[word - 1] != u' ') --word;
            cut = next = word;
        }
        while (cut > start && all[cut - 1] == u' ') --cut;
        // At least one character is taken even if it alone is wider than the line; otherwise
        // `start` would not move and the loop would never end.
        if (cut == start && all[over] != u' ') cut = next = std::max(over, start + 1);
        lines->push_back(MakeLine(font, all, marks, start, cut, tabWidth));
        while (next < to && all[next] == u' ') ++next;
        start = next;
    }
}

std::u16string Ellipsized(text::FontInstance& font, std::u16string text, int width, int tabWidth) {
    if (text::LayOut(font, text, tabWidth).width <= width) return text;
    // The dots are measured together with what is left. If even they do not fit, they are returned
    // alone.
    while (!text.empty()) {
        text.pop_back();
        if (text::LayOut(font, text + u"...", tabWidth).width <= width) break;
    }
    return text + u"...";
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR textIn, int count, RECT* rect, UINT format) {
    gdi::Dc* dc = gdi::FindDc(hdc);
    // A null text is accepted only with a count of 0.
    if (!dc || !rect || (!textIn && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        // The tab size shares its bits with other flags and must be cleared before those are
        // tested: a tab size of 4 is 0x0400, which is also DT_CALCRECT.
        format &= ~0xFF00u;
    }
    // A negative count means the text runs to its terminator.
    std::u16string_view raw(textIn ? textIn : u"", count < 0 ? std::char_traits<char16_t>::length(textIn) : count);
    text::FontInstance& font = text::FontOfDc(*dc);
    // Stays 0 unless DT_EXPANDTABS is set, whatever size DT_TABSTOP gave.
    int tabWidth = (format & DT_EXPANDTABS) ? tabChars * font.aveCharWidth : 0;
    int boxWidth = rect->right - rect->left;

    std::u16string all;
    std::vector<bool> marks;
    if (format & DT_NOPREFIX) {
        all.assign(raw);
        marks.assign(all.size(), false);
    } else {
        StripPrefixes(raw, &all, &marks);
    }

    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        std::u16string flat;
        std::vector<bool> flatMarks;
        for (size_t i = 0; i < all.size(); ++i) {
            // Break characters vanish without a space in their place, so "a\r\nb" becomes "ab".
            // The marks are copied in step to stay aligned with the text.
            if (all[i] == u'\r' || all[i] == u'\n') continue;
            flat.push_back(all[i]);
            flatMarks.push_back(marks[i]);
        }
        if (!flat.empty()) lines.push_back(MakeLine(font, flat, flatMarks, 0, flat.size(), tabWidth));
    } else {
        // A break at the very end starts no further line.
        size_t start = 0;
        // "a\n\nb" gives three lines with an empty one in the middle, while "a\n" gives one.
        while (start < all.size()) {
            size_t end = start;
            while (end < all.size() && all[end] != u'\r' && all[end] != u'\n') ++end;
            if (!(format & DT_WORDBREAK))
                lines.push_back(MakeLine(font, all, marks, start, end, tabWidth));
            else if (end == start)
                lines.push_back(Line{});
            else
                Wrap(font, all, marks, start, end, boxWidth, tabWidth, &lines);
            if (end >= all.size()) break;
            // "\r\n" is a single break, but "\n\r" counts as two.
            start = end + ((all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n') ? 2 : 1);
        }
    }
    if ((format & DT_END_ELLIPSIS) && !(format & DT_WORDBREAK)) {
        for (Line& line : lines) {
            if (line.layout.width <= boxWidth) continue;
            line.text = Ellipsized(font, line.text, boxWidth, tabWidth);
            // The last three characters are now the dots. If "Settings" is cut to "Sett...", a
            // mark at index 5 is cleared because only indexes 0 to 3 are still original text.
            if (line.underline >= static_cast<int>(line.text.size()) - 3) line.underline = -1;
            line.layout = text::LayOut(font, line.text, tabWidth);
        }
    }

    int lineHeight = font.height;
    int total = static_cast<int>(lines.size()) * lineHeight;
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.layout.width);
    // Measuring comes after wrapping and ellipsis, so it reports the lines as they would be drawn.
    // Only the right and bottom edges change, and nothing is painted.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    // Positions are 64-bit so that rectangles near the limits of int do not overflow.
    int64_t top = rect->top;
    if (format & DT_SINGLELINE) {
        // Vertical alignment applies to single-line text only. A 14-pixel line in a 20-pixel box
        // starts 3 pixels down; one taller than the box starts above it.
        if (format & DT_VCENTER)
            top = rect->top + (int64_t(rect->bottom - rect->top) - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = int64_t(rect->bottom) - lineHeight;
    }
    auto target = gdi::TargetOf(hdc);
    // Without a target nothing is painted, but the height is still returned.
    if (target) {
        const gdi::Target& t = *target;
        gdi::DeviceRect clip =
            (format & DT_NOCLIP) ? t.clip : t.Clipped(rect->left, rect->top, rect->right, rect->bottom);
        uint32_t bk = t.dib->format->encode(*t.dib, gdi::RgbOf(dc->bkColor));
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            int64_t x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (int64_t(boxWidth) - line.layout.width) / 2;
            else if (format & DT_RIGHT)
                x = int64_t(rect->right) - line.layout.width;
            int64_t y = top + int64_t(i) * lineHeight;
            int64_t dx = x + t.ox, dy = y + t.oy;
            // The background covers the line's own width, not the whole box, and must be filled
            // before the glyphs or it would hide them.
            if (dc->bkMode == OPAQUE && line.layout.width > 0) {
                t.FillDevice(gdi::Intersect({dx, dy, dx + line.layout.width, dy + lineHeight}, clip), bk);
            }
            text::DrawRun(t, font, dx, dy, line.text, line.layout, dc->textColor, clip, line.underline);
        }
    }
    // Counted from the rectangle's top, so the alignment offset is included: 3 + 14 = 17 for the
    // centred line above.
    return static_cast<int>(top - rect->top) + total;
}
