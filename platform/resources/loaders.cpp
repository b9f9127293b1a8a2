// Strings, icons, cursors, bitmaps and raw resources, found in a module's
// tables.
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "core/per_device.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/wstring.h"

namespace {

// Owns the icons and cursors it holds, keyed by owning module and id. Repeated loads share one
// handle, which stays good until the cache is destroyed.
struct IconCache {
    std::map<std::pair<const void*, UINT>, HICON> icons;
    ~IconCache() {
        for (auto& [key, icon] : icons) DestroyIcon(icon);
    }
};

platform::PerDevice<IconCache> g_icons;

// Pixel art to a 32-bit icon whose alpha carries the transparency.
HICON MakeIcon(const platform::res::Icon& art, bool isIcon) {
    int height = static_cast<int>(art.rows.size());
    int width = 0;
    // The widest row sets the width; shorter rows are filled up with transparent pixels on the
    // right.
    for (const char* row : art.rows) width = std::max(width, static_cast<int>(std::strlen(row)));
    if (width == 0 || height == 0) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Negative for top-down rows, so the first string of the art is the top line of the picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color || !bits) return nullptr;
    auto* pixels = static_cast<uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        const char* row = art.rows[static_cast<size_t>(y)];
        size_t length = std::strlen(row);
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel leave no row padding to account for. In art 11 wide, x = 3 and y
            // = 2 is pixel 25, at byte 100.
            uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            // Every pixel starts transparent and stays so when its character is not in the
            // palette, as with the spaces in the art below.
            p[0] = p[1] = p[2] = p[3] = 0;
            if (static_cast<size_t>(x) >= length) continue;
            for (const platform::res::PaletteEntry& entry : art.palette) {
                if (entry.key != row[x]) continue;
                // The bytes of a 32-bit DIB pixel run blue, green, red, alpha; full alpha makes
                // the pixel opaque.
                p[0] = GetBValue(entry.color);
                p[1] = GetGValue(entry.color);
                p[2] = GetRValue(entry.color);
                p[3] = 0xFF;
                break;
            }
        }
    }
    ICONINFO iconInfo = {};
    iconInfo.fIcon = isIcon ? TRUE : FALSE;
    // The hot spot matters for a cursor only; the system ignores it for an icon.
    iconInfo.xHotspot = static_cast<DWORD>(art.hotX);
    iconInfo.yHotspot = static_cast<DWORD>(art.hotY);
    iconInfo.hbmColor = color;
    HICON icon = CreateIconIndirect(&iconInfo);
    // CreateIconIndirect copies the bitmap, so this one can go whether or not the icon was made.
    DeleteObject(color);
    return icon;
}

// A module's icon and a cursor made from the same picture are different
// objects, so the cursor's cache key carries this bit beside its id.
constexpr UINT kCursorKeyBit = 0x80000000u;

// Gives the stored handle or makes and stores one. A failure is not remembered, so the next
// request tries again. `id` must already carry kCursorKeyBit for a module's cursor, or it would
// find the icon of the same id.
HICON CachedIcon(const void* owner, UINT id, const platform::res::Icon& art, bool isIcon) {
    IconCache* cache = g_icons.Get();
    if (!cache) return nullptr;
    auto key = std::make_pair(owner, id);
    auto it = cache->icons.find(key);
    if (it != cache->icons.end()) return it->second;
    HICON icon = MakeIcon(art, isIcon);
    if (icon) cache->icons.emplace(key, icon);
    return icon;
}

// The system's own cursors, drawn a row a line.
// clang-format off
constexpr std::array<const char*, 16> kHourglassRows = {
    "KKKKKKKKKKKKKKK",
    "KWWWWWWWWWWWWWK",
    " KKKKKKKKKKKKK ",
    " KWWWWWWWWWWWK ",
    "  KWWSSSSSWWK  ",
    "   KWWSSSWWK   ",
    "    KWWSWWK    ",
    "     KWSWK     ",
    "     KWSWK     ",
    "    KWWSWWK    ",
    "   KWWWSWWWK   ",
    "  KWWSSSSSWWK  ",
    " KWSSSSSSSSSWK ",
    " KKKKKKKKKKKKK ",
    "KWWWWWWWWWWWWWK",
    "KKKKKKKKKKKKKKK",
};
constexpr std::array<platform::res::PaletteEntry, 3> kHourglassPalette = {{
    {'K', RGB(0, 0, 0)},
    {'W', RGB(255, 255, 255)},
    {'S', RGB(200, 160, 40)},
}};
// Sixteen rows of eleven characters, each a key into kArrowPalette. Keep the rows equally long
// when editing, as the longest one decides the width.
constexpr std::array<const char*, 16> kArrowRows = {
    "K          ",
    "KK         ",
    "KWK        ",
    "KWWK       ",
    "KWWWK      ",
    "KWWWWK     ",
    "KWWWWWK    ",
    "KWWWWWWK   ",
    "KWWWWWWWK  ",
    "KWWWWWWWWK ",
    "KWWWWWKKKKK",
    "KWWKWWK    ",
    "KWK KWWK   ",
    "KK  KWWK   ",
    "K    KWWK  ",
    "     KKK   ",
};
constexpr std::array<platform::res::PaletteEntry, 2> kArrowPalette = {{
    {'K', RGB(0, 0, 0)},
    {'W', RGB(255, 255, 255)},
}};
// clang-format on
const platform::res::Icon kHourglass = {32514, 7, 8, kHourglassRows, kHourglassPalette};
// The hot spot 0, 0 is the top left pixel, where the tip of the arrow is drawn.
const platform::res::Icon kArrow = {32512, 0, 0, kArrowRows, kArrowPalette};

