/*
 * Works on zero-terminated strings of 16-bit characters: case mapping, copying, comparing,
 * searching and printf-style formatting. The formatting calls wrap the caller's buffer in a Sink
 * and hand it to one parser, which renders each conversion into the Sink; Finish must follow,
 * since only it writes the terminator. Case-insensitive comparison and the case-changing calls
 * share one pair of mapping functions, which work character by character and do not depend on a
 * locale.
 */
#include "platform/wstring.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Simple case mapping for the scripts a phone's system font covers: Latin-1,
// Latin Extended-A, Greek and Cyrillic.
WCHAR ToLower(WCHAR c) {
    if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c + 32);
    if (c < 0xC0) return c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c <= 0xDE && c != 0xD7) return static_cast<WCHAR>(c + 32);
    if (c >= 0x100 && c <= 0x17F) {
        // This must come before the parity rule, which would turn 0x130 into 0x131. The partner of
        // 0x178 lies outside the block, in Latin-1.
        if (c == 0x130) return u'i';
        if (c == 0x178) return 0xFF;
        // Capitals and small letters alternate here, but which of them is even changes along the
        // block: 0x100 pairs with 0x101, while 0x139 pairs with 0x13A. 0x138, 0x149 and 0x17F fall
        // between the runs and stay as they are.
        bool evenUpper = (c < 0x138) || (c >= 0x14A && c < 0x178);
        if (evenUpper) return (c % 2 == 0) ? static_cast<WCHAR>(c + 1) : c;
        if (c >= 0x139 && c < 0x149) return (c % 2 == 1) ? static_cast<WCHAR>(c + 1) : c;
        if (c >= 0x179 && c < 0x17F) return (c % 2 == 1) ? static_cast<WCHAR>(c + 1) : c;
        return c;
    }
    // 0x3A2 is a gap in the Greek capitals; shifted by 32 it would land on the final sigma.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<WCHAR>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<WCHAR>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<WCHAR>(c + 80);
    return c;
}

WCHAR ToUpper(WCHAR c) {
    if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 32);
    if (c < 0xE0) return c;
    if (c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 32);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        WCHAR up = static_cast<WCHAR>(c - 1);
        // Asking ToLower keeps the pairing rules in one place: 0x101 goes up to 0x100 because
        // 0x100 comes down to it. 0x131 stays, since 0x130 lowers to a plain i.
        return (ToLower(up) == c && up != c) ? up : c;
    }
    // The final sigma, 0x3C2, has no capital at the same distance and is left unchanged.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<WCHAR>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<WCHAR>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<WCHAR>(c - 80);
    return c;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Output that stops at a limit and remembers that it was cut.
class Sink {
public:
    Sink(LPWSTR out, size_t max) : out_(out), max_(max) {}
    void Put(WCHAR c) {
        // One place is kept for the terminator: with a limit of 4, three characters are stored and
        // the fourth sets cut_. Adding to used_ rather than subtracting from max_ keeps a limit of
        // 0 from wrapping around.
        if (used_ + 1 < max_) {
            out_[used_++] = c;
        } else {
            cut_ = true;
        }
    }
    void Repeat(WCHAR c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    void Finish() {
        if (max_ > 0) out_[used_] = 0;
    }
    size_t used() const { return used_; }
    bool cut() const { return cut_; }

private:
    LPWSTR out_;
    size_t max_;
    size_t used_ = 0;
    bool cut_ = false;
};

void PutField(Sink& sink, const WCHAR* text, int length, int width, bool left, WCHAR pad) {
    // Text longer than the width is not shortened. The fill is computed while the sign still
    // counts, so -5 in a zero-padded width of 4 gives -005.
    int fill = std::max(0, width - length);
    if (!left) {
        // Zero padding goes between a sign and the digits.
        if (pad == u'0' && length > 0 && text[0] == u'-') {
            sink.Put(u'-');
            ++text;
            --length;
        }
        sink.Repeat(pad, fill);
    }
    for (int i = 0; i < length; ++i) sink.Put(text[i]);
    if (left) sink.Repeat(u' ', fill);
}

int FormatNumber(WCHAR* buffer, uint32_t value, unsigned base, bool upper, bool negative) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The callers use base 10 or 16, so a 32-bit value needs ten digits at most; with a sign it
    // also fits their 16-character buffer.
    WCHAR reversed[16];
    int n = 0;
    // The body runs once even for zero, which yields "0" instead of nothing.
    do {
        reversed[n++] = static_cast<WCHAR>(digits[value % base]);
        value /= base;
    } while (value != 0);
    int length = 0;
    if (negative) buffer[length++] = u'-';
    while (n > 0) buffer[length++] = reversed[--n];
    return length;
}

