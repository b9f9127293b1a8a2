#include "backend/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <system_error>

#include "backend/web/key_map.h"
#include "platform/internal/files.h"

// The page's side (web_backend.js) keeps the queue of input events, draws the
// frames and talks to the browser's storage; these are the calls into it.

EM_JS(int, TakePageEvent, (int* fields, char* key, int keySize), {
    return Module.tintoraWeb.take(fields, key, keySize);
});
EM_ASYNC_JS(int, WaitForPage, (int timeoutMs), {
    return await Module.tintoraWeb.wait(timeoutMs);
});
EM_JS(void, ShowFrame, (const uint8_t* rgba, int width, int height), {
    Module.tintoraWeb.show(rgba, width, height);
});
EM_ASYNC_JS(char*, MountPageStorage, (const char* folder), {
    const reason = await Module.tintoraWeb.mount(UTF8ToString(folder));
    return reason ? allocateUTF8(reason) : 0;
});
EM_JS(void, StorePageFolders, (), { Module.tintoraWeb.store(); });
EM_JS(void, TellPage, (const char* text), { Module.tintoraWeb.status(UTF8ToString(text)); });
EM_JS(void, EndPage, (int status), { Module.tintoraWeb.ended(status); });

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// After this long without input, what the program wrote goes to the
// browser's storage.
constexpr int kStoreDelayMs = 300;
// A program that polls without waiting still yields this often, so the page
// shows its progress and its input arrives.
constexpr auto kLongestBusy = std::chrono::milliseconds(50);

// A page event is its kind and these fields: repeat, ctrl, shift, x, y.
enum PageEventKind { kNone = 0, kKeyDown, kKeyUp, kPointerDown, kPointerMove, kPointerUp };
constexpr int kFieldCount = 5;
constexpr int kKeyNameSize = 32;

constexpr std::u16string_view kPicturesFolder = u"\\My Documents\\My Pictures";

WebBackend* g_current = nullptr;

// A name the device can hold for a file the person picked: the base name,
// with the characters that device paths do not allow replaced.
std::u16string DeviceFileName(const std::string& name) {
    std::u16string wide = Utf8ToWide(name.substr(name.find_last_of("/\\") + 1));
    for (char16_t& c : wide) {
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
    }
    while (!wide.empty() && (wide.back() == u'.' || wide.back() == u' ')) wide.pop_back();
    return wide.empty() ? u"Picture" : wide;
}

// "photo.jpg", else "photo 2.jpg", "photo 3.jpg" ...: a file already in the
// folder is never overwritten by one that arrives.
std::optional<std::u16string> FreeDevicePath(const std::u16string& name) {
    size_t dot = name.rfind(u'.');
    std::u16string stem = dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
    std::u16string extension = stem.size() == name.size() ? u"" : name.substr(stem.size());
    for (int n = 1; n < 1000; ++n) {
        std::u16string candidate = n == 1 ? name : stem + u" " + Utf8ToWide(std::to_string(n)) + extension;
        std::u16string devicePath = std::u16string(kPicturesFolder) + u"\\" + candidate;
        std::optional<std::filesystem::path> host = files::DeviceToHost(devicePath);
        std::error_code ec;
        if (host && !std::filesystem::exists(*host, ec)) return devicePath;
    }
    return std::nullopt;
}

}  // namespace

WebBackend::WebBackend(HandOver handOver, DocumentPath documentPath, BeforeStore beforeStore)
    : handOver_(std::move(handOver)), documentPath_(std::move(documentPath)), beforeStore_(std::move(beforeStore)) {
    g_current = this;
}

WebBackend::~WebBackend() {
    if (g_current == this) g_current = nullptr;
}

bool WebBackend::MountStorage(const std::filesystem::path& folder, std::string* reason) {
    char* failure = MountPageStorage(folder.c_str());
    if (!failure) return true;
    if (reason) *reason = failure;
    free(failure);
    return false;
}

void WebBackend::ShowEnded(int status) { EndPage(status); }

