// The handle table, stock objects, and the calls that make, inspect and
// delete pens, brushes and fonts.
#include "gdi/objects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/per_device.h"
#include "gdi/dc.h"
#include "gdi/dib.h"
#include "platform/device.h"

namespace platform::gdi {

namespace {

// A handle holds the tag in its low four bits, then its slot, then the
// slot's generation, so that a handle kept past its DeleteObject finds
// nothing. 64-bit pointers give the generation 32 bits; 32-bit ones (a
// browser tab) give the slot 18 bits and the generation 10.
constexpr uintptr_t kTag = 0x6;
constexpr int kSlotShift = 4;
constexpr int kGenerationShift = sizeof(void*) == 8 ? 32 : 22;
// With 64-bit pointers 32 - 4 leaves 28 bits for the slot, 268435456 slots; with 32-bit ones 22 -
// 4 leaves 18 bits, 262144 slots.
constexpr uint32_t kMaxSlots = uint32_t(1) << (kGenerationShift - kSlotShift);
constexpr uint32_t kMaxGeneration = sizeof(void*) == 8 ? UINT32_MAX : (uint32_t(1) << (32 - kGenerationShift)) - 1;

// A null object marks the slot as free. The generation outlives the object, and it is the value a
// handle must match while the slot is occupied.
struct Slot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
};

// `live` counts the objects not marked stock. `stock` is indexed by the GetStockObject number, and
// an entry stays null until that object is first asked for.
struct State {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int live = 0;
    std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1> stock{};
    HBITMAP defaultBitmap = nullptr;
};

// Eight points in pixels, truncated: at 131 dpi 131 * 8 / 72 gives 14, so the height is -14;
// without a device 96 dpi gives -10. A negative lfHeight asks for character height instead of cell
// height.
int StockFontHeight() { return -((Device::Exists() ? Device::Get().profile().dpi : 96) * 8 / 72); }

// Declared ahead because g_state takes it as an argument, while its body reaches g_state through
// SlotOf.
void SizeStockFonts(State& s);

// Handles may still be released by static destructors after main; by then
// the table went with the device, and they find nothing to release.
PerDevice<State> g_state(SizeStockFonts);

State& S() { return g_state.Use(); }

// Slot 3 in generation 1 becomes 0x100000036 with 64-bit pointers and 0x400036 with 32-bit ones.
// SlotOf takes the value apart again, so the two must change together.
void* Encode(uint32_t index, uint32_t generation) {
    return reinterpret_cast<void*>((uintptr_t(generation) << kGenerationShift) | (uintptr_t(index) << kSlotShift) |
                                   kTag);
}

// Null for anything but the current handle of an occupied slot. The result points into the slots
// vector, so it must not be kept across an AddObject, which may move the slots; the objects
// themselves stay where they are.
Slot* SlotOf(const void* handle) {
    State* state = g_state.IfMade();
    if (!handle || !state) return nullptr;
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    if ((v & 0xF) != kTag) return nullptr;
    // Masks off the generation, then shifts the tag out: 0x100000036 leaves 0x36, which is slot 3.
    uint32_t index = static_cast<uint32_t>((v & ((uintptr_t(1) << kGenerationShift) - 1)) >> kSlotShift);
    uint32_t generation = static_cast<uint32_t>(v >> kGenerationShift);
    if (index >= state->slots.size()) return nullptr;
    Slot& slot = state->slots[index];
    if (!slot.object || slot.generation != generation) return nullptr;
    return &slot;
}

// The flag has to be set before AddObject, which reads it to decide whether the object counts as
// live.
HGDIOBJ MakeStock(std::unique_ptr<Object> object) {
    object->stock = true;
    return AddObject(std::move(object));
}

std::unique_ptr<Object> StockObject(int which) {
    auto brush = [](COLORREF c, UINT style = BS_SOLID) {
        auto b = std::make_unique<Brush>();
        b->color = c;
        b->style = style;
        return b;
    };
    auto pen = [](COLORREF c, int style = PS_SOLID) {
        auto p = std::make_unique<Pen>();
        p->color = c;
        p->style = style;
        return p;
    };
    switch (which) {
        case WHITE_BRUSH: return brush(RGB(255, 255, 255));
        case LTGRAY_BRUSH: return brush(RGB(192, 192, 192));
        case GRAY_BRUSH: return brush(RGB(128, 128, 128));
        case DKGRAY_BRUSH: return brush(RGB(64, 64, 64));
        case BLACK_BRUSH: return brush(0);
        case NULL_BRUSH: return brush(0, BS_NULL);
        case WHITE_PEN: return pen(RGB(255, 255, 255));
        case BLACK_PEN: return pen(0);
        case NULL_PEN: return pen(0, PS_NULL);
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: {
            auto f = std::make_unique<Font>();
            f->log.lfHeight = StockFontHeight();
            f->log.lfWeight = FW_NORMAL;
            f->log.lfCharSet = DEFAULT_CHARSET;
            f->log.lfPitchAndFamily = FF_SWISS;
            const char16_t* face = which == SYSTEM_FONT ? u"System" : u"Tahoma";
            // Stops one short of the array's end; the zeroed LOGFONTW supplies the terminator.
            for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->log.lfFaceName[i] = face[i];
            return f;
        }
        default: return nullptr;
    }
}

// Brings stock fonts that already exist to the current dpi, keeping their handles. A font not made
// yet has a null handle and is skipped; StockObject sizes it when it is made.
void SizeStockFonts(State& s) {
    for (int which : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        if (Slot* slot = SlotOf(s.stock[which]))
            static_cast<Font*>(slot->object.get())->log.lfHeight = StockFontHeight();
    }
}

}  // namespace

