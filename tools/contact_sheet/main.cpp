// Lays screenshots out as one labelled contact sheet:
//   contact_sheet OUT.png DIR COLUMNS ROWS
// COLUMNS and ROWS are comma-separated names; the cell of column C and row R
// is DIR/C-R.png. A missing cell is left grey, so a dialog that a profile
// does not have shows as a gap rather than stopping the sheet.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal/surface.h"
#include "platform/windows.h"

namespace {

namespace fs = std::filesystem;

// Reads all the shots first, because the sheet's size depends on the largest in each column and
// row. Assemble then draws background, labels and grey gaps through the platform's GDI calls into
// a 32-bit bitmap, copies the shots straight into that bitmap's memory and writes it out as a PNG.
// Drawing and copying walk the same grid, so their offsets must stay in step. The drawing needs a
// live platform::Device, which main creates around the call.
constexpr int kGap = 8;           // between cells
constexpr int kLabelHeight = 22;  // the column names above the cells
constexpr int kRowLabelWidth = 120;
constexpr COLORREF kSheet = RGB(255, 255, 255);
constexpr COLORREF kMissing = RGB(200, 200, 200);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr int kLabelPoints = 8;

// Pixels are packed three bytes each, red first, rows from the top without padding. A width of 0
// marks a shot that could not be read.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// An absent file and a damaged one both give an empty Shot. The size is set only after the pixels
// have been read.
Shot ReadShot(const fs::path& file) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return shot;
    // Must come before PNG_IMAGE_SIZE, which works from the format; libpng converts whatever the
    // file holds to 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return Shot{};
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    return shot;
}

// Empty names are dropped: "a,,b," gives a and b. After a final comma start equals the list's
// size, so the loop runs once more, adds nothing and ends. An empty list gives no names, which
// main refuses.
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Turns each byte into one UTF-16 unit, which holds for ASCII names.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void Fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// DT_NOPREFIX keeps an '&' in a name as a plain character, and DT_WORDBREAK wraps a long row name
// inside its narrow column.
void Label(HDC dc, const std::string& text, RECT r, UINT align) {
    std::u16string wide = Wide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, align | DT_NOPREFIX | DT_WORDBREAK);
}

// Swaps red and blue, as the bitmap stores blue first, and skips its fourth byte: shot pixel 2 is
// read from bytes 6 to 8 and written to bytes 8 to 10. The loops clip at the right and bottom
// edges only, so left and top must not be negative. An empty shot copies nothing.
void Place(const platform::gdi::PixelView& sheet, const Shot& shot, int left, int top) {
    for (int y = 0; y < shot.height && top + y < sheet.height; ++y) {
        uint8_t* out = sheet.bits + (top + y) * sheet.stride + left * 4;
        const uint8_t* in = shot.rgb.data() + static_cast<size_t>(y) * shot.width * 3;
        for (int x = 0; x < shot.width && left + x < sheet.width; ++x) {
            out[x * 4] = in[x * 3 + 2];
            out[x * 4 + 1] = in[x * 3 + 1];
            out[x * 4 + 2] = in[x * 3];
        }
    }
}

