// Multi-tap on its own: which letter each press gives, and when a press
// steps the pending letter rather than starting a new one.
#include "platform/controls/multi_tap.h"

#include <gtest/gtest.h>

#include "platform/device.h"

namespace {

using platform::controls::MultiTap;
using platform::controls::MultiTapLetters;

// Presses keys on a MultiTap at times the tests make up, so no real clock is involved. The tap
// remembers its pending letter between presses: the next press either replaces it with the key's
// next letter or starts a new one, and Commit() ends it. One test walks each number key through
// its whole list, the other checks pairs of presses around the step time.
TEST(MultiTap, EveryNumberKeyStepsThroughItsLettersAndItsDigitThenStartsAgain) {
    const char16_t* expected[] = {u" 0",   u".-_1", u"abc2",  u"def3", u"ghi4",
                                  u"jkl5", u"mno6", u"pqrs7", u"tuv8", u"wxyz9"};
    for (int key = '0'; key <= '9'; ++key) {
        SCOPED_TRACE(key);
        const std::u16string letters = expected[key - '0'];
        EXPECT_EQ(MultiTapLetters(key), letters);
        MultiTap tap;
        // One press more than there are letters: for 2, the fifth press (i = 4) is back at "a" and
        // still replaces.
        for (size_t i = 0; i <= letters.size(); ++i) {
            auto letter = tap.Press(key, uint32_t(i * 100));
            ASSERT_TRUE(letter);
            EXPECT_EQ(letter->ch, letters[i % letters.size()]) << i;
            EXPECT_EQ(letter->replaces, i > 0) << i;
        }
    }
    MultiTap tap;
    EXPECT_FALSE(tap.Press('A', 0));
    EXPECT_FALSE(tap.Press(0x78, 0));
    EXPECT_TRUE(MultiTapLetters('*').empty());
}

// The limit itself is already too late: kStep - 1 after the first press gives "b", kStep gives a
// new "a". In the wrap case the unsigned difference from 0xFFFFFF00 to 0x10 is 0x110, or 272 ms,
// so it still steps.
TEST(MultiTap, OnlyTheSameKeyWithinTheStepTimeStepsTheLetter) {
    constexpr uint32_t kStep = platform::kMultiTapStepMs;
    const struct {
        const char* what;
        int firstKey;
        uint32_t firstAt;
        int key;
        uint32_t at;
        bool commitBetween;
        char16_t ch;
        bool replaces;
    } cases[] = {
        {"again at once", '2', 0, '2', 0, false, u'b', true},
        {"again just within the time", '2', 500, '2', 500 + kStep - 1, false, u'b', true},
        {"again after the time", '2', 500, '2', 500 + kStep, false, u'a', false},
        {"another key", '2', 0, '3', 10, false, u'd', false},
        {"the same key after a commit", '2', 0, '2', 10, true, u'a', false},
        {"across the clock's wrap", '2', 0xFFFFFF00u, '2', 0x10, false, u'b', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MultiTap tap;
        ASSERT_TRUE(tap.Press(c.firstKey, c.firstAt));
        EXPECT_TRUE(tap.pending());
        if (c.commitBetween) tap.Commit();
        auto letter = tap.Press(c.key, c.at);
        ASSERT_TRUE(letter);
        EXPECT_EQ(letter->ch, c.ch);
        EXPECT_EQ(letter->replaces, c.replaces);
    }
}

}  // namespace