void Format(Sink& sink, LPCWSTR format, va_list args) {
    if (!format) return;
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%') {
            sink.Put(*p);
            continue;
        }
        // Remembered so that an unknown conversion can be copied out from its percent sign.
        const WCHAR* start = p;
        ++p;
        bool left = false;
        WCHAR pad = u' ';
        for (;; ++p) {
            if (*p == u'-') {
                left = true;
            } else if (*p == u'0') {
                pad = u'0';
            } else {
                break;
            }
        }
        // The cap is applied at each digit, so a long run of digits cannot overflow the int.
        int width = 0;
        while (*p >= u'0' && *p <= u'9') width = std::min(width * 10 + (*p++ - u'0'), 1024);
        // -1 means no precision was given, while a dot without digits means 0. Only the string
        // conversions use the value.
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            while (*p >= u'0' && *p <= u'9') precision = std::min(precision * 10 + (*p++ - u'0'), 1 << 20);
        }
        // The platform's long is 32 bits, so 'l' changes nothing for numbers;
        // 'h' with 's' or 'c' means narrow text.
        bool narrow = false;
        while (*p == u'l' || *p == u'h' || *p == u'w') {
            if (*p == u'h') narrow = true;
            ++p;
        }
        if (left) pad = u' ';
        WCHAR number[16];
        switch (*p) {
            case u'd':
            case u'i': {
                int v = va_arg(args, int);
                // Negating as unsigned also works for the smallest int, whose magnitude,
                // 2147483648, does not fit in an int.
                uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                PutField(sink, number, FormatNumber(number, magnitude, 10, false, v < 0), width, left, pad);
                break;
            }
            case u'u':
                PutField(sink, number, FormatNumber(number, va_arg(args, unsigned), 10, false, false), width, left,
                         pad);
                break;
            case u'x':
            case u'X':
                PutField(sink, number, FormatNumber(number, va_arg(args, unsigned), 16, *p == u'X', false), width, left,
                         pad);
                break;
            case u'c': {
                WCHAR c = static_cast<WCHAR>(va_arg(args, int));
                PutField(sink, &c, 1, width, left, u' ');
                break;
            }
            case u'S': narrow = true; [[fallthrough]];
            case u's': {
                if (narrow) {
                    const char* text = va_arg(args, const char*);
                    if (!text) text = "(null)";
                    int length = 0;
                    while (text[length] && (precision < 0 || length < precision)) ++length;
                    std::u16string wide;
                    // The cast stops sign extension where char is signed: byte 0xE9 becomes
                    // 0x00E9, not 0xFFE9.
                    for (int i = 0; i < length; ++i) wide.push_back(static_cast<unsigned char>(text[i]));
                    PutField(sink, wide.data(), length, width, left, u' ');
                } else {
                    const WCHAR* text = va_arg(args, const WCHAR*);
                    if (!text) text = u"(null)";
                    int length = 0;
                    while (text[length] && (precision < 0 || length < precision)) ++length;
                    PutField(sink, text, length, width, left, u' ');
                }
                break;
            }
            case u'%': sink.Put(u'%'); break;
            default:
                // Not a conversion: copied as it stands.
                for (const WCHAR* q = start; q < p; ++q) sink.Put(*q);
                // The format ended inside a conversion. Returning here keeps the loop's increment
                // from stepping over the terminator.
                if (!*p) return;
                sink.Put(*p);
                break;
        }
    }
}

// Counts the terminator, so at most 1023 characters of text come out.
constexpr size_t kWsprintfLimit = 1024;

}  // namespace

