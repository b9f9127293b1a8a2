#include "backend/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <span>
#include <system_error>

#include "backend/headless/screen_truth.h"
#include "backend/keypad/keymap.h"
#include "platform/internal/files.h"
#include "platform/internal/windowing.h"

// The page's side (web_backend.js) keeps the queue of input events, draws the
// frames and talks to the browser's storage; these are the calls into it.

// The calls are written in JavaScript, which the C++ layout would break.
// clang-format off
EM_JS(int, TakePageEvent, (int* fields, char* key, int keySize), {
    return Module.tintoraWeb.take(fields, key, keySize);
});
EM_ASYNC_JS(int, WaitForPage, (int timeoutMs), {
    return await Module.tintoraWeb.wait(timeoutMs);
});
// One turn of the page's event loop: it paints, and queues what arrived.
EM_ASYNC_JS(void, YieldToPage, (), { await new Promise((resolve) => setTimeout(resolve, 0)); });
EM_JS(void, ShowScreen, (const uint8_t* rgba, int width, int height), {
    Module.tintoraWeb.showScreen(rgba, width, height);
});
EM_JS(void, ShowKeypad, (const uint8_t* rgba, int width, int height), {
    Module.tintoraWeb.showKeypad(rgba, width, height);
});
EM_JS(int, PageIsTouch, (), { return Module.tintoraWeb.touch() ? 1 : 0; });
EM_JS(void, ShowDesktopKeys, (const char* hint), { Module.tintoraWeb.desktopKeys(UTF8ToString(hint)); });
EM_ASYNC_JS(char*, MountPageStorage, (const char* folder), {
    const reason = await Module.tintoraWeb.mount(UTF8ToString(folder));
    return reason ? allocateUTF8(reason) : 0;
});
EM_JS(void, StorePageFolders, (), { Module.tintoraWeb.store(); });
EM_JS(void, TellPage, (const char* text), { Module.tintoraWeb.status(UTF8ToString(text)); });
EM_JS(void, ReportOnPage, (const char* text), { console.error(UTF8ToString(text)); });
EM_JS(void, PageArea, (int* size), { Module.tintoraWeb.area(size); });
EM_JS(void, ShowLayout, (const char* json), { Module.tintoraWeb.layout(JSON.parse(UTF8ToString(json))); });
EM_JS(void, EndPage, (int status), { Module.tintoraWeb.ended(status); });
EM_JS(void, TellPageOfScreenTruth, (), { Module.tintoraWeb.checksScreens = true; });
EM_JS(void, DownloadFromPage, (const char* file), { Module.tintoraWeb.download(UTF8ToString(file)); });
EM_JS(void, OfferPagePicture, (const uint8_t* png, int size), { Module.tintoraWeb.offerPicture(png, size); });
// The image types on the clipboard, a line each; null for none.
EM_ASYNC_JS(char*, PageClipboardTypes, (), {
    const types = await Module.tintoraWeb.clipboardTypes();
    return types ? allocateUTF8(types) : 0;
});
// The size read into *bytes (malloc'd), or a negative answer.
EM_ASYNC_JS(int, ReadPageClipboard, (const char* type, double limit, uint8_t** bytes), {
    return await Module.tintoraWeb.readClipboard(UTF8ToString(type), limit, bytes);
});
// clang-format on

namespace platform {

namespace {

// After this long without input, what the program wrote goes to the
// browser's storage.
constexpr int kStoreDelayMs = 300;
// A program busy for longer than this (a long run of posted work, which
// shows the screen now and then without waiting for input) yields when it
// shows the screen, so the page shows its progress.
constexpr auto kLongestBusy = std::chrono::milliseconds(50);

// A page event is its kind and these fields: repeat (for a pointer: whether
// it can hover, as a mouse can and a finger cannot), ctrl, shift, x, y (the
// pointer's canvas pixels; the page's room for the phone in device pixels
// for kArea).
enum PageEventKind { kNone = 0, kKeyDown, kKeyUp, kPointerDown, kPointerMove, kPointerUp, kArea, kSaveToDisk };
// The page's answer for a clipboard picture past the limit (any other
// negative answer: it cannot be had).
constexpr int kClipboardTooLarge = -2;
constexpr int kFieldCount = 5;
constexpr int kKeyNameSize = 32;

constexpr std::u16string_view kPicturesFolder = u"\\My Documents\\My Pictures";
// How many files of one name may arrive before the next is refused.
constexpr int kMostOfOneName = 999;

WebBackend* g_current = nullptr;

// The desktop keys as the page's hint names them: "Left, Right, Up, Down
// (navigation pad), Enter (centre key), ...".
std::string DesktopKeysHint() {
    std::string hint;
    for (const keypad::KeyMapRow& row : keypad::KeyMapRows()) {
        if (row.keys == "mouse") continue;
        hint += (hint.empty() ? "" : ", ") + row.keys + " (" + row.device + ")";
    }
    return hint;
}

// Rows of 0x00RRGGBB pixels as the page's canvas takes them.
void ToRgba(std::span<const uint32_t> pixels, std::vector<uint8_t>& rgba) {
    rgba.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = pixels[i];
        rgba[i * 4] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = 0xFF;
    }
}

std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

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
    for (int n = 1; n <= kMostOfOneName; ++n) {
        std::u16string candidate = n == 1 ? name : stem + u" " + Utf8ToWide(std::to_string(n)) + extension;
        std::u16string devicePath = std::u16string(kPicturesFolder) + u"\\" + candidate;
        std::optional<std::filesystem::path> host = files::DeviceToHost(devicePath);
        std::error_code ec;
        if (host && !std::filesystem::exists(*host, ec)) return devicePath;
    }
    return std::nullopt;
}

}  // namespace