// Takes ownership of a non-null object. When the table is full it returns null and the object is
// destroyed with the parameter.
void* AddObject(std::unique_ptr<Object> object) {
    State& s = S();
    uint32_t index;
    // A reused slot had its generation advanced by RemoveObject, so the new handle differs from
    // the one last issued for it.
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(s.slots.size());
        if (index >= kMaxSlots) return nullptr;
        s.slots.emplace_back();
    }
    Slot& slot = s.slots[index];
    if (!object->stock) ++s.live;
    slot.object = std::move(object);
    return Encode(index, slot.generation);
}

Object* FindObject(const void* handle) {
    Slot* slot = SlotOf(handle);
    return slot ? slot->object.get() : nullptr;
}

bool RemoveObject(const void* handle) {
    Slot* slot = SlotOf(handle);
    if (!slot) return false;
    State& s = *g_state.IfMade();
    if (!slot->object->stock) --s.live;
    // The object is taken out first and destroyed last. By the time its destructor runs, the slot
    // is empty, renumbered and listed as free, so a destructor that calls into the table finds it
    // consistent, and `slot` is no longer needed.
    std::unique_ptr<Object> doomed = std::move(slot->object);
    // Wraps to 1, so generation 0 is never issued.
    slot->generation = slot->generation == kMaxGeneration ? 1 : slot->generation + 1;
    s.freeSlots.push_back(static_cast<uint32_t>(slot - s.slots.data()));
    doomed.reset();
    return true;
}

int CountLive() {
    const State* s = g_state.IfMade();
    return s ? s->live : 0;
}

HGDIOBJ Stock(int which) {
    if (which < 0 || which > DEFAULT_GUI_FONT) return nullptr;
    State& s = S();
    // A number in range but without a case in StockObject yields null and leaves the entry empty.
    if (!s.stock[which]) {
        auto object = StockObject(which);
        if (!object) return nullptr;
        s.stock[which] = MakeStock(std::move(object));
    }
    return s.stock[which];
}

