// The desktop backend: the device screen in an SDL2 window at an integer
// zoom, the keyboard as the phone's keypad and the mouse as the stylus. It
// is a module of its own, loaded only by a run with a window, so a headless
// run neither loads nor sets up the desktop's display and sound libraries.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/device.h"

namespace platform {

class SdlBackend final : public Backend {
public:
    // A window for the profile's screen; `scale` 0 picks the largest zoom
    // that fits the desktop. Nullptr with the reason when there is no display.
    static std::unique_ptr<SdlBackend> Create(const DeviceProfile& profile, int scale, std::string* error);
    ~SdlBackend() override;

    void Present(const ScreenImage& screen) override;
    bool NextEvent(InputEvent& event, int timeoutMs) override;

    int scale() const { return scale_; }

private:
    struct Window;
    SdlBackend(std::unique_ptr<Window> window, int scale);
    void SaveScreenshot();

    std::unique_ptr<Window> window_;
    int scale_;
    std::optional<std::chrono::steady_clock::time_point> noticeUntil_;  // the title names a screenshot until then
    bool closed_ = false;
};

// The module's one entry, looked up by name when the launcher loads it: a
// new backend, or nullptr with the reason.
using CreateSdlBackendFunction = Backend* (*)(const DeviceProfile* profile, int scale, std::string* error);
inline constexpr char kCreateSdlBackendName[] = "TintoraCreateSdlBackend";

}  // namespace platform

extern "C" platform::Backend* TintoraCreateSdlBackend(const platform::DeviceProfile* profile, int scale,
                                                      std::string* error);
