// The desktop keypad: its buttons on each profile, hit-testing, the window
// face at a zoom, the key map, and its picture.
#include <gtest/gtest.h>

#include <set>

#include "platform/backend/keypad/keymap.h"
#include "platform/backend/keypad/keypad.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

using platform::keypad::Keypad;

// A set, so the order in which a keypad lists its buttons plays no part in the comparison.
std::set<int> KeysOf(const Keypad& pad) {
    std::set<int> keys;
    for (const auto& b : pad.buttons()) keys.insert(b.deviceKey);
    return keys;
}

TEST(Keypad, EveryProfileGetsItsButtonsInsideTheKeypadWithoutOverlap) {
    const std::set<int> phone = {VK_F1, VK_F2, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_ESCAPE, VK_F8, VK_F9,
                                 '0',   '1',   '2',   '3',     '4',     '5',      '6',       '7',       '8',   '9'};
    const std::set<int> pocketPc = {VK_F1, VK_F2, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN};
    // The letters the qwerty profile's toolbox labels name.
    const std::set<int> qwerty = {VK_F1, VK_F2, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_ESCAPE, 'Q', 'W',
                                  'E',   'R',   'T',   'Y',     'U',     'I',      'O',       'P',       'A'};
    for (const platform::DeviceProfile& profile : platform::Profiles()) {
        Keypad pad(profile);
        // Any profile other than these two is expected to have the full phone keypad, so a new
        // profile with other buttons needs its own set here.
        const std::set<int>& expected = profile.name == "pocketpc"            ? pocketPc
                                        : profile.name == "smartphone-qwerty" ? qwerty
                                                                              : phone;
        EXPECT_EQ(KeysOf(pad), expected) << profile.name;
        EXPECT_EQ(pad.width(), profile.screenWidth) << profile.name;
        // HitTest answers with an index into this list, so the loop compares it with i and not
        // with the key.
        const auto buttons = pad.buttons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const auto& b = buttons[i];
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= pad.width() && b.y + b.height <= pad.height())
                << profile.name << " button " << b.deviceKey;
            // The middle of each button hits that button and no other.
            EXPECT_EQ(pad.HitTest(b.x + b.width / 2, b.y + b.height / 2), int(i)) << profile.name;
            // A button covers x up to but not including x + width: one at 10 that is 20 wide takes
            // columns 10 to 29, and 30 is already outside.
            EXPECT_NE(pad.HitTest(b.x + b.width, b.y + b.height / 2), int(i)) << "the right edge is outside";
            // Its hover names a desktop key: a letter key its letter.
            EXPECT_FALSE(platform::keypad::DesktopKeysFor(b.deviceKey).empty()) << profile.name << " " << b.deviceKey;
        }
        EXPECT_EQ(pad.HitTest(0, 0), -1) << "the margin is no button";
        EXPECT_EQ(pad.HitTest(-1, 10), -1);
        // Rows run from 0 to height - 1, so this is the first one below the keypad.
        EXPECT_EQ(pad.HitTest(10, pad.height()), -1);
    }
}

TEST(Keypad, TheFaceTakesTheLargestZoomThatFitsAndIsCentred) {
    const platform::DeviceProfile profile = *platform::FindProfile("smartphone");
    Keypad pad(profile);
    // At zoom 1 the face is the 240 x 320 screen with the keypad right below it, so its height is
    // the sum of both.
    auto [w1, h1] = platform::keypad::FaceSize(profile, &pad, 1);
    EXPECT_EQ(w1, 240);
    EXPECT_EQ(h1, 320 + pad.height());
    struct Case {
        int windowWidth, windowHeight, zoom;
    };
    // One pixel short of double width, 479, stays at zoom 1, while exactly double gives 2. The
    // window of 3 * 240 + 50 takes zoom 3 and leaves 25 pixels on each side. A 10 x 10 window
    // can't hold the face at all, yet the zoom does not fall below 1.
    for (Case c : {Case{w1, h1, 1}, Case{2 * w1 - 1, 2 * h1, 1}, Case{2 * w1, 2 * h1, 2}, Case{3 * w1 + 50, 3 * h1, 3},
                   Case{10, 10, 1}}) {
        platform::keypad::Face face = platform::keypad::FitFace(profile, &pad, c.windowWidth, c.windowHeight);
        EXPECT_EQ(face.zoom, c.zoom) << c.windowWidth << "x" << c.windowHeight;
        // A window narrower than the face has no margin to share out, so the 10 x 10 case skips
        // the centring check.
        if (c.windowWidth >= w1 * c.zoom) {
            EXPECT_EQ(face.screenX, (c.windowWidth - w1 * c.zoom) / 2);
        }
        EXPECT_EQ(face.keypadY, face.screenY + 320 * face.zoom);
    }
    // Without the keypad the screen alone decides.
    EXPECT_EQ(platform::keypad::FitFace(profile, nullptr, 480, 640).zoom, 2);
}