int lstrlenW(LPCWSTR text) {
    if (!text) return 0;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

// Copies the terminator too and knows no limit: the caller must provide the room, and neither
// pointer may be null.
LPWSTR lstrcpyW(LPWSTR out, LPCWSTR text) {
    LPWSTR d = out;
    while ((*d++ = *text++) != 0) {}
    return out;
}

// max includes the terminator: "hello" with max 4 gives "hel". A null text gives an empty string.
LPWSTR lstrcpynW(LPWSTR out, LPCWSTR text, int max) {
    if (!out || max <= 0) return out;
    int i = 0;
    for (; i < max - 1 && text && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
    return out;
}

LPWSTR lstrcatW(LPWSTR out, LPCWSTR text) {
    lstrcpyW(out + lstrlenW(out), text);
    return out;
}

// Null compares equal to an empty string. The order is that of the character codes, reduced to -1,
// 0 or 1.
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) ++a, ++b;
    return Sign(static_cast<int>(*a) - static_cast<int>(*b));
}

// Both sides are compared in lower case, so an underscore (0x5F) sorts before the letters,
// capitals included.
int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && ToLower(*a) == ToLower(*b)) ++a, ++b;
    return Sign(static_cast<int>(ToLower(*a)) - static_cast<int>(ToLower(*b)));
}

// Unlike lstrcmpiW, this returns the raw difference and does not accept null when count is above
// 0.
int _wcsnicmp(LPCWSTR a, LPCWSTR b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        WCHAR x = ToLower(a[i]);
        WCHAR y = ToLower(b[i]);
        if (x != y) return static_cast<int>(x) - static_cast<int>(y);
        if (!x) break;
    }
    return 0;
}

int wcsncmp16(LPCWSTR a, LPCWSTR b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        if (!a[i]) break;
    }
    return 0;
}

LPCWSTR wcsrchr16(LPCWSTR text, WCHAR c) {
    LPCWSTR found = nullptr;
    for (;; ++text) {
        // Compared before the end test, so searching for 0 finds the terminator itself.
        if (*text == c) found = text;
        if (!*text) return found;
    }
}

LPCWSTR wcschr16(LPCWSTR text, WCHAR c) {
    for (;; ++text) {
        if (*text == c) return text;
        if (!*text) return nullptr;
    }
}

LPCWSTR wcsstr16(LPCWSTR text, LPCWSTR part) {
    if (!*part) return text;
    for (; *text; ++text) {
        size_t i = 0;
        while (part[i] && text[i] == part[i]) ++i;
        // The inner loop cannot run past the text, because its terminator never equals a nonzero
        // character of part.
        if (!part[i]) return text;
    }
    return nullptr;
}

LPWSTR CharLowerW(LPWSTR text) {
    // A value below 0x10000 is not a pointer but a single character, and the result comes back the
    // same way. Null takes this path too and stays null.
    if (IS_INTRESOURCE(text)) {
        return reinterpret_cast<LPWSTR>(
            static_cast<ULONG_PTR>(ToLower(static_cast<WCHAR>(reinterpret_cast<ULONG_PTR>(text)))));
    }
    for (LPWSTR p = text; *p; ++p) *p = ToLower(*p);
    return text;
}

LPWSTR CharUpperW(LPWSTR text) {
    if (IS_INTRESOURCE(text)) {
        return reinterpret_cast<LPWSTR>(
            static_cast<ULONG_PTR>(ToUpper(static_cast<WCHAR>(reinterpret_cast<ULONG_PTR>(text)))));
    }
    for (LPWSTR p = text; *p; ++p) *p = ToUpper(*p);
    return text;
}

WCHAR towlower16(WCHAR c) { return ToLower(c); }

// Returns the length without the terminator; a result cut at the limit is not reported.
int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args) {
    Sink sink(out, kWsprintfLimit);
    Format(sink, format, args);
    sink.Finish();
    return static_cast<int>(sink.used());
}

int wsprintfW(LPWSTR out, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(out, format, args);
    va_end(args);
    return n;
}

int _vsnwprintf16(LPWSTR out, size_t max, LPCWSTR format, va_list args) {
    Sink sink(out, max);
    Format(sink, format, args);
    sink.Finish();
    // A cut result gives -1, yet the buffer still holds what fitted, terminated. With max 0
    // nothing is written.
    return (sink.cut() || max == 0) ? -1 : static_cast<int>(sink.used());
}

int _snwprintf16(LPWSTR out, size_t max, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf16(out, max, format, args);
    va_end(args);
    return n;
}
