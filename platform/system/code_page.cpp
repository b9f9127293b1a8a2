/*
 * Converts text between UTF-16 and UTF-8 or a few single-byte code pages. Both functions check
 * their arguments, convert the whole input into a string and pass it to Deliver, which reports the
 * size or fills the buffer. A count of -1 takes the text with its terminator; with an explicit
 * count no terminator is added. Failure is 0, with the reason in SetLastError.
 */
#include <algorithm>
#include <string>

#include "platform/device.h"
#include "platform/kernel.h"

namespace {

constexpr UINT kLatin1 = 28591;

bool SingleByte(UINT codePage) { return codePage == CP_ACP || codePage == kLatin1 || codePage == 1252; }

// Writes `text` (terminator included when it was counted) into a caller's
// buffer, or tells the size needed when the buffer's size is 0.
template <typename Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int outSize) {
    // Nothing is written unless all of it fits. "hi" with a count of -1 needs 3, so a buffer of 2
    // fails and stays as it was.
    int needed = static_cast<int>(text.size());
    if (outSize == 0) return needed;
    if (!out || outSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), out);
    return needed;
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, LPSTR narrow, int narrowSize,
                        LPCSTR defaultChar, BOOL* usedDefault) {
    if (!wide || narrowSize < 0 || wideCount == 0 || wideCount < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view input = wideCount == -1
                                    ? std::u16string_view(wide, std::char_traits<char16_t>::length(wide) + 1)
                                    : std::u16string_view(wide, static_cast<size_t>(wideCount));
    std::string output;
    // Cleared before the code page is looked at; only the single-byte branch can set it.
    if (usedDefault) *usedDefault = FALSE;
    if (codePage == CP_UTF8) {
        output = platform::WideToUtf8(input);
    } else if (SingleByte(codePage)) {
        char fallback = defaultChar ? *defaultChar : '?';
        // Goes by UTF-16 unit, so a character held as a surrogate pair gives two fallback
        // characters.
        for (char16_t c : input) {
            if (c <= 0xFF) {
                output.push_back(static_cast<char>(c));
            } else {
                output.push_back(fallback);
                if (usedDefault) *usedDefault = TRUE;
            }
        }
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Deliver(output, narrow, narrowSize);
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR narrow, int narrowCount, LPWSTR wide, int wideSize) {
    if (!narrow || wideSize < 0 || narrowCount == 0 || narrowCount < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view input = narrowCount == -1 ? std::string_view(narrow, std::char_traits<char>::length(narrow) + 1)
                                               : std::string_view(narrow, static_cast<size_t>(narrowCount));
    std::u16string output;
    if (codePage == CP_UTF8) {
        output = platform::Utf8ToWide(input);
    } else if (SingleByte(codePage)) {
        // Through unsigned char, as a signed char holding 0xE9 would widen to 0xFFE9 instead of
        // 0x00E9.
        for (char c : input) output.push_back(static_cast<unsigned char>(c));
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Deliver(output, wide, wideSize);
}
