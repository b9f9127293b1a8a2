// The string type used for file paths: narrow text, one byte a character in
// the default code page, with a wide copy made on demand for the platform.
//
// Paths may hold characters that the single-byte code page cannot express
// (Cyrillic, CJK). Such a string keeps its wide source beside the narrow text
// so that GetWide hands back the path unchanged; the narrow text then holds
// the code page's replacement byte in those places.
#pragma once

#include <memory>

#include "platform/windows.h"

// Characters reserved beyond the length by narrow assignment and by the
// prefix taken by SplitAtLast.
extern const int kTextSpareCapacity;

// A new narrow buffer of count + 1 bytes (count < 0: the whole text); null
// for null text.
std::unique_ptr<char[]> WideToNarrow(LPCWSTR text, int count);

class CTextString {
public:
    CTextString();
    explicit CTextString(LPCWSTR source);
    CTextString(const CTextString& other);
    CTextString& operator=(const CTextString& other);
    virtual ~CTextString() = default;

    void Assign(const CTextString& other);
    void AssignNarrow(const char* narrow);
    void AssignWide(LPCWSTR wide);
    void Clear();

    // The wide form of the text, or null when the string holds no buffer.
    // Valid until the next call or change of the string; not to be freed.
    LPCWSTR GetWide() const;

    // The part before or after the last occurrence of separator; the whole
    // string when it does not occur.
    CTextString SplitAtLast(char separator, bool takeBefore) const;

    std::unique_ptr<char[]> text;
    // Rebuilt by each GetWide, which leaves the text itself as it is.
    mutable std::unique_ptr<WCHAR[]> wideCache;
    int length;
    int capacity;
    // The wide text the string was made from, kept only when the narrow form
    // could not hold it; `length` characters and a terminator.
    std::unique_ptr<WCHAR[]> wideSource;

private:
    void CopyFrom(const CTextString& other);
    void TakeWide(LPCWSTR source, int count);
};
