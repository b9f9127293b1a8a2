// The popup menus a soft key opens, drawn by the platform over the bottom
// of the work area. Items are numbered 1 to 9 (separators take no number)
// and picked by number, or by Up/Down and Enter; Right opens a submenu, Left
// or Back closes one level.
#include <algorithm>

#include "platform/internal/screen_layout.h"
#include "platform/internal/surface.h"
#include "platform/internal/windowing.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

constexpr COLORREF kMenuBack = RGB(255, 255, 255);
constexpr COLORREF kMenuText = RGB(0, 0, 0);
constexpr COLORREF kMenuGray = RGB(150, 150, 150);
constexpr COLORREF kMenuFrame = RGB(60, 60, 60);
constexpr COLORREF kHighlight = RGB(49, 106, 197);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);

int Scaled(int px96) {
    int dpi = Device::Exists() ? Device::Get().profile().dpi : 96;
    return (px96 * dpi + 48) / 96;
}

int ItemHeight() { return Scaled(18); }
int SeparatorHeight() { return std::max(3, Scaled(6)); }

const MenuData* Data(HMENU menu) {
    auto& menus = S().menus;
    auto it = menus.find(menu);
    return it == menus.end() ? nullptr : &it->second;
}

bool Separator(const MenuEntry& e) { return (e.flags & MF_SEPARATOR) != 0; }

// The number an item is picked with, 0 for none.
int NumberOf(const MenuData& m, size_t index) {
    if (Separator(m.items[index])) return 0;
    int n = 0;
    for (size_t i = 0; i <= index; ++i)
        if (!Separator(m.items[i])) ++n;
    return n <= 9 ? n : 0;
}

std::u16string Label(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            out += text[++i];
        } else if (text[i] != u'&') {
            out += text[i];
        }
    }
    return out;
}

int TextWidth(const std::u16string& text) {
    State& st = S();
    if (!st.screen) st.screen = NewScreenBitmap(screen::Width(), screen::Height());
    HDC dc = gdi::CreateSurfaceDC(st.screen, POINT{0, 0}, RECT{0, 0, 0, 0});
    if (!dc) return static_cast<int>(text.size()) * 8;
    SelectObject(dc, MenuFont());
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    DeleteDC(dc);
    return size.cx;
}

// Lays a level out: as wide as its widest item, its bottom at `bottom`, its
// left edge at `left` (or its right edge at the screen's for the right key).
OpenLevel Layout(HMENU menu, int left, int bottom, bool alignRight) {
    OpenLevel level;
    level.menu = menu;
    level.itemHeight = ItemHeight();
    const MenuData* m = Data(menu);
    if (!m) return level;
    int height = 2, widest = 0;
    for (const MenuEntry& e : m->items) {
        height += Separator(e) ? SeparatorHeight() : level.itemHeight;
        if (!Separator(e)) widest = std::max(widest, TextWidth(Label(e.text)));
    }
    const RECT work = screen::WorkArea();
    const int screenW = screen::Width();
    int width = 2 + level.itemHeight * 2 + widest + level.itemHeight;  // number, mark, text, arrow
    width = std::clamp(width, screenW / 2, screenW);
    height = std::min<int>(height, work.bottom - work.top);
    int top = std::max<int>(work.top, bottom - height);
    int x = alignRight ? screenW - width : std::clamp(left, 0, screenW - width);
    level.rect = RECT{x, top, x + width, top + height};
    level.selected = 0;
    while (static_cast<size_t>(level.selected) < m->items.size() && Separator(m->items[level.selected]))
        ++level.selected;
    return level;
}

RECT ItemRect(const OpenLevel& level, size_t index) {
    const MenuData* m = Data(level.menu);
    int y = level.rect.top + 1;
    for (size_t i = 0; m && i < index; ++i) y += Separator(m->items[i]) ? SeparatorHeight() : level.itemHeight;
    int h = (m && index < m->items.size() && Separator(m->items[index])) ? SeparatorHeight() : level.itemHeight;
    return RECT{level.rect.left + 1, y, level.rect.right - 1, y + h};
}

