// The desktop backend: a phone in an SDL2 window. The device screen and the
// keypad below it (platform/backend/keypad) are drawn at the largest integer
// zoom that fits the window, centred on the phone's body colour; the
// keyboard goes through the shared key map, the mouse is the stylus on the
// screen and presses keypad buttons below it; files dropped on the window
// are handed to the program as a second start hands its path; the title
// names the document; the program's copy goes to the desktop's clipboard.
// It is a module of its own, loaded only by a run with a window, so a
// headless run neither loads nor sets up the desktop's display and sound
// libraries.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/keypad/keypad.h"
#include "platform/device.h"

namespace platform {

namespace desktop {
class X11Clipboard;
}

class SdlBackend final : public Backend {
public:
    struct Settings {
        int scale = 0;                       // 0: the largest zoom that fits the desktop
        std::optional<bool> keypad;          // unset: as the settings file keeps it (on at first)
        std::filesystem::path settingsFile;  // the desktop's own settings; empty: none kept
    };
    // A window for the profile's screen; nullptr with the reason when there
    // is no display.
    static std::unique_ptr<SdlBackend> Create(const DeviceProfile& profile, const Settings& settings,
                                              std::string* error);
    ~SdlBackend() override;

    void Present(const ScreenImage& screen) override;
    bool NextEvent(InputEvent& event, int timeoutMs) override;
    void OfferClipboardPicture(std::shared_ptr<const ClipboardPicture> picture) override;
    std::vector<std::string> ClipboardPictureTypes() override;
    ClipboardBytes ReadClipboard(const std::string& type, size_t limit) override;
    // In the title for a moment.
    void ShowNotice(const std::u16string& text) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Window;
    SdlBackend(std::unique_ptr<Window> window, const DeviceProfile& profile, const Settings& settings,
               bool keypadShown);

    // One SDL event: queues the device's inputs it makes.
    void Handle(const void* sdlEvent);
    void HandleKey(const void* sdlEvent);
    void HandleButton(bool down, int x, int y);
    void HandleMotion(int x, int y);
    void PressButton(int button);
    void ReleaseButton();
    // With Ctrl and Shift as `mod` (SDL's modifier bits) has them: a key's
    // own event's, since the state now may be that of keys pressed after it.
    void QueueKey(int key, char16_t ch, bool down, bool repeat, unsigned mod, bool fromKeypad = false);

    void Relayout();
    // The window may not shrink below the face at zoom 1.
    void KeepMinimumSize();
    void Render();
    // The title names the document, or for a moment a notice; composed here
    // alone.
    void UpdateTitle();
    // The title says `text` for `howLong`, then names the document again.
    void ShowTitleNotice(std::string text, Clock::duration howLong);
    void SaveScreenshot();
    void ToggleKeypad();
    void StepZoom(int step);
    // A smaller zoom when the window at this one does not fit its display,
    // and the window moved back inside the display's usable bounds.
    void FitToDisplay();
    // The window, of this size on the display, moved so that it lies
    // within the display's usable bounds.
    void MoveOntoDisplay(int display, int width, int height);
    const keypad::Keypad* ShownKeypad() const { return keypadShown_ ? &keypad_ : nullptr; }

    std::unique_ptr<Window> window_;
    DeviceProfile profile_;
    Settings settings_;
    keypad::Keypad keypad_;
    bool keypadShown_;
    keypad::Face face_;
    std::vector<uint32_t> screen_;
    std::vector<uint32_t> keypadPixels_;
    bool keypadDirty_ = true;
    std::deque<InputEvent> pending_;
    bool stylusDown_ = false;
    keypad::HoldRepeat repeat_;  // while a keypad button is held
    struct Notice {
        std::string text;
        Clock::time_point until;
    };
    std::optional<Notice> notice_;
    std::unique_ptr<desktop::X11Clipboard> clipboard_;  // null without an X display
    std::string title_;
    bool closed_ = false;
};

// The module's one entry, looked up by name when the launcher loads it: a
// new backend, or nullptr with the reason.
using CreateSdlBackendFunction = Backend* (*)(const DeviceProfile* profile, const SdlBackend::Settings* settings,
                                              std::string* error);
inline constexpr char kCreateSdlBackendName[] = "TintoraCreateSdlBackend";

}  // namespace platform

extern "C" platform::Backend* TintoraCreateSdlBackend(const platform::DeviceProfile* profile,
                                                      const platform::SdlBackend::Settings* settings,
                                                      std::string* error);
