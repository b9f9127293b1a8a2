// A device for one test: a temporary home, a profile, the headless backend.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/headless.h"

namespace testing_support {

class TestDevice {
public:
    explicit TestDevice(const std::string& profile = "smartphone", std::vector<platform::Mount> mounts = {});
    ~TestDevice();

    platform::Device& device() { return *device_; }
    platform::HeadlessBackend& input() { return *backend_; }
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
    std::unique_ptr<platform::Device> device_;
    platform::HeadlessBackend* backend_ = nullptr;
};

// A fresh empty folder under the system's temporary folder.
std::filesystem::path MakeTempDir(const std::string& prefix);

}  // namespace testing_support