HBITMAP DefaultBitmap() {
    State& s = S();
    if (!s.defaultBitmap) {
        Dib dib;
        dib.width = dib.height = 1;
        dib.bpp = 1;
        dib.colorCount = 2;
        // Entry 0 keeps its zero value, black, so a clear bit is black and a set bit white.
        dib.colors[1] = {255, 255, 255, 0};
        HBITMAP bitmap = AddBitmap(std::move(dib));
        // The bitmap enters the table as an ordinary object and is counted live; marking it stock
        // afterwards means taking that count back by hand.
        FindObject(bitmap)->stock = true;
        --s.live;
        s.defaultBitmap = bitmap;
    }
    return s.defaultBitmap;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_unique<Pen>();
    pen->style = style;
    // Zero and negative widths become one pixel.
    pen->width = std::max<int64_t>(width, 1);
    // Drops the top byte, so only the three colour bytes are kept.
    pen->color = color & 0xFFFFFF;
    return static_cast<HPEN>(AddObject(std::move(pen)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x part of the width is used; CreatePen checks the style.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<Brush>();
    brush->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddObject(std::move(brush)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->log = *font;
    // Guarantees a terminated face name in the copy, whatever the caller's array held.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(AddObject(std::move(f)));
}

HGDIOBJ GetStockObject(int which) { return Stock(which); }

BOOL DeleteObject(HGDIOBJ object) {
    Object* o = FindObject(object);
    if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object reports success and leaves it in place, so callers need not tell
    // stock handles apart.
    if (o->stock) return TRUE;
    // A bitmap still selected into a context is refused without setting an error code.
    if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selectedInto) return FALSE;
    return RemoveObject(object) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
    Object* o = FindObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // With no buffer the answer is the full size. Otherwise the data is cut to the buffer and the
    // bytes copied are returned, 0 for a size of zero or less.
    auto give = [&](const void* data, int full) {
        if (!out) return full;
        int n = std::min(size, full);
        if (n <= 0) return 0;
        std::memcpy(out, data, n);
        return n;
    };
    switch (o->kind) {
        case Kind::Pen: {
            auto* p = static_cast<Pen*>(o);
            LOGPEN lp{
                static_cast<UINT>(p->style), {static_cast<LONG>(std::min<int64_t>(p->width, INT32_MAX)), 0}, p->color};
            return give(&lp, sizeof lp);
        }
        case Kind::Brush: {
            auto* b = static_cast<Brush*>(o);
            LOGBRUSH lb{b->style, b->color, 0};
            return give(&lb, sizeof lb);
        }
        case Kind::Font: return give(&static_cast<Font*>(o)->log, sizeof(LOGFONTW));
        case Kind::Bitmap: {
            const Dib& d = static_cast<Bitmap*>(o)->dib;
            DIBSECTION ds{};
            ds.dsBm.bmWidth = d.width;
            ds.dsBm.bmHeight = d.height;
            ds.dsBm.bmWidthBytes = static_cast<LONG>(d.stride);
            ds.dsBm.bmPlanes = 1;
            ds.dsBm.bmBitsPixel = static_cast<WORD>(d.bpp);
            // This is the bitmap's own pixel memory, not a copy, so the pointer is good only while
            // the bitmap keeps that storage.
            ds.dsBm.bmBits = d.storage.get();
            ds.dsBmih = d.header;
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = d.masks[i].mask;
            // The whole DIBSECTION goes only to a buffer that can hold all of it. A smaller
            // buffer, or a null one asking for the size, gets the answer for the leading BITMAP
            // alone.
            if (out && size >= static_cast<int>(sizeof(DIBSECTION))) return give(&ds, sizeof ds);
            return give(&ds.dsBm, sizeof(BITMAP));
        }
        default: SetLastError(ERROR_INVALID_HANDLE); return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    Object* o = FindObject(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Pen: return OBJ_PEN;
        case Kind::Brush: return OBJ_BRUSH;
        case Kind::Font: return OBJ_FONT;
        case Kind::Bitmap: return OBJ_BITMAP;
        // A context with a surface reports as a display context, one without as a memory context.
        case Kind::Dc: return static_cast<Dc*>(o)->surface ? OBJ_DC : OBJ_MEMDC;
        case Kind::Icon: return 0;
    }
    return 0;
}