WebBackend::WebBackend(const DeviceProfile& profile, Hooks hooks)
    : profile_(profile),
      hooks_(std::move(hooks)),
      keypad_(profile, PageIsTouch() ? keypad::Layout::kTouch : keypad::Layout::kDesktop) {
    g_current = this;
    ShowDesktopKeys(DesktopKeysHint().c_str());
    int area[2] = {0, 0};
    PageArea(area);
    FitArea(area[0], area[1]);
}

WebBackend::~WebBackend() {
    if (g_current == this) g_current = nullptr;
}

void WebBackend::CheckScreenTruth() {
    truth_ = std::make_unique<ScreenTruth>("/tmp");
    TellPageOfScreenTruth();
}

void WebBackend::FitArea(int width, int height) {
    int zoom = keypad::FitFace(profile_, &keypad_, width, height).zoom;
    auto [faceWidth, faceHeight] = keypad::FaceSize(profile_, &keypad_, zoom);
    face_ = keypad::FitFace(profile_, &keypad_, faceWidth, faceHeight);
    keypadChanged_ = true;
    // The canvas's size; where the screen, the keypad and each button are
    // on it, with the desktop keys a button stands for, for the page's hover
    // text and its tests; the body's colour for the page around the phone.
    auto rect = [&](int x, int y, int w, int h) {
        return "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) +
               ",\"height\":" + std::to_string(h);
    };
    char body[8];
    std::snprintf(body, sizeof body, "#%06x", unsigned(keypad::kBodyColour));
    std::string json = "{\"zoom\":" + std::to_string(zoom) + ",\"width\":" + std::to_string(faceWidth) +
                       ",\"height\":" + std::to_string(faceHeight) + ",\"body\":" + JsonText(body) + ",\"screen\":{" +
                       rect(face_.screenX, face_.screenY, profile_.screenWidth * zoom, profile_.screenHeight * zoom) +
                       "},\"keypad\":{" +
                       rect(face_.keypadX, face_.keypadY, keypad_.width() * zoom, keypad_.height() * zoom) +
                       "},\"buttons\":[";
    for (size_t i = 0; i < keypad_.buttons().size(); ++i) {
        const keypad::Button& b = keypad_.buttons()[i];
        if (i) json += ",";
        json += "{\"key\":" + std::to_string(b.deviceKey) +
                ",\"keys\":" + JsonText(keypad::DesktopKeysFor(b.deviceKey)) + "," +
                rect(face_.keypadX + b.x * zoom, face_.keypadY + b.y * zoom, b.width * zoom, b.height * zoom) + "}";
    }
    ShowLayout((json + "]}").c_str());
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
    if (screen.width != profile_.screenWidth || screen.height != profile_.screenHeight || screen.pixels.size() < count)
        return;
    if (truth_) truth_->Shown(screen);
    screen_.assign(screen.pixels.begin(), screen.pixels.begin() + count);
    ScreenFacts facts = CurrentScreenFacts();
    if (keypad_.SetSoftKeyLabels(facts.softKey1, facts.softKey2)) keypadChanged_ = true;
    // The page shows a frame only when this code yields to it: frames that
    // input queued behind them would replace are never drawn.
    faceDue_ = true;
    if (Clock::now() - lastYield_ >= kLongestBusy) {
        ShowFace();
        YieldToPage();
        lastYield_ = Clock::now();
    }
}

