/*
 * Looks up a key's letters in a fixed table and steps through them, with the last key, its time
 * and the letter index as the only state between presses.
 */
#include "controls/multi_tap.h"

#include "platform/device.h"

namespace platform::controls {

namespace {

constexpr std::u16string_view kLetters[] = {u" 0",   u".-_1", u"abc2",  u"def3", u"ghi4",
                                            u"jkl5", u"mno6", u"pqrs7", u"tuv8", u"wxyz9"};

}  // namespace

std::u16string_view MultiTapLetters(int key) { return key >= '0' && key <= '9' ? kLetters[key - '0'] : u""; }

std::optional<MultiTap::Letter> MultiTap::Press(int key, uint32_t timeMs) {
    const std::u16string_view letters = MultiTapLetters(key);
    if (letters.empty()) return std::nullopt;
    // Unsigned subtraction keeps the gap right when the clock wraps past its maximum. Stepping
    // wraps too: after index 3 of "abc2" comes 0, the a again.
    const bool steps = key_ == key && timeMs - timeMs_ < kMultiTapStepMs;
    index_ = steps ? (index_ + 1) % letters.size() : 0;
    key_ = key;
    timeMs_ = timeMs;
    return Letter{letters[index_], steps};
}

}  // namespace platform::controls
