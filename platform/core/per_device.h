// State that belongs to the current device: made on first use, dropped when
// the device shuts down, so the next device starts clean.
#pragma once

#include <memory>

#include "platform/device.h"

namespace platform {

template <typename T>
class PerDevice {
public:
    // NULL when no device exists.
    T* Get() {
        if (!Device::Exists()) return nullptr;
        Device& device = Device::Get();
        if (!state_ || device_ != &device) {
            device_ = &device;
            state_ = std::make_unique<T>();
            device.OnShutdown([this] {
                state_.reset();
                device_ = nullptr;
            });
        }
        return state_.get();
    }
    // The state if it was made, without making it.
    T* IfMade() { return (Device::Exists() && device_ == &Device::Get()) ? state_.get() : nullptr; }

private:
    Device* device_ = nullptr;
    std::unique_ptr<T> state_;
};

}  // namespace platform