void WebBackend::ShowFace() {
    faceDue_ = false;
    if (screen_.empty()) return;
    // The page scales the screen up by whole device pixels; the keypad's
    // labels are drawn at the zoom, so they stay sharp.
    if (keypadChanged_) {
        const int zoom = face_.zoom;
        keypadPixels_.assign(size_t(keypad_.width()) * zoom * keypad_.height() * zoom, keypad::kBodyColour);
        keypad_.Draw(keypadPixels_, zoom);
        keypadChanged_ = false;
        ToRgba(keypadPixels_, rgba_);
        ShowKeypad(rgba_.data(), keypad_.width() * zoom, keypad_.height() * zoom);
    }
    ToRgba(screen_, rgba_);
    ShowScreen(rgba_.data(), profile_.screenWidth, profile_.screenHeight);
}

bool WebBackend::PointerEvent(int kind, bool hovers, int x, int y, InputEvent& event) {
    const keypad::FacePoint point = keypad::Locate(face_, profile_, &keypad_, x, y);
    const int button = point.button;
    event.x = point.screenX;
    event.y = point.screenY;
    switch (kind) {
        case kPointerDown:
            if (point.onScreen) {
                stylusDown_ = true;
                event.kind = InputEvent::Kind::StylusDown;
                return true;
            }
            if (button < 0) return false;
            if (!hovers) keypadChanged_ = keypad_.SetHover(-1) || keypadChanged_;
            heldButton_ = button;
            keypadChanged_ = keypad_.SetPressed(button) || keypadChanged_;
            faceDue_ = true;
            event.kind = InputEvent::Kind::KeyDown;
            event.key = keypad_.buttons()[button].deviceKey;
            event.ch = KeypadCharacter(event.key);
            event.keypad = true;
            if (keypad::Repeats(event.key)) repeat_.Start(Clock::now());
            return true;
        case kPointerMove:
            if (stylusDown_) {
                event.kind = InputEvent::Kind::StylusMove;
                return true;
            }
            // A finger shows no desktop keys: it leaves no hover behind.
            if (keypad_.SetHover(hovers ? button : -1)) keypadChanged_ = faceDue_ = true;
            return false;
        default:
            if (stylusDown_) {
                stylusDown_ = false;
                event.kind = InputEvent::Kind::StylusUp;
                return true;
            }
            if (heldButton_ < 0) return false;
            event.kind = InputEvent::Kind::KeyUp;
            event.key = keypad_.buttons()[heldButton_].deviceKey;
            event.keypad = true;
            heldButton_ = -1;
            repeat_.Stop();
            keypadChanged_ = keypad_.SetPressed(-1) || keypadChanged_;
            faceDue_ = true;
            return true;
    }
}

bool WebBackend::KeypadRepeat(InputEvent& event) {
    if (heldButton_ < 0 || !repeat_.Due(Clock::now())) return false;
    event = InputEvent{};
    event.kind = InputEvent::Kind::KeyDown;
    event.key = keypad_.buttons()[heldButton_].deviceKey;
    event.ch = KeypadCharacter(event.key);
    event.repeat = true;
    event.keypad = true;
    return true;
}