// The whole name has to match: "ArrowLeftx" gives key 0 just as an unknown or empty name does.
// Both "a" and "A" are the key 'A' and differ only in the character, and Ctrl keeps the key but
// takes the character away.
TEST(KeyMap, DesktopKeysBecomePhoneKeys) {
    struct Case {
        const char* key;
        bool ctrl;
        int deviceKey;
        char16_t ch;
    };
    for (Case c :
         {Case{"ArrowLeft", false, VK_LEFT, 0}, Case{"Enter", false, VK_RETURN, 0}, Case{"F1", false, VK_F1, 0},
          Case{"F2", false, VK_F2, 0}, Case{"Escape", false, VK_ESCAPE, 0}, Case{"Backspace", false, VK_ESCAPE, 0},
          Case{"*", false, VK_F8, 0}, Case{"#", false, VK_F9, 0}, Case{"7", false, '7', u'7'},
          Case{" ", false, VK_SPACE, u' '}, Case{"a", false, 'A', u'a'}, Case{"A", false, 'A', u'A'},
          Case{"a", true, 'A', 0}, Case{"F3", false, 0, 0}, Case{"ArrowLeftx", false, 0, 0}, Case{"", false, 0, 0}}) {
        platform::keypad::DeviceKey k = platform::keypad::MapDesktopKey(c.key, c.ctrl);
        EXPECT_EQ(k.key, c.deviceKey) << c.key;
        EXPECT_EQ(k.ch, c.ch) << c.key;
    }
    // Two desktop keys lead to this one, and the text for the hover names both.
    EXPECT_EQ(platform::keypad::DesktopKeysFor(VK_ESCAPE), "Esc / Backspace");
    EXPECT_EQ(platform::keypad::DesktopKeysFor(VK_F1), "F1");
}

TEST(Keypad, PressedAndHoveredButtonsLookDifferentAndTheHoverNamesTheDesktopKey) {
    testing_support::TestDevice device;
    Keypad pad(device.device().profile());
    pad.SetSoftKeyLabels(u"Save", u"Menu");
    const int zoom = 2;
    // Draws into a buffer of the caller's, which must hold the keypad at the zoom: twice the width
    // times twice the height here.
    auto draw = [&] {
        std::vector<uint32_t> pixels(size_t(pad.width() * zoom) * size_t(pad.height() * zoom));
        pad.Draw(pixels, zoom);
        return pixels;
    };
    // Cuts one button out of a picture. Button positions are unzoomed, so both edges are
    // multiplied: x 5 and width 30 become columns 10 to 69 at zoom 2. A row is pad.width() * zoom
    // pixels long.
    auto region = [&](const std::vector<uint32_t>& pixels, int button) {
        const auto& b = pad.buttons()[size_t(button)];
        std::vector<uint32_t> out;
        for (int y = b.y * zoom; y < (b.y + b.height) * zoom; ++y)
            for (int x = b.x * zoom; x < (b.x + b.width) * zoom; ++x)
                out.push_back(pixels[size_t(y * pad.width() * zoom + x)]);
        return out;
    };
    const std::vector<uint32_t> plain = draw();
    EXPECT_EQ(plain[0], platform::keypad::kBodyColour);
    // The setters report whether anything changed. No button is pressed yet, so setting none again
    // is false, while pressing button 0 is true.
    EXPECT_FALSE(pad.SetPressed(-1));
    EXPECT_TRUE(pad.SetPressed(0));
    const std::vector<uint32_t> pressed = draw();
    EXPECT_NE(region(pressed, 0), region(plain, 0));
    EXPECT_EQ(region(pressed, 1), region(plain, 1)) << "only the pressed button changes";
    // Released first, so that the difference found next comes from the hover alone.
    pad.SetPressed(-1);
    EXPECT_TRUE(pad.SetHover(0));
    EXPECT_NE(region(draw(), 0), region(plain, 0));
    // New soft-key labels change the soft keys' pictures.
    pad.SetHover(-1);
    EXPECT_TRUE(pad.SetSoftKeyLabels(u"Done", u"Cancel"));
    EXPECT_FALSE(pad.SetSoftKeyLabels(u"Done", u"Cancel"));
    // Press and hover are both cleared by now, so only the new label can make button 0 differ from
    // the first picture.
    EXPECT_NE(region(draw(), 0), region(plain, 0));
}

}  // namespace
