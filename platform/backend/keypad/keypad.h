// The phone's keypad drawn beside its screen on a desktop, shared by the
// desktop backends: which buttons a profile has and where (in device
// pixels, the keypad's top-left at 0,0, laid out below a screen as wide as
// the profile's), which button a point falls on, the pressed and hovered
// button, and its picture at any integer zoom in a plain 0x00RRGGBB buffer.
// A backend turns a press into the button's key-down and the release into
// its key-up; the device sees only the keys a phone sends.
//
//   Keypad pad(profile);
//   int b = pad.HitTest(x / zoom, y / zoom);     // -1: no button
//   pad.SetPressed(b);  pad.keys()[b].deviceKey  // VK_F1, VK_UP, '5', ...
//   pad.SetSoftKeyLabels(u"Save", u"Menu");
//   std::vector<uint32_t> px(pad.width() * zoom * pad.height() * zoom);
//   pad.Draw(px, zoom);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/device.h"

namespace platform::keypad {

struct Button {
    int deviceKey;            // virtual-key code it sends
    int x, y, width, height;  // device pixels from the keypad's top-left
};

// The desktop's keypad has short rows under a row of soft keys; the touch
// keypad, for a finger, rows tall enough to hit, with the soft keys beside
// the navigation pad's Up as on a phone.
enum class Layout { kDesktop, kTouch };

class Keypad {
public:
    // Telephone profiles get soft keys, the navigation pad with its centre,
    // Back and 0-9, * and #; a telephone with a keyboard the letter keys the
    // program uses (Q to P and A) in place of the number keys; the Pocket
    // PC profile its hardware buttons: soft keys and the navigation pad.
    explicit Keypad(const DeviceProfile& profile, Layout layout = Layout::kDesktop);

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const Button> buttons() const { return buttons_; }

    // The button under a point in device pixels from the keypad's
    // top-left; -1 when none.
    int HitTest(int x, int y) const;

    // What the picture shows; true when that changed (draw again).
    bool SetPressed(int button);
    bool SetHover(int button);
    bool SetSoftKeyLabels(std::u16string left, std::u16string right);
    int pressed() const { return pressed_; }
    int hover() const { return hover_; }

    // Draws the whole keypad at `zoom` into `pixels`, rows of width() * zoom
    // pixels, height() * zoom rows.
    void Draw(std::span<uint32_t> pixels, int zoom) const;

private:
    std::u16string Label(const Button& button) const;

    std::vector<Button> buttons_;
    int width_ = 0;
    int height_ = 0;
    int pressed_ = -1;
    int hover_ = -1;
    std::u16string softKeys_[2];
};

// Whether a held button repeats. The number keys do not: held, they are one
// press, as a text field takes each press of them as a step of a letter.
bool Repeats(int deviceKey);

// A button held down with the mouse or a finger repeats as a held key does:
// the first repeat after kHoldRepeatDelay, then one every kHoldRepeatInterval.
inline constexpr std::chrono::milliseconds kHoldRepeatDelay{500};
inline constexpr std::chrono::milliseconds kHoldRepeatInterval{33};

// When the button held down repeats next. A machine that fell behind does
// not make up the repeats it missed.
class HoldRepeat {
public:
    using Clock = std::chrono::steady_clock;
    void Start(Clock::time_point now) { next_ = now + kHoldRepeatDelay; }
    void Stop() { next_.reset(); }
    bool held() const { return next_.has_value(); }
    // True once for each repeat that is due at `now`.
    bool Due(Clock::time_point now);
    // Milliseconds until the next repeat (0 when due); nothing while no
    // button is held.
    std::optional<long long> WaitMs(Clock::time_point now) const;

private:
    std::optional<Clock::time_point> next_;
};

// The body colour around the screen and the keypad.
inline constexpr uint32_t kBodyColour = 0x17191D;

// Where the screen and the keypad go in a window: the largest integer zoom
// at which both fit (at least 1), centred; in window pixels.
struct Face {
    int zoom = 1;
    int screenX = 0, screenY = 0;
    int keypadX = 0, keypadY = 0;  // keypad below the screen
};
// The window size that shows the face at `zoom` with nothing around it.
std::pair<int, int> FaceSize(const DeviceProfile& profile, const Keypad* keypad, int zoom);
Face FitFace(const DeviceProfile& profile, const Keypad* keypad, int windowWidth, int windowHeight);

// What lies under a point of the window: whether it is on the device
// screen, the screen pixel (kept to the screen, where a stylus dragged off
// it stays), and the keypad button (-1: none, or no keypad shown).
struct FacePoint {
    bool onScreen = false;
    int screenX = 0, screenY = 0;
    int button = -1;
};
FacePoint Locate(const Face& face, const DeviceProfile& profile, const Keypad* keypad, int x, int y);

}  // namespace platform::keypad
