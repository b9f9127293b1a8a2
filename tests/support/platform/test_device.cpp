/*
 * Builds a headless device over a new temporary home and deletes that home when the test object
 * dies.
 */
#include "support/platform/test_device.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in the string's own buffer, so pattern then holds the real
    // folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

TestDevice::TestDevice(const std::string& profile, std::vector<platform::Mount> mounts) {
    home_ = MakeTempDir("tintora-test");
    platform::DeviceOptions options;
    options.profile = *platform::FindProfile(profile);
    options.home = home_;
    options.mounts = std::move(mounts);
    device_ = std::make_unique<platform::Device>(std::move(options));
    auto backend = std::make_unique<platform::HeadlessBackend>();
    // Taken before the move empties the unique_ptr; the device owns the backend from then on.
    backend_ = backend.get();
    device_->SetBackend(std::move(backend));
}

TestDevice::~TestDevice() {
    // The device is destroyed while its home still exists.
    device_.reset();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
}

}  // namespace testing_support