void WebBackend::Present(const ScreenImage& screen) {
    size_t count = size_t(screen.width) * size_t(screen.height);
    if (screen.width <= 0 || screen.height <= 0 || screen.pixels.size() < count) return;
    rgba_.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = screen.pixels[i];
        rgba_[i * 4] = uint8_t(p >> 16);
        rgba_[i * 4 + 1] = uint8_t(p >> 8);
        rgba_[i * 4 + 2] = uint8_t(p);
        rgba_[i * 4 + 3] = 0xFF;
    }
    ShowFrame(rgba_.data(), screen.width, screen.height);
}

bool WebBackend::HandOverArrivals() {
    if (arrivals_.empty()) return false;
    // The hand-over may run a nested loop (an error box), which asks for
    // input again: the list is taken first.
    std::vector<std::u16string> arrived = std::move(arrivals_);
    arrivals_.clear();
    for (const std::u16string& path : arrived) handOver_(path);
    unstored_ = true;
    return true;
}

bool WebBackend::NextEvent(InputEvent& event, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (HandOverArrivals()) return false;
        std::array<int, kFieldCount> fields{};
        std::array<char, kKeyNameSize> key{};
        int kind = TakePageEvent(fields.data(), key.data(), int(key.size()));
        if (kind != kNone) {
            event = InputEvent{};
            event.repeat = fields[0] != 0;
            event.ctrl = fields[1] != 0;
            event.shift = fields[2] != 0;
            event.x = fields[3];
            event.y = fields[4];
            switch (kind) {
                case kKeyDown:
                case kKeyUp: {
                    web::PhoneKey phone = web::MapKey(key.data());
                    if (!phone.key) continue;
                    event.kind = kind == kKeyDown ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                    event.key = phone.key;
                    event.ch = kind == kKeyDown && !event.ctrl ? phone.ch : 0;
                    break;
                }
                case kPointerDown: event.kind = InputEvent::Kind::StylusDown; break;
                case kPointerMove: event.kind = InputEvent::Kind::StylusMove; break;
                default: event.kind = InputEvent::Kind::StylusUp; break;
            }
            unstored_ = true;
            return true;
        }

        int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (timeoutMs >= 0 && elapsed >= timeoutMs) {
            if (Clock::now() - lastYield_ < kLongestBusy) return false;
            WaitForPage(0);
            lastYield_ = Clock::now();
            continue;
        }
        int left = timeoutMs < 0 ? -1 : timeoutMs - elapsed;
        bool storeDue = unstored_ && (left < 0 || left >= kStoreDelayMs);
        bool woken = WaitForPage(storeDue ? kStoreDelayMs : left) != 0;
        lastYield_ = Clock::now();
        if (!woken && storeDue) {
            if (beforeStore_) beforeStore_();
            StorePageFolders();
            unstored_ = false;
        }
    }
}

void WebBackend::Receive(const std::string& name, const uint8_t* bytes, size_t size) {
    std::u16string fileName = DeviceFileName(name);
    std::optional<std::u16string> devicePath = FreeDevicePath(fileName);
    std::optional<std::filesystem::path> host = devicePath ? files::DeviceToHost(*devicePath) : std::nullopt;
    if (!host) {
        TellPage(("No room for " + WideToUtf8(fileName) + " in the pictures folder.").c_str());
        return;
    }
    std::ofstream out(*host, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    out.close();
    if (!out) {
        std::error_code ec;
        std::filesystem::remove(*host, ec);
        TellPage(("Could not store " + WideToUtf8(fileName) + " in the device.").c_str());
        return;
    }
    arrivals_.push_back(*devicePath);
}

std::string WebBackend::DocumentFile() const {
    std::optional<std::u16string> path = documentPath_ ? documentPath_() : std::nullopt;
    std::optional<std::filesystem::path> host = path ? files::DeviceToHost(*path) : std::nullopt;
    std::error_code ec;
    return host && std::filesystem::is_regular_file(*host, ec) ? host->string() : std::string();
}

}  // namespace platform

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void tintora_web_receive(const char* name, const uint8_t* bytes, int size) {
    if (platform::g_current && name && (bytes || size == 0) && size >= 0)
        platform::g_current->Receive(name, bytes, size_t(size));
}

// The browser-side path of the document's file; empty when it has none.
EMSCRIPTEN_KEEPALIVE const char* tintora_web_document_file() {
    static std::string path;
    path = platform::g_current ? platform::g_current->DocumentFile() : std::string();
    return path.c_str();
}

}
