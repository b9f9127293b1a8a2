/*
 * Keeps the current device, which other code reaches through Get, and runs the services around it:
 * input timing, waiting on descriptors, launches and notices. The constructor makes the new device
 * current; the destructor runs the shutdown callbacks and drops the backend before it clears that
 * pointer, so callbacks can still use Get. TapInput stamps the moment from which RunIdleTask
 * measures the quiet time.
 */
#include "platform/device.h"
#include "platform/host.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform {

namespace {
Device* g_device = nullptr;
}

uint32_t WallClockMs() {
    using namespace std::chrono;
    // Set by the first call, so the clock counts from then and not from the start of the process.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

char16_t KeypadCharacter(int key) { return key >= 'A' && key <= 'Z' ? char16_t(key - 'A' + 'a') : 0; }

std::string ProgramTitle(std::string_view line) {
    return line.empty() ? std::string(kProgramTitle) : std::string(line) + " - " + kProgramTitle;
}

std::string Device::DocumentTitle() const {
    const std::string title = ProgramTitle(WideToUtf8(DocumentName()));
    return DocumentModified() ? "*" + title : title;
}

Device::Device(DeviceOptions options) : options_(std::move(options)) {
    if (!options_.settingsFile) options_.settingsFile = options_.home / "settings.reg";
    g_device = this;
}

Device::~Device() {
    // Modules tear down in the reverse order of their start; the backend goes
    // last because their shutdown may still present or drain input.
    for (auto it = shutdown_.rbegin(); it != shutdown_.rend(); ++it) (*it)();
    shutdown_.clear();
    backend_.reset();
    // A device made later may have become the current one, and it must stay so.
    if (g_device == this) g_device = nullptr;
}

// Needs a current device; callers that may run without one ask Exists first.
Device& Device::Get() { return *g_device; }

bool Device::Exists() { return g_device != nullptr; }

void Device::SetBackend(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

uint32_t Device::InputClockMs() const { return backend_ ? backend_->InputClockMs() : WallClockMs(); }

void Device::AddIoSource(int fd, std::function<void()> onReadable) {
    // Keeps one source per descriptor: adding the same one again replaces its callback.
    RemoveIoSource(fd);
    ioSources_.push_back({fd, std::move(onReadable)});
}

void Device::RemoveIoSource(int fd) {
    std::erase_if(ioSources_, [fd](const IoSource& s) { return s.fd == fd; });
}

bool Device::PollIo(int timeoutMs) {
    if (ioSources_.empty()) {
        // With no descriptors, poll serves as a plain sleep. A negative timeout returns at once
        // here, since nothing could ever end the wait.
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    std::vector<pollfd> fds;
    fds.reserve(ioSources_.size());
    for (const IoSource& s : ioSources_) fds.push_back({s.fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return false;
    // A callback may add or remove sources, so look each ready one up again.
    bool ran = false;
    for (const pollfd& p : fds) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto it = std::find_if(ioSources_.begin(), ioSources_.end(), [&](const IoSource& s) { return s.fd == p.fd; });
        if (it == ioSources_.end()) continue;
        // Calls a copy, because a callback that removes its own source would otherwise destroy the
        // function while it runs.
        auto callback = it->onReadable;
        callback();
        ran = true;
    }
    return ran;
}

void Device::TapInput(const InputEvent& event) {
    lastInput_ = std::chrono::steady_clock::now();
    if (inputTap_) inputTap_(event);
}

int Device::RunIdleTask() {
    // -1 tells the caller that no idle task is set.
    if (!idleTask_) return -1;
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastInput_);
    return idleTask_(quiet.count());
}

void Device::OnShutdown(std::function<void()> callback) { shutdown_.push_back(std::move(callback)); }

void Device::RecordLaunch(std::u16string line) { launches_.push_back(std::move(line)); }

void Device::ShowNotice(std::u16string text) {
    // The backend sees the text before the next line moves it away.
    if (backend_) backend_->ShowNotice(text);
    notices_.push_back(std::move(text));
}

}  // namespace platform

void ShowHostNotice(LPCWSTR text) {
    if (text && platform::Device::Exists()) platform::Device::Get().ShowNotice(std::u16string(text));
}
