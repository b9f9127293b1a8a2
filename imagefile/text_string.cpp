/*
 * Holds text as bytes in the default code page and converts it to and from the platform's wide
 * characters. Wide input goes through TakeWide, which narrows it, widens the result again to
 * compare, and keeps the wide original only when the two differ; GetWide and SplitAtLast then work
 * from that original. Buffers, length and capacity change together, so an allocation that fails
 * while a string is being filled leaves it empty with null text.
 */
#include "imagefile/text_string.h"

#include <cstring>
#include <new>
#include <utility>

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// is otherwise private to its file.
const int kTextSpareCapacity = 32;

namespace {

// The source needs no terminator at count, because one is written here; this lets SplitAtLast copy
// a piece from the middle of a text.
std::unique_ptr<WCHAR[]> CopyWide(const WCHAR* source, int count) {
    std::unique_ptr<WCHAR[]> out(new (std::nothrow) WCHAR[count + 1]);
    if (out == nullptr) {
        return nullptr;
    }
    std::memcpy(out.get(), source, sizeof(WCHAR) * count);
    out[count] = 0;
    return out;
}

// Whether the count narrow bytes widen back to exactly the count wide
// characters, i.e. the narrow form lost nothing.
bool NarrowHolds(const char* narrow, const WCHAR* wide, int count) {
    // MultiByteToWideChar treats a zero length as an error, so empty text is answered before the
    // call.
    if (count == 0) {
        return true;
    }
    std::unique_ptr<WCHAR[]> back(new (std::nothrow) WCHAR[count]);
    if (back == nullptr) {
        // Without memory for the check the text counts as lossy, so the caller keeps the wide
        // source rather than risk losing characters.
        return false;
    }
    int converted = MultiByteToWideChar(CP_ACP, 0, narrow, count, back.get(), count);
    return converted == count && std::memcmp(back.get(), wide, sizeof(WCHAR) * count) == 0;
}

}  // namespace

std::unique_ptr<char[]> WideToNarrow(LPCWSTR text, int count) {
    if (text == nullptr) {
        return nullptr;
    }
    if (count < 0) {
        count = lstrlenW(text);
    }
    std::unique_ptr<char[]> out(new (std::nothrow) char[count + 1]);
    if (out == nullptr) {
        return nullptr;
    }
    // Zeroing first means that a conversion that fails or stops early still leaves terminated
    // text.
    std::memset(out.get(), 0, count + 1);
    if (count > 0) {
        WideCharToMultiByte(CP_ACP, 0, text, count, out.get(), count + 1, nullptr, nullptr);
    }
    out[count] = 0;
    return out;
}

CTextString::CTextString() : text(), wideCache(), length(0), capacity(0), wideSource() {}

CTextString::CTextString(LPCWSTR source) : CTextString() {
    if (source == nullptr) {
        return;
    }
    int count = lstrlenW(source);
    if (count > 0) {
        TakeWide(source, count);
    }
}

CTextString::CTextString(const CTextString& other) : CTextString() { CopyFrom(other); }

