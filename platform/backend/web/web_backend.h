// The browser backend: the device screen on the page's canvas at an integer
// zoom, the keyboard as the phone's keypad, the pointer (mouse, pen or
// finger) as the stylus. It yields to the browser while the program waits
// for input (the build's asynchronous unwinding), so the program's nested
// modal loops run unchanged. Pictures from the person's disk (the page's
// "Open from disk" control, or a file dropped on the page) land in the
// device's pictures folder and are handed to the program as a second start
// hands over its path; "Save to disk" brings the document's file down.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace platform {

class WebBackend final : public Backend {
public:
    // Hands a device path to the running program, as a second start would.
    using HandOver = std::function<void(const std::u16string& devicePath)>;
    // The device path of the program's document, if it has one.
    using DocumentPath = std::function<std::optional<std::u16string>()>;
    // Runs before the device's folders are written back to the browser's
    // storage, so that state the program keeps in memory reaches them.
    using BeforeStore = std::function<void()>;

    WebBackend(HandOver handOver, DocumentPath documentPath, BeforeStore beforeStore);
    ~WebBackend() override;

    // Mounts the browser's persistent storage at `folder` and reads back what
    // an earlier visit left there; false (with the reason) when the browser
    // keeps nothing, in which case the folder lasts only as long as the tab.
    static bool MountStorage(const std::filesystem::path& folder, std::string* reason);
    // Tells the page that the program has ended.
    static void ShowEnded(int status);

    void Present(const ScreenImage& screen) override;
    bool NextEvent(InputEvent& event, int timeoutMs) override;

    // Called from the page.
    void Receive(const std::string& name, const uint8_t* bytes, size_t size);
    std::string DocumentFile() const;

private:
    bool HandOverArrivals();

    HandOver handOver_;
    DocumentPath documentPath_;
    BeforeStore beforeStore_;
    std::vector<uint8_t> rgba_;
    std::vector<std::u16string> arrivals_;
    bool unstored_ = false;  // input arrived since the folders were last stored
    std::chrono::steady_clock::time_point lastYield_;
};

}  // namespace platform