// The reverse of Place: drops the fourth byte and puts red first again, into rows without padding,
// which the row stride of 0 passed to libpng stands for.
bool WriteSheet(const char* file, const platform::gdi::PixelView& sheet) {
    std::vector<uint8_t> rgb(static_cast<size_t>(sheet.width) * sheet.height * 3);
    for (int y = 0; y < sheet.height; ++y) {
        const uint8_t* in = sheet.bits + y * sheet.stride;
        for (int x = 0; x < sheet.width; ++x) {
            uint8_t* out = &rgb[(static_cast<size_t>(y) * sheet.width + x) * 3];
            out[0] = in[x * 4 + 2];
            out[1] = in[x * 4 + 1];
            out[2] = in[x * 4];
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(sheet.width);
    image.height = static_cast<png_uint_32>(sheet.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file, 0, rgb.data(), 0, nullptr) != 0;
}

int Assemble(const char* out, const fs::path& dir, const std::vector<std::string>& columns,
             const std::vector<std::string>& rows) {
    // Every cell of a column is as wide as that column's widest shot, every
    // cell of a row as high as that row's highest.
    std::vector<std::vector<Shot>> shots(rows.size(), std::vector<Shot>(columns.size()));
    std::vector<int> widths(columns.size(), 0), heights(rows.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            shots[r][c] = ReadShot(dir / (columns[c] + "-" + rows[r] + ".png"));
            widths[c] = std::max(widths[c], shots[r][c].width);
            heights[r] = std::max(heights[r], shots[r][c].height);
        }
    // Each cell brings its own gap after it. Two columns of 240 pixels give 128 + 248 + 248 = 624.
    // A column without a single shot has width 0 and adds just its gap.
    int width = kRowLabelWidth + kGap;
    for (int w : widths) width += w + kGap;
    int height = kLabelHeight + kGap;
    for (int h : heights) height += h + kGap;

    // Compatible with no context: 32 bits a pixel, rows top first.
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    platform::gdi::PixelView sheet;
    // Place and WriteSheet step four bytes a pixel, so any other depth is refused here.
    if (!bitmap || !dc || !platform::gdi::ViewPixels(bitmap, &sheet) || sheet.bitsPerPixel != 32) {
        std::fprintf(stderr, "contact_sheet: no room for a %d x %d sheet\n", width, height);
        return 1;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading. At 96 dots an
    // inch, 8 points give 96 * 8 / 72, cut to 10, so -10.
    lf.lfHeight = -(GetDeviceCaps(dc, LOGPIXELSY) * kLabelPoints / 72);
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = FF_SWISS;
    lstrcpynW(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    Fill(dc, RECT{0, 0, width, height}, kSheet);

    int x = kRowLabelWidth + kGap;
    for (size_t c = 0; c < columns.size(); ++c) {
        Label(dc, columns[c], RECT{x, 0, x + widths[c], kLabelHeight}, DT_CENTER);
        x += widths[c] + kGap;
    }
    int y = kLabelHeight + kGap;
    for (size_t r = 0; r < rows.size(); ++r) {
        Label(dc, rows[r], RECT{kGap, y, kRowLabelWidth, y + heights[r]}, DT_LEFT);
        x = kRowLabelWidth + kGap;
        for (size_t c = 0; c < columns.size(); ++c) {
            // Only a missing shot is greyed. One smaller than its cell leaves the white sheet
            // showing around it.
            if (shots[r][c].width == 0) Fill(dc, RECT{x, y, x + widths[c], y + heights[r]}, kMissing);
            x += widths[c] + kGap;
        }
        y += heights[r] + kGap;
    }
    // GDI objects must be out of the context before they are deleted, so the old ones go back
    // first. The bitmap itself stays: sheet still points into its pixels.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);

    // The shots go in last, byte for byte, so the sheet shows the very pixels
    // the program put on its screen.
    y = kLabelHeight + kGap;
    for (size_t r = 0; r < rows.size(); ++r) {
        x = kRowLabelWidth + kGap;
        for (size_t c = 0; c < columns.size(); ++c) {
            Place(sheet, shots[r][c], x, y);
            x += widths[c] + kGap;
        }
        y += heights[r] + kGap;
    }
    // Has to precede DeleteObject, which frees the memory that sheet reads.
    bool written = WriteSheet(out, sheet);
    DeleteObject(bitmap);
    if (!written) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png DIR COLUMNS ROWS\n");
        return 2;
    }
    std::vector<std::string> columns = Names(argv[3]), rows = Names(argv[4]);
    if (columns.empty() || rows.empty()) {
        std::fprintf(stderr, "contact_sheet: no columns or no rows\n");
        return 2;
    }
    // The labels are drawn with the platform's text, which needs a device;
    // nothing of its home is kept.
    std::string home = (fs::temp_directory_path() / "tintora-sheet-XXXXXX").string();
    // mkdtemp replaces the X's in place, so home holds the real folder name from here on.
    if (!mkdtemp(home.data())) return 1;
    int status;
    {
        platform::DeviceOptions options;
        options.profile = *platform::FindProfile("smartphone");
        options.home = home;
        // Lives in an inner block so that the device is gone before its home folder is removed.
        platform::Device device(std::move(options));
        status = Assemble(argv[1], argv[2], columns, rows);
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
