// State that belongs to the current device, dropped when the device shuts
// down, so the next device starts clean.
#pragma once

#include <memory>
#include <utility>

#include "platform/device.h"

namespace platform {

template <typename T>
class PerDevice {
public:
    // `adopted` runs when a device takes over state made before it existed
    // (the stock fonts learn the device's dpi then).
    constexpr PerDevice() = default;
    constexpr explicit PerDevice(void (*adopted)(T&)) : adopted_(adopted) {}

    // The state of the current device, made on first use; NULL when no
    // device exists.
    T* Get() {
        if (!Device::Exists()) return nullptr;
        if (device_ && device_ != &Device::Get()) Drop();
        return &Use();
    }

    // The state, made on first use even before any device exists (the
    // program's globals are built before the launcher makes its device);
    // such state goes with the first device that comes.
    T& Use() {
        if (!state_) state_ = std::make_unique<T>().release();
        if (Device::Exists() && device_ != &Device::Get()) {
            device_ = &Device::Get();
            device_->OnShutdown([this] { Drop(); });
            if (adopted_) adopted_(*state_);
        }
        return *state_;
    }

    // The state if it was made, without making it.
    T* IfMade() const { return state_; }

private:
    void Drop() {
        std::unique_ptr<T> dropped(std::exchange(state_, nullptr));
        device_ = nullptr;
    }

    // Plain pointers keep the holder without a destructor: static objects
    // still release their handles after main, when the state went with the
    // device and a destroyed holder would be read.
    Device* device_ = nullptr;
    T* state_ = nullptr;
    void (*adopted_)(T&) = nullptr;
};

}  // namespace platform