bool WebBackend::NextEvent(InputEvent& event, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (truthDue_) {
            truthDue_ = false;
            std::string difference = truth_->Check("input-" + std::to_string(inputs_));
            if (!difference.empty())
                ReportOnPage(("screen truth after input " + std::to_string(inputs_) + ": " + difference).c_str());
            // The repaint may have posted messages; they run first.
            return false;
        }
        std::array<int, kFieldCount> fields{};
        std::array<char, kKeyNameSize> key{};
        // Files brought in go first: they arrived before any input queued since.
        int kind = arrivals_.empty() ? TakePageEvent(fields.data(), key.data(), int(key.size())) : kNone;
        bool delivered = false;
        event = InputEvent{};
        event.ctrl = fields[1] != 0;
        event.shift = fields[2] != 0;
        if (!arrivals_.empty()) {
            event.kind = InputEvent::Kind::Open;
            event.path = WideToUtf8(arrivals_.front());
            arrivals_.erase(arrivals_.begin());
            delivered = true;
        } else if (kind == kKeyDown || kind == kKeyUp) {
            event.repeat = fields[0] != 0;
            keypad::DeviceKey phone = keypad::MapDesktopKey(key.data(), event.ctrl);
            if (phone.key) {
                event.kind = kind == kKeyDown ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                event.key = phone.key;
                event.ch = kind == kKeyDown ? phone.ch : 0;
                delivered = true;
            }
        } else if (kind == kArea) {
            FitArea(fields[3], fields[4]);
            faceDue_ = true;
        } else if (kind == kSaveToDisk) {
            SaveToDisk();
        } else if (kind != kNone) {
            delivered = PointerEvent(kind, fields[0] != 0, fields[3], fields[4], event);
        } else {
            delivered = KeypadRepeat(event);
        }
        if (delivered) {
            unstored_ = true;
            ++inputs_;
            truthDue_ = truth_ != nullptr;
            return true;
        }
        if (kind != kNone) continue;

        if (faceDue_) ShowFace();
        int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (timeoutMs >= 0 && elapsed >= timeoutMs) {
            // The program's idle work runs now, and may write to the folders.
            unstored_ = true;
            return false;
        }
        int left = timeoutMs < 0 ? -1 : timeoutMs - elapsed;
        if (std::optional<long long> repeatIn = repeat_.WaitMs(Clock::now())) {
            left = left < 0 ? int(*repeatIn) : std::min(left, int(*repeatIn));
        }
        bool storeDue = unstored_ && (left < 0 || left >= kStoreDelayMs);
        bool woken = WaitForPage(storeDue ? kStoreDelayMs : left) != 0;
        lastYield_ = Clock::now();
        if (!woken && storeDue) {
            if (hooks_.beforeStore) hooks_.beforeStore();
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
    // One write larger than the stream's buffer goes to the tab's file
    // system whole, which sizes the file once instead of growing it a
    // buffer at a time.
    std::FILE* out = std::fopen(host->c_str(), "wb");
    bool stored = out && std::fwrite(bytes, 1, size, out) == size;
    if (out && std::fclose(out) != 0) stored = false;
    if (!stored) {
        std::error_code ec;
        std::filesystem::remove(*host, ec);
        TellPage(("Could not store " + WideToUtf8(fileName) + " in the device.").c_str());
        return;
    }
    arrivals_.push_back(*devicePath);
}

std::string WebBackend::DocumentFile() const {
    std::optional<std::u16string> path = hooks_.documentPath ? hooks_.documentPath() : std::nullopt;
    std::optional<std::filesystem::path> host = path ? files::DeviceToHost(*path) : std::nullopt;
    std::error_code ec;
    return host && std::filesystem::is_regular_file(*host, ec) ? host->string() : std::string();
}

void WebBackend::SaveToDisk() {
    std::optional<std::u16string> newPath;
    if (DocumentFile().empty()) {
        const std::u16string name = hooks_.newFileName ? hooks_.newFileName() : u"Image.bmp";
        newPath = FreeDevicePath(name);
        if (!newPath) {
            TellPage(("No room for " + WideToUtf8(name) + " in the pictures folder.").c_str());
            return;
        }
    }
    std::optional<std::u16string> saved = hooks_.saveDocument ? hooks_.saveDocument(newPath) : std::nullopt;
    std::optional<std::filesystem::path> host = saved ? files::DeviceToHost(*saved) : std::nullopt;
    if (!host) {
        TellPage("Tintora could not save the picture, so nothing was brought down.");
        return;
    }
    // What the program wrote goes to the browser's storage as well.
    unstored_ = true;
    DownloadFromPage(host->c_str());
}

void WebBackend::OfferClipboardPicture(std::shared_ptr<const ClipboardPicture> picture) {
    const std::vector<uint8_t> png = EncodePng(ScreenImage{picture->width, picture->height, picture->pixels});
    if (!png.empty()) OfferPagePicture(png.data(), int(png.size()));
}

std::vector<std::string> WebBackend::ClipboardPictureTypes() {
    std::vector<std::string> types;
    char* lines = PageClipboardTypes();
    if (!lines) return types;
    std::string_view rest = lines;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        if (end > 0) types.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    free(lines);
    return types;
}

ClipboardBytes WebBackend::ReadClipboard(const std::string& type, size_t limit) {
    ClipboardBytes out;
    uint8_t* bytes = nullptr;
    const int size = ReadPageClipboard(type.c_str(), double(limit), &bytes);
    if (size == kClipboardTooLarge) out.result = ClipboardBytes::Result::TooLarge;
    if (size >= 0) {
        out.bytes.assign(bytes, bytes + size);
        out.result = ClipboardBytes::Result::Read;
    }
    free(bytes);
    return out;
}

void WebBackend::ShowNotice(const std::u16string& text) { TellPage(WideToUtf8(text).c_str()); }

}  // namespace platform

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void tintora_web_receive(const char* name, const uint8_t* bytes, int size) {
    if (platform::g_current && name && (bytes || size == 0) && size >= 0)
        platform::g_current->Receive(name, bytes, size_t(size));
}

// The virtual-key codes that pick the item of the open menu with the text,
// comma-separated; empty when there is none (the browser tests' `menu`).
EMSCRIPTEN_KEEPALIVE const char* tintora_web_menu_item_keys(const char* text) {
    static std::string keys;
    keys.clear();
    for (int key : platform::user::MenuItemKeys(platform::Utf8ToWide(text ? text : ""))) {
        if (!keys.empty()) keys += ',';
        keys += std::to_string(key);
    }
    return keys.c_str();
}
}
