// The objects behind GDI handles and the table that hands them out. A handle
// carries a slot number and that slot's generation, so a stale handle or one
// of another kind is recognised and refused instead of being followed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi.h"

namespace platform::gdi {

enum class Kind : uint8_t { Pen, Brush, Font, Bitmap, Dc, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Kind kind;
    bool stock = false;  // never deleted, not counted as live
};

struct Pen final : Object {
    static constexpr Kind kKind = Kind::Pen;
    Pen() : Object(kKind) {}
    int style = PS_SOLID;
    int64_t width = 1;  // as given; the footprint is clipped before use
    COLORREF color = 0;
};

struct Brush final : Object {
    static constexpr Kind kKind = Kind::Brush;
    Brush() : Object(kKind) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Font final : Object {
    static constexpr Kind kKind = Kind::Font;
    Font() : Object(kKind) {}
    LOGFONTW log{};
};

void* AddObject(std::unique_ptr<Object> object);
Object* FindObject(const void* handle);
template <class T>
T* Find(const void* handle) {
    Object* o = FindObject(handle);
    return o && o->kind == T::kKind ? static_cast<T*>(o) : nullptr;
}
// Destroys the object; false for an unknown handle.
bool RemoveObject(const void* handle);
int CountLive();

// Stock objects, made on first use.
HGDIOBJ Stock(int which);
HBITMAP DefaultBitmap();  // the 1x1 monochrome bitmap of a new memory context

// Zero colour bytes (an RGBQUAD-ordered 0x00RRGGBB) from a COLORREF.
inline uint32_t RgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ColorRefOf(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

}  // namespace platform::gdi
