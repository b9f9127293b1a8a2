// The SDL2 backend's module, loaded for a run with a window: beside the
// launcher in a build folder, or in the installed library folder.
#pragma once

#include <memory>
#include <string>

#include "backend/sdl/sdl_backend.h"
#include "platform/device.h"

namespace launcher {

class DesktopModule {
public:
    DesktopModule() = default;
    ~DesktopModule();  // after every backend it made is gone
    DesktopModule(const DesktopModule&) = delete;
    DesktopModule& operator=(const DesktopModule&) = delete;

    // A window for the profile's screen; nullptr with the reason when the
    // module cannot be loaded or there is no display.
    std::unique_ptr<platform::Backend> CreateBackend(const platform::DeviceProfile& profile,
                                                     const platform::SdlBackend::Settings& settings,
                                                     std::string* error);

private:
    void* handle_ = nullptr;
};

}  // namespace launcher