// Resource handles: one record per resource asked for, kept for the run as
// the tables they point into are.
struct ResourceRecord {
    const void* data;
    DWORD size;
};
// Guards g_records during both the search and the insertion, so two threads asking for the same
// data cannot add it twice.
std::mutex g_recordsLock;
// An HRSRC is the address of an element here. A deque keeps its elements in place when it grows at
// the end; a vector would move them and invalidate the handles already given out.
std::deque<ResourceRecord> g_records;

// The same data gives the same handle again, so repeated lookups do not make the list grow.
HRSRC Record(const void* data, DWORD size) {
    std::lock_guard lock(g_recordsLock);
    for (ResourceRecord& r : g_records) {
        if (r.data == data) return reinterpret_cast<HRSRC>(&r);
    }
    g_records.push_back({data, size});
    return reinterpret_cast<HRSRC>(&g_records.back());
}

// Compares addresses without following the handle, so a value that is not a record gives null. The
// pointer may be used after the lock is released, because records are neither removed nor changed.
const ResourceRecord* RecordOf(HRSRC resource) {
    std::lock_guard lock(g_recordsLock);
    for (ResourceRecord& r : g_records) {
        if (reinterpret_cast<HRSRC>(&r) == resource) return &r;
    }
    return nullptr;
}

}  // namespace

// Returns the number of characters without the terminator. On failure it returns 0 and, where
// there is room, leaves an empty string, so a caller that ignores the result still has terminated
// text.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR out, int max) {
    const platform::res::String* string = platform::res::FindString(instance, id);
    if (!string || !string->text || !out || max < 0) {
        if (out && max > 0) out[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    int length = lstrlenW(string->text);
    // With no room given, the caller gets the table's own read-only text.
    if (max == 0) {
        *reinterpret_cast<LPCWSTR*>(out) = string->text;
        return length;
    }
    // One place is kept for the terminator: "Hello" with max 4 copies "Hel" and returns 3, while
    // max 1 gives an empty string and 0.
    int copied = std::min(length, max - 1);
    std::memcpy(out, string->text, static_cast<size_t>(copied) * sizeof(WCHAR));
    out[copied] = 0;
    return copied;
}

// The cache key uses the module found, not the instance passed, so a null instance and the first
// module's own handle share one icon. The cache destroys it, not the caller.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    const platform::res::Icon* art = platform::res::FindNamed(instance, name, platform::res::FindIcon);
    if (!art) return nullptr;
    return CachedIcon(platform::res::FindModule(instance), platform::res::IdOf(name), *art, true);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    UINT id = platform::res::IdOf(name);
    // The built-in pictures answer only for these two names. Any other name with a null instance
    // goes on to the lookup below, which takes null as the first registered module.
    if (!instance) {
        if (name == IDC_WAIT) return CachedIcon(nullptr, id, kHourglass, false);
        if (name == IDC_ARROW) return CachedIcon(nullptr, id, kArrow, false);
    }
    const platform::res::Icon* art = platform::res::FindNamed(instance, name, platform::res::FindIcon);
    if (!art) return nullptr;
    return CachedIcon(platform::res::FindModule(instance), id | kCursorKeyBit, *art, false);
}

// Nothing is cached here, unlike with icons: each successful call runs the table entry's create
// function again.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    UINT id = platform::res::IdOf(name);
    const platform::res::Bitmap* bitmap = id ? platform::res::FindBitmap(instance, id) : nullptr;
    if (!bitmap || !bitmap->create) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return bitmap->create();
}

// Finds a table entry and hands out a record of its address. The data is the program's own struct,
// not the byte format of a resource file, and the size is that of the struct alone, without
// anything it points to.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    UINT id = platform::res::IdOf(name);
    // Only integer identifiers are looked up; a type given as a string is refused before the
    // comparisons below.
    if (!id || !IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (type == RT_DIALOG) {
        if (const DLGTEMPLATE* dialog = platform::res::FindDialog(module, id)) return Record(dialog, sizeof *dialog);
    } else if (type == RT_RCDATA) {
        if (const auto* bar = platform::res::FindSoftKeyBar(module, id)) return Record(bar, sizeof *bar);
    } else if (type == RT_MENU) {
        if (const auto* menu = platform::res::FindMenu(module, id)) return Record(menu, sizeof *menu);
    } else if (type == RT_ICON || type == RT_GROUP_ICON) {
        if (const auto* icon = platform::res::FindIcon(module, id)) return Record(icon, sizeof *icon);
    } else if (type == RT_VERSION) {
        // The version is looked up for the module as a whole; the id had only to be non-zero.
        if (const auto* version = platform::res::FindVersion(module)) return Record(version, sizeof *version);
    } else if (type == RT_ACCELERATOR) {
        // A known type without a match falls through to the name error at the end, while an
        // unknown type gets the type error. Bitmaps and strings count as known but have no branch
        // here; LoadBitmapW and LoadStringW serve them.
        if (const auto* table = platform::res::FindAccelerators(module, id)) return Record(table, sizeof *table);
    } else if (type != RT_BITMAP && type != RT_STRING) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// No copy is made: the result is the address of the table entry itself. The cast only fits the
// return type, and the data must be treated as read-only.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const ResourceRecord* record = RecordOf(resource);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<void*>(record->data);
}

// LoadResource already returns a plain address, so there is nothing to lock.
LPVOID LockResource(HGLOBAL data) { return data; }

// An unknown handle gives 0, and unlike LoadResource this sets no error code.
DWORD SizeofResource(HMODULE, HRSRC resource) {
    const ResourceRecord* record = RecordOf(resource);
    return record ? record->size : 0;
}