void OpenSubmenu(HMENU popup, const RECT& itemRect) {
    State& st = S();
    if (!Data(popup) || Data(popup)->items.empty()) return;
    Send(st.tracking->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    if (!st.tracking) return;
    int indent = ItemHeight();
    st.tracking->levels.push_back(Layout(popup, itemRect.left + indent, itemRect.bottom, false));
    MarkDirty();
}

void Pick(size_t index) {
    State& st = S();
    OpenLevel& level = st.tracking->levels.back();
    const MenuData* m = Data(level.menu);
    if (!m || index >= m->items.size()) return;
    const MenuEntry e = m->items[index];
    if (Separator(e)) return;
    level.selected = static_cast<int>(index);
    MarkDirty();
    if (e.flags & (MF_GRAYED | MF_DISABLED)) return;
    if (e.popup) {
        OpenSubmenu(e.popup, ItemRect(level, index));
        return;
    }
    HWND owner = st.tracking->owner;
    CloseMenus();
    Post(owner, WM_COMMAND, MAKEWPARAM(e.id, 0), 0);
}

void Move(int direction) {
    OpenLevel& level = S().tracking->levels.back();
    const MenuData* m = Data(level.menu);
    if (!m || m->items.empty()) return;
    const int n = static_cast<int>(m->items.size());
    int i = level.selected;
    for (int step = 0; step < n; ++step) {
        i = (i + direction + n) % n;
        if (!Separator(m->items[static_cast<size_t>(i)])) break;
    }
    level.selected = i;
    MarkDirty();
}

void PopLevel() {
    State& st = S();
    st.tracking->levels.pop_back();
    if (st.tracking->levels.empty()) st.tracking.reset();
    MarkDirty();
}

void DrawCheck(HDC dc, const RECT& box, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, std::max(2, Scaled(2)), color);
    HGDIOBJ old = SelectObject(dc, pen);
    const int w = box.right - box.left, h = box.bottom - box.top;
    MoveToEx(dc, box.left + w / 5, box.top + h / 2, nullptr);
    LineTo(dc, box.left + w * 2 / 5, box.top + h * 7 / 10);
    LineTo(dc, box.left + w * 4 / 5, box.top + h * 3 / 10);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawBullet(HDC dc, const RECT& box, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2, r = std::max(2, Scaled(3));
    Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void DrawArrow(HDC dc, const RECT& box, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int cy = (box.top + box.bottom) / 2, s = std::max(3, Scaled(4));
    const int x = (box.left + box.right) / 2 - s / 2;
    POINT pts[3] = {{x, cy - s}, {x + s, cy}, {x, cy + s}};
    Polygon(dc, pts, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void DrawLevel(HDC dc, const OpenLevel& level) {
    const MenuData* m = Data(level.menu);
    if (!m) return;
    HBRUSH frame = CreateSolidBrush(kMenuFrame);
    HBRUSH back = CreateSolidBrush(kMenuBack);
    HBRUSH high = CreateSolidBrush(kHighlight);
    FillRect(dc, &level.rect, back);
    FrameRect(dc, &level.rect, frame);
    SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    const int ih = level.itemHeight;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        RECT r = ItemRect(level, i);
        if (r.top >= level.rect.bottom - 1) break;
        if (Separator(e)) {
            RECT line{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, (r.top + r.bottom) / 2 + 1};
            FillRect(dc, &line, frame);
            continue;
        }
        const bool selected = static_cast<int>(i) == level.selected;
        if (selected) FillRect(dc, &r, high);
        const bool gray = (e.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        const COLORREF color = gray ? kMenuGray : (selected ? kHighlightText : kMenuText);
        SetTextColor(dc, color);
        if (int n = NumberOf(*m, i)) {
            char16_t digit[2] = {static_cast<char16_t>(u'0' + n), 0};
            RECT nr{r.left, r.top, r.left + ih, r.bottom};
            DrawTextW(dc, digit, 1, &nr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        RECT mark{r.left + ih, r.top, r.left + 2 * ih, r.bottom};
        if (e.flags & MF_CHECKED) {
            if (e.radio)
                DrawBullet(dc, mark, color);
            else
                DrawCheck(dc, mark, color);
        }
        RECT tr{r.left + 2 * ih, r.top, r.right - ih, r.bottom};
        std::u16string label = Label(e.text);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (e.popup) DrawArrow(dc, RECT{r.right - ih, r.top, r.right, r.bottom}, color);
    }
    DeleteObject(frame);
    DeleteObject(back);
    DeleteObject(high);
}

}  // namespace

namespace platform::user {

void OpenPopup(HWND owner, HWND bar, HMENU menu, bool leftKey) {
    State& st = S();
    if (st.tracking) CloseMenus();
    const MenuData* m = Data(menu);
    if (!m || m->items.empty() || !Find(owner)) return;
    Send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    if (!Data(menu) || Data(menu)->items.empty()) return;
    MenuTracking t;
    t.owner = owner;
    t.bar = bar;
    t.leftKey = leftKey;
    t.levels.push_back(Layout(menu, 0, screen::WorkArea().bottom, !leftKey));
    st.tracking = std::move(t);
    MarkDirty();
}

void CloseMenus() {
    State& st = S();
    if (!st.tracking) return;
    st.tracking.reset();
    MarkDirty();
}

bool MenuKeyDown(int key) {
    State& st = S();
    if (!st.tracking) return false;
    const OpenLevel& level = st.tracking->levels.back();
    const MenuData* m = Data(level.menu);
    if (!m) {
        CloseMenus();
        return true;
    }
    if (key >= '1' && key <= '9') {
        for (size_t i = 0; i < m->items.size(); ++i) {
            if (NumberOf(*m, i) == key - '0') {
                Pick(i);
                break;
            }
        }
        return true;
    }
    switch (key) {
        case VK_UP: Move(-1); break;
        case VK_DOWN: Move(1); break;
        case VK_RETURN: Pick(static_cast<size_t>(level.selected)); break;
        case VK_RIGHT: {
            size_t i = static_cast<size_t>(level.selected);
            if (i < m->items.size() && m->items[i].popup && !(m->items[i].flags & (MF_GRAYED | MF_DISABLED))) Pick(i);
            break;
        }
        case VK_LEFT:
        case VK_ESCAPE: PopLevel(); break;
        case VK_F1:
        case VK_F2: CloseMenus(); break;
        default: break;
    }
    return true;
}

void MenuTap(int x, int y) {
    State& st = S();
    if (!st.tracking) return;
    auto& levels = st.tracking->levels;
    for (size_t k = levels.size(); k-- > 0;) {
        const RECT& r = levels[k].rect;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        levels.resize(k + 1);
        MarkDirty();
        const MenuData* m = Data(levels[k].menu);
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            RECT ir = ItemRect(levels[k], i);
            if (y >= ir.top && y < ir.bottom) {
                Pick(i);
                return;
            }
        }
        return;
    }
    CloseMenus();
}

std::vector<int> MenuItemKeys(std::u16string_view text) {
    State& st = S();
    if (!st.tracking) return {};
    const OpenLevel& level = st.tracking->levels.back();
    const MenuData* m = Data(level.menu);
    if (!m) return {};
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (Separator(m->items[i]) || Label(m->items[i].text) != text) continue;
        if (const int number = NumberOf(*m, i)) return {'0' + number};
        // Past the ninth item: Down from the highlighted one, as Move steps
        // over separators, then Enter.
        std::vector<int> keys;
        const size_t n = m->items.size();
        for (size_t at = static_cast<size_t>(level.selected); at != i;) {
            at = (at + 1) % n;
            if (!Separator(m->items[at])) keys.push_back(VK_DOWN);
        }
        keys.push_back(VK_RETURN);
        return keys;
    }
    return {};
}

void DrawMenus(HDC screenDC) {
    State& st = S();
    if (!st.tracking) return;
    for (const OpenLevel& level : st.tracking->levels) DrawLevel(screenDC, level);
}

}  // namespace platform::user
