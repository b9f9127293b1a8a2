// Letters from a phone's number keys, as its text fields type them: each
// key holds a few letters and its digit (2: a, b, c, 2); pressing the same
// key again within kMultiTapStepMs steps the letter just typed to the next
// one, and any other key, or a pause, keeps it.
//
//   MultiTap tap;
//   tap.Press('2', 0);      // {u'a', false}: type a
//   tap.Press('2', 300);    // {u'b', true}: b in place of a
//   tap.Press('2', 2000);   // {u'a', false}: the b stays, a new a
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::controls {

// What number key `key` ('0' to '9') types, in order; empty for other keys.
std::u16string_view MultiTapLetters(int key);

class MultiTap {
public:
    struct Letter {
        char16_t ch;
        bool replaces;  // takes the place of the pending letter
    };
    // A press of `key` at `timeMs` on the input clock; nothing for a key
    // that is not a number key.
    std::optional<Letter> Press(int key, uint32_t timeMs);
    // The pending letter stays as it is; the next press starts a new one.
    void Commit() { key_ = 0; }
    bool pending() const { return key_ != 0; }

private:
    int key_ = 0;  // the key of the pending letter, 0: none
    size_t index_ = 0;
    uint32_t timeMs_ = 0;
};

}  // namespace platform::controls