CTextString& CTextString::operator=(const CTextString& other) {
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

void CTextString::Assign(const CTextString& other) {
    if (this == &other) {
        return;
    }
    Clear();
    CopyFrom(other);
}

// Clear frees the old buffer before the copy, so narrow must not point into this string's own
// text.
void CTextString::AssignNarrow(const char* narrow) {
    Clear();
    if (narrow == nullptr) {
        return;
    }
    int count = static_cast<int>(std::strlen(narrow));
    text.reset(new (std::nothrow) char[count + kTextSpareCapacity + 1]);
    if (text == nullptr) {
        return;
    }
    std::memcpy(text.get(), narrow, count + 1);
    length = count;
    capacity = count + kTextSpareCapacity;
}

void CTextString::AssignWide(LPCWSTR wide) {
    Clear();
    if (wide == nullptr) {
        return;
    }
    TakeWide(wide, lstrlenW(wide));
}

void CTextString::Clear() {
    text.reset();
    wideCache.reset();
    wideSource.reset();
    length = 0;
    capacity = 0;
}

LPCWSTR CTextString::GetWide() const {
    wideCache.reset();
    if (text == nullptr) {
        return nullptr;
    }
    // Converting the narrow text here would return replacement characters, so the kept original is
    // copied instead.
    if (wideSource != nullptr) {
        wideCache = CopyWide(wideSource.get(), length);
        return wideCache.get();
    }
    std::unique_ptr<WCHAR[]> wide(new (std::nothrow) WCHAR[length + 1]);
    if (wide == nullptr) {
        return nullptr;
    }
    std::memset(wide.get(), 0, sizeof(WCHAR) * (length + 1));
    MultiByteToWideChar(CP_ACP, 0, text.get(), length + 1, wide.get(), length + 1);
    wide[length] = 0;
    wideCache = std::move(wide);
    return wideCache.get();
}

CTextString CTextString::SplitAtLast(char separator, bool takeBefore) const {
    if (length == 0) {
        return CTextString();
    }
    // The wide source, when kept, is the true text; a replacement byte in the
    // narrow form must not be taken for the separator.
    WCHAR wideSeparator = static_cast<WCHAR>(static_cast<unsigned char>(separator));
    int found = -1;
    // For "a\b.txt" split at the backslash, length is 7 and the scan from the end stops at found =
    // 1. The part before has start 0 and count 1; the part after has start 2 and count 7 - 1 - 1 =
    // 5.
    for (int i = length - 1; i >= 0; --i) {
        bool match = wideSource != nullptr ? wideSource[i] == wideSeparator : text[i] == separator;
        if (match) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        return CTextString(*this);
    }
    CTextString part;
    int start = takeBefore ? 0 : found + 1;
    int count = takeBefore ? found : length - found - 1;
    if (takeBefore) {
        part.text.reset(new (std::nothrow) char[count + kTextSpareCapacity + 1]);
        if (part.text == nullptr) {
            return CTextString();
        }
        std::memcpy(part.text.get(), text.get(), count);
        part.text[count] = 0;
        part.length = count;
        // The spare also keeps an empty part alive, as when the separator comes first: the copy on
        // return goes through CopyFrom, which skips a source of capacity 0.
        part.capacity = count + kTextSpareCapacity;
    } else {
        part.AssignNarrow(text.get() + start);
        if (part.text == nullptr) {
            return CTextString();
        }
    }
    // The part is tested afresh because the lossy characters may all lie on the other side of the
    // separator; an ASCII file name cut from a Cyrillic folder needs no wide source.
    if (wideSource != nullptr && !NarrowHolds(part.text.get(), wideSource.get() + start, count)) {
        part.wideSource = CopyWide(wideSource.get() + start, count);
        if (part.wideSource == nullptr) {
            return CTextString();
        }
    }
    return CTextString(part);
}

// Expects a new or cleared string, since it leaves an existing wideSource in place when other has
// none.
void CTextString::CopyFrom(const CTextString& other) {
    if (other.text == nullptr || other.capacity == 0) {
        return;
    }
    text.reset(new (std::nothrow) char[other.capacity + 1]);
    if (text == nullptr) {
        return;
    }
    std::memcpy(text.get(), other.text.get(), other.length);
    text[other.length] = 0;
    length = other.length;
    capacity = other.capacity;
    if (other.wideSource != nullptr) {
        wideSource = CopyWide(other.wideSource.get(), other.length);
        if (wideSource == nullptr) {
            // Narrow text with replacement bytes and no wide source would pass for the real path,
            // so the whole string is dropped.
            Clear();
        }
    }
}

// Also expects a cleared string. The length is the wide count, which relies on the code page
// giving one byte for each character.
void CTextString::TakeWide(LPCWSTR source, int count) {
    text = WideToNarrow(source, count);
    if (text == nullptr) {
        return;
    }
    length = count;
    capacity = count;
    if (!NarrowHolds(text.get(), source, count)) {
        wideSource = CopyWide(source, count);
        if (wideSource == nullptr) {
            Clear();
        }
    }
}
