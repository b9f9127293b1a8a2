/*
 * Lays out an on-screen phone keypad, paints it, and turns window points into screen pixels and
 * buttons. The constructor fixes all the buttons in unzoomed pixels, and their index is what
 * HitTest returns and what SetPressed and SetHover take. The setters report whether anything
 * changed, and Draw shows the state they left. FitFace places screen and keypad in a window, and
 * Locate undoes that placement for a point, so both must be given the same profile and keypad.
 * HoldRepeat times the repeats of a held key.
 */
#include "backend/keypad/keypad.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "backend/keypad/keymap.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform::keypad {

namespace {

// Device pixels, at zoom 1.
constexpr int kMargin = 6;
constexpr int kGap = 4;
constexpr int kSoftKeyHeight = 22;
constexpr int kRowHeight = 20;
// On a phone of 3 device pixels per CSS pixel, whose 240-pixel screen takes
// 4 device pixels a phone pixel, 40 CSS pixels: a finger's width. A wider
// screen is drawn at a smaller zoom on the same phone, so its rows are that
// much taller: an eighth of the screen's width.
constexpr int kTouchRowHeight = 30;
// A 240-pixel screen gives 240 / 8 = 30, the minimum; a 480-pixel one gives rows of 60.
constexpr int kTouchRowsPerWidth = 8;
constexpr int kCorner = 8;
constexpr int kLabelPixels = 11;
constexpr int kHoverPixels = 9;

// Colours are written 0xRRGGBB, the order of the pixel buffer; Ref turns them round for GDI.
constexpr uint32_t kButtonColour = 0x474D57;
constexpr uint32_t kSoftKeyColour = 0x3A5A7E;
constexpr uint32_t kPressedColour = 0x8A96A8;
constexpr uint32_t kHoverEdgeColour = 0xA9C6EE;
constexpr uint32_t kLabelColour = 0xF2F2F2;
constexpr uint32_t kHoverLabelColour = 0xFFE08A;

// COLORREF keeps red in its low byte, so 0x3A5A7E becomes 0x7E5A3A.
COLORREF Ref(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A GDI object deleted with its owner.
struct Object {
    HGDIOBJ handle;
    explicit Object(HGDIOBJ h) : handle(h) {}
    ~Object() {
        if (handle) DeleteObject(handle);
    }
    // A copy would delete the same handle a second time.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
};

struct MemoryDc {
    HDC dc = CreateCompatibleDC(nullptr);
    ~MemoryDc() {
        if (dc) DeleteDC(dc);
    }
    MemoryDc() = default;
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
};

HFONT MakeFont(int pixels, bool bold) {
    LOGFONTW font{};
    // A negative height asks for that character height; a positive one would count the font's
    // internal leading as well.
    font.lfHeight = -pixels;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfPitchAndFamily = FF_SWISS;
    // The size includes the terminating zero, which the face name needs.
    std::memcpy(font.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    return CreateFontIndirectW(&font);
}

}  // namespace

// The qwerty profile's letters that do something in the program: those its
// toolbox labels name, in their keyboard rows.
constexpr std::string_view kQwertyRows[] = {"QWERTYUIOP", "A"};

// Places the rows from the top down, with y as the top of the next free row. At width 240 on the
// desktop layout, inner is 228, each soft key is 112 wide, and the pad's columns are 73 wide at x
// 6, 83 and 160.
Keypad::Keypad(const DeviceProfile& profile, Layout layout) : touch_(layout == Layout::kTouch) {
    const bool pocketPc = profile.platformType == u"PocketPC";
    const bool touch = touch_;
    const int rowHeight =
        touch ? std::max(kTouchRowHeight, profile.screenWidth / kTouchRowsPerWidth) : kRowHeight;
    width_ = profile.screenWidth;
    const int inner = width_ - 2 * kMargin;
    auto add = [&](int key, int x, int y, int w, int h) { buttons_.push_back({key, x, y, w, h}); };

    int y = kMargin;
    if (!touch) {
        const int half = (inner - kGap) / 2;
        add(VK_F1, kMargin, y, half, kSoftKeyHeight);
        add(VK_F2, width_ - kMargin - half, y, half, kSoftKeyHeight);
        y += kSoftKeyHeight + kGap;
    }

    // Three columns: the navigation pad's cross, then the number grid.
    const int column = (inner - 2 * kGap) / 3;
    // Dividing by three can leave up to two pixels over; half of them go to the left, so the grid
    // stays centred.
    const int left = kMargin + (inner - 3 * column - 2 * kGap) / 2;
    auto cell = [&](int key, int col, int row) {
        add(key, left + col * (column + kGap), y + row * (rowHeight + kGap), column, rowHeight);
    };
    // The touch layout has no soft key row of its own: the soft keys take the corners beside Up.
    if (touch) {
        cell(VK_F1, 0, 0);
        cell(VK_F2, 2, 0);
    }
    cell(VK_UP, 1, 0);
    cell(VK_LEFT, 0, 1);
    cell(VK_RETURN, 1, 1);
    cell(VK_RIGHT, 2, 1);
    cell(VK_DOWN, 1, 2);
    if (!pocketPc) cell(VK_ESCAPE, 2, 2);
    // The program's Undo and Redo take cells of the navigation pad that the
    // phone leaves empty, so the keypad keeps its size: the corners beside
    // Up, or on the touch keypad, whose soft keys are there, the cell left
    // of Down, shared.
    const int shared = (column - kGap) / 2;
    // There is room for two commands with a button. The first goes left and each later one right,
    // so a third would lie on top of the second.
    bool first = true;
    for (const CommandKey& command : CommandKeys()) {
        if (command.button.empty()) continue;
        const int col = first ? 0 : 2;
        if (touch) {
            // The pointer leads into the storage behind CommandKeys, which therefore has to
            // outlive the keypad. With columns of 73 each half is 34 wide: one starts at the
            // cell's left edge, the other ends at its right edge.
            buttons_.push_back({command.deviceKey, first ? left : left + column - shared, y + 2 * (rowHeight + kGap),
                                shared, rowHeight, &command});
        } else {
            buttons_.push_back({command.deviceKey, left + col * (column + kGap), y, column, rowHeight, &command});
        }
        first = false;
    }
    // Three rows and the two gaps between them; the wider gap before the next block is added by
    // that block.
    y += 3 * rowHeight + 2 * kGap;
    if (HasNumberKeys(profile)) {
        y += 2 * kGap;
        const int grid[4][3] = {{'1', '2', '3'}, {'4', '5', '6'}, {'7', '8', '9'}, {VK_F8, '0', VK_F9}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) cell(grid[row][col], col, row);
        y += 4 * rowHeight + 3 * kGap;
    } else if (profile.hasKeyboard) {
        // Keys as wide as the top row allows; each row starts half a key
        // further right, as a keyboard's rows do.
        y += 2 * kGap;
        const int columns = int(kQwertyRows[0].size());
        // The first row has the most keys and sets the width for all. At width 240 that is (228 -
        // 9 * 4) / 10 = 19, which leaves 2 pixels over and starts the row at 7.
        const int key = (inner - (columns - 1) * kGap) / columns;
        const int first = kMargin + (inner - columns * key - (columns - 1) * kGap) / 2;
        for (size_t row = 0; row < std::size(kQwertyRows); ++row) {
            const int x = first + int(row) * (key + kGap) / 2;
            for (size_t i = 0; i < kQwertyRows[row].size(); ++i)
                add(kQwertyRows[row][i], x + int(i) * (key + kGap), y, key, rowHeight);
            y += rowHeight + kGap;
        }
        // Takes back the gap after the last row, so that only the margin follows.
        y -= kGap;
    }
    height_ = y + kMargin;
}

// A command button names its own shortcut, since its bare deviceKey would name just the letter.
std::string DesktopKeysFor(const Button& button) {
    return button.command ? std::string(button.command->label) : DesktopKeysFor(button.deviceKey);
}

// Makes the event what the shortcut on a keyboard would send: Ctrl held, Shift as the command
// asks, and no character typed. Other buttons leave the event as it is.
void AddButtonModifiers(const Button& button, InputEvent& event) {
    if (!button.command) return;
    event.ctrl = true;
    event.shift = button.command->shift;
    event.ch = 0;
}

// Right and bottom edges are outside a button, and the gaps and margins belong to none, which
// gives -1.
int Keypad::HitTest(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return int(i);
    }
    return -1;
}

// Takes an index from HitTest; -1 matches no button in Draw and so clears the mark.
bool Keypad::SetPressed(int button) {
    if (button == pressed_) return false;
    pressed_ = button;
    return true;
}

bool Keypad::SetHover(int button) {
    if (button == hover_) return false;
    hover_ = button;
    return true;
}

bool Keypad::SetSoftKeyLabels(std::u16string left, std::u16string right) {
    if (left == softKeys_[0] && right == softKeys_[1]) return false;
    softKeys_[0] = std::move(left);
    softKeys_[1] = std::move(right);
    return true;
}

std::u16string Keypad::Label(const Button& button) const {
    // The touch keypad's halves of a cell are too narrow for the words.
    if (button.command) return Utf8ToWide(touch_ ? button.command->symbol : button.command->button);
    switch (button.deviceKey) {
        case VK_F1: return softKeys_[0];
        case VK_F2: return softKeys_[1];
        case VK_UP: return u"\u25B2";
        case VK_DOWN: return u"\u25BC";
        case VK_LEFT: return u"\u25C0";
        case VK_RIGHT: return u"\u25B6";
        case VK_RETURN: return u"OK";
        case VK_ESCAPE: return u"Back";
        case VK_F8: return u"*";
        case VK_F9: return u"#";
        // Digit and letter codes are their own characters.
        default: return std::u16string(1, char16_t(button.deviceKey));
    }
}

// Paints into a bitmap of its own and copies the result out at the end. If the zoom is below 1,
// the buffer is too small or the bitmap cannot be made, pixels stays untouched.
void Keypad::Draw(std::span<uint32_t> pixels, int zoom) const {
    const int w = width_ * zoom, h = height_ * zoom;
    if (zoom < 1 || pixels.size() < size_t(w) * size_t(h)) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down, as the buffer
    info.bmiHeader.biPlanes = 1;
    // Rows of 32-bit pixels need no padding, so the final copy can run straight through w * h
    // values.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    MemoryDc memory;
    // Declared after the device context, so it is deleted before it.
    Object bitmap(CreateDIBSection(memory.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory.dc || !bitmap.handle || !bits) return;
    HGDIOBJ oldBitmap = SelectObject(memory.dc, bitmap.handle);

    Object body(CreateSolidBrush(Ref(kBodyColour)));
    RECT all{0, 0, w, h};
    FillRect(memory.dc, &all, static_cast<HBRUSH>(body.handle));
    Object label(MakeFont(kLabelPixels * zoom, true));
    Object hoverFont(MakeFont(kHoverPixels * zoom, false));
    Object edge(CreatePen(PS_SOLID, zoom, Ref(kHoverEdgeColour)));
    SetBkMode(memory.dc, TRANSPARENT);
    // The old pen and font are kept to be put back at the end, because a GDI object must not be
    // deleted while it is selected.
    HGDIOBJ oldPen = SelectObject(memory.dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldFont = SelectObject(memory.dc, label.handle);

    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        const bool soft = b.deviceKey == VK_F1 || b.deviceKey == VK_F2;
        const bool hovered = int(i) == hover_;
        // Pressed wins over the soft key colour, and hovering does not alter the fill: it changes
        // the edge, the text and the font.
        uint32_t fill = int(i) == pressed_ ? kPressedColour : soft ? kSoftKeyColour : kButtonColour;
        Object brush(CreateSolidBrush(Ref(fill)));
        SelectObject(memory.dc, brush.handle);
        SelectObject(memory.dc, hovered ? edge.handle : GetStockObject(NULL_PEN));
        RECT r{b.x * zoom, b.y * zoom, (b.x + b.width) * zoom, (b.y + b.height) * zoom};
        RoundRect(memory.dc, r.left, r.top, r.right, r.bottom, kCorner * zoom, kCorner * zoom);
        // A hovered button names the desktop key that does the same.
        std::u16string text = hovered ? Utf8ToWide(DesktopKeysFor(b)) : Label(b);
        SelectObject(memory.dc, hovered ? hoverFont.handle : label.handle);
        SetTextColor(memory.dc, Ref(hovered ? kHoverLabelColour : kLabelColour));
        DrawTextW(memory.dc, text.c_str(), int(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Frees this round's brush from the context before its destructor deletes it.
        SelectObject(memory.dc, GetStockObject(NULL_BRUSH));
    }
    SelectObject(memory.dc, oldFont);
    SelectObject(memory.dc, oldPen);
    const uint32_t* from = static_cast<const uint32_t*>(bits);
    // Clears the top byte, which GDI does not keep meaningful, and leaves plain 0xRRGGBB.
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) pixels[i] = from[i] & 0xFFFFFFu;
    SelectObject(memory.dc, oldBitmap);
}

// The screen stands above the keypad, so widths take the larger and heights add up. A null keypad
// leaves the screen alone.
std::pair<int, int> FaceSize(const DeviceProfile& profile, const Keypad* keypad, int zoom) {
    const int width = std::max(profile.screenWidth, keypad ? keypad->width() : 0);
    const int height = profile.screenHeight + (keypad ? keypad->height() : 0);
    return {width * zoom, height * zoom};
}

// Picks the largest whole zoom that fits and centres the face. A face of 240 by 526 in a window of
// 500 by 1100 gets zoom 2, left 10 and top 24, and its 320-pixel screen puts the keypad at 24 +
// 640 = 664.
Face FitFace(const DeviceProfile& profile, const Keypad* keypad, int windowWidth, int windowHeight) {
    auto [width, height] = FaceSize(profile, keypad, 1);
    Face face;
    // In a window smaller than the face the zoom stays 1 and the offsets 0, so the right and
    // bottom are cut off. Locate divides by this zoom, so it must not be 0.
    face.zoom = std::max(1, std::min(windowWidth / width, windowHeight / height));
    const int left = std::max(0, (windowWidth - width * face.zoom) / 2);
    const int top = std::max(0, (windowHeight - height * face.zoom) / 2);
    face.screenX = left + (width - profile.screenWidth) * face.zoom / 2;
    face.screenY = top;
    face.keypadX = left + (width - (keypad ? keypad->width() : 0)) * face.zoom / 2;
    face.keypadY = top + profile.screenHeight * face.zoom;
    return face;
}

FacePoint Locate(const Face& face, const DeviceProfile& profile, const Keypad* keypad, int x, int y) {
    FacePoint point;
    const int zoom = face.zoom;
    const int dx = x - face.screenX, dy = y - face.screenY;
    // Tested before dividing, because division rounds towards zero: at zoom 2 a dx of -1 would
    // become 0 and pass for the first column.
    point.onScreen = dx >= 0 && dy >= 0 && dx < profile.screenWidth * zoom && dy < profile.screenHeight * zoom;
    // A point off the screen gets the nearest edge pixel, so the coordinates are usable even when
    // onScreen is false.
    point.screenX = std::clamp(dx / zoom, 0, profile.screenWidth - 1);
    point.screenY = std::clamp(dy / zoom, 0, profile.screenHeight - 1);
    if (keypad && x >= face.keypadX && y >= face.keypadY)
        point.button = keypad->HitTest((x - face.keypadX) / zoom, (y - face.keypadY) / zoom);
    return point;
}

// Digits are the exception; all other codes repeat while held, star and pound among them.
bool Repeats(int deviceKey) { return deviceKey < '0' || deviceKey > '9'; }

// Answers true once for each repeat that falls due, and moves the next one on. The step is taken
// from the planned time, not from now, so small delays do not add up.
bool HoldRepeat::Due(Clock::time_point now) {
    if (!next_ || now < *next_) return false;
    *next_ += kHoldRepeatInterval;
    // After a long delay the missed repeats are dropped instead of coming in a burst. With an
    // interval of 100 ms, a repeat due at 1000 and asked for at 1250 moves to 1100, which is past,
    // and so to 1350.
    if (*next_ < now) *next_ = now + kHoldRepeatInterval;
    return true;
}

std::optional<long long> HoldRepeat::WaitMs(Clock::time_point now) const {
    if (!next_) return std::nullopt;
    // Rounded up, so that a wait of 0.4 ms becomes 1 and the sleeper does not wake before the
    // repeat is due. An overdue repeat gives 0, not a negative wait.
    return std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(*next_ - now).count(), 0);
}

}  // namespace platform::keypad
