// A device for a fuzzer run: one home for the whole process, and a device
// file the reader under test opens.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/internal/files.h"

namespace fuzz_support {

inline platform::Device& FuzzDevice() {
    static std::unique_ptr<platform::Device> device = [] {
        std::string home = (std::filesystem::temp_directory_path() / "tintora-fuzz-XXXXXX").string();
        if (!mkdtemp(home.data())) std::abort();
        platform::DeviceOptions options;
        options.profile = *platform::FindProfile("smartphone");
        options.home = home;
        auto made = std::make_unique<platform::Device>(options);
        made->SetBackend(std::make_unique<platform::HeadlessBackend>());
        platform::files::PrepareDeviceRoot();
        return made;
    }();
    return *device;
}

// Writes the bytes to "\fuzz.bin" of the device and returns that path.
inline const char16_t* WriteDeviceFile(const uint8_t* data, size_t size) {
    FuzzDevice();
    static const std::filesystem::path host = *platform::files::DeviceToHost(u"\\fuzz.bin");
    std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return u"\\fuzz.bin";
}

}  // namespace fuzz_support
