#include "backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "backend/sdl/pictures_folder.h"
#include "platform/user.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// Between two slices of waiting for a window event the other sources (the
// instance socket) get their turn.
constexpr int kSliceMs = 20;
// How long the title shows the name of a screenshot just saved.
constexpr auto kNoticeTime = std::chrono::seconds(3);
constexpr char kTitle[] = "Tintora";

struct Key {
    int key;
    char16_t ch;
};

// The phone key a desktop key stands for; key 0 when it stands for none.
Key MapKey(const SDL_Keysym& sym) {
    switch (sym.sym) {
        case SDLK_LEFT: return {VK_LEFT, 0};
        case SDLK_RIGHT: return {VK_RIGHT, 0};
        case SDLK_UP: return {VK_UP, 0};
        case SDLK_DOWN: return {VK_DOWN, 0};
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return {VK_RETURN, 0};
        case SDLK_F1: return {VK_F1, 0};
        case SDLK_F2: return {VK_F2, 0};
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE: return {VK_ESCAPE, 0};
        case SDLK_ASTERISK:
        case SDLK_KP_MULTIPLY: return {VK_F8, 0};
        case SDLK_HASH: return {VK_F9, 0};
        case SDLK_SPACE: return {VK_SPACE, u' '};
        default: break;
    }
    // '*' and '#' are shifted digits on most layouts.
    if (sym.mod & KMOD_SHIFT) {
        if (sym.sym == SDLK_8) return {VK_F8, 0};
        if (sym.sym == SDLK_3) return {VK_F9, 0};
    }
    if (sym.sym >= SDLK_0 && sym.sym <= SDLK_9) return {int(sym.sym), char16_t(sym.sym)};
    if (sym.sym >= SDLK_KP_1 && sym.sym <= SDLK_KP_9) {
        int digit = '1' + int(sym.sym - SDLK_KP_1);
        return {digit, char16_t(digit)};
    }
    if (sym.sym == SDLK_KP_0) return {'0', u'0'};
    if (sym.sym >= SDLK_a && sym.sym <= SDLK_z) {
        int upper = 'A' + int(sym.sym - SDLK_a);
        bool shifted = (sym.mod & KMOD_SHIFT) != 0;
        return {upper, char16_t(shifted ? upper : sym.sym)};
    }
    return {0, 0};
}

}  // namespace

struct SdlBackend::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool stylusDown = false;

    ~Window() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const DeviceProfile& profile, int scale, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return std::unique_ptr<SdlBackend>();
    };
    // A click that brings the window forward also reaches the device: a
    // person clicking a phone's screen means the tap.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    auto window = std::make_unique<Window>();
    window->width = profile.screenWidth;
    window->height = profile.screenHeight;

    if (scale <= 0) {
        SDL_Rect usable{};
        scale = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // Leave room for the window's frame.
            int fit = std::min((usable.w - 16) / window->width, (usable.h - 48) / window->height);
            scale = std::clamp(fit, 1, 8);
        }
    }
    window->window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      window->width * scale, window->height * scale, SDL_WINDOW_SHOWN);
    if (!window->window) return fail(SDL_GetError());
    window->renderer = SDL_CreateRenderer(window->window, -1, 0);
    if (!window->renderer) return fail(SDL_GetError());
    SDL_RenderSetLogicalSize(window->renderer, window->width, window->height);
    window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        window->width, window->height);
    if (!window->texture) return fail(SDL_GetError());
    SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
    SDL_RenderClear(window->renderer);
    SDL_RenderPresent(window->renderer);
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(window), scale));
}

SdlBackend::SdlBackend(std::unique_ptr<Window> window, int scale) : window_(std::move(window)), scale_(scale) {}

SdlBackend::~SdlBackend() = default;

void SdlBackend::Present(const ScreenImage& screen) {
    if (screen.width != window_->width || screen.height != window_->height ||
        screen.pixels.size() < size_t(screen.width) * size_t(screen.height))
        return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(window_->texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < screen.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
        const uint32_t* from = screen.pixels.data() + size_t(y) * screen.width;
        for (int x = 0; x < screen.width; ++x) row[x] = 0xFF000000u | from[x];
    }
    SDL_UnlockTexture(window_->texture);
    SDL_RenderClear(window_->renderer);
    SDL_RenderCopy(window_->renderer, window_->texture, nullptr, nullptr);
    SDL_RenderPresent(window_->renderer);
}

void SdlBackend::SaveScreenshot() {
    namespace fs = std::filesystem;
    fs::path folder = desktop::PicturesFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string reason = ec ? ec.message() : "";
    fs::path file;
    if (!ec) {
        const std::time_t now = std::time(nullptr);
        for (int serial = 1; file.empty() || fs::exists(file, ec); ++serial)
            file = folder / desktop::ScreenshotName(now, serial);
        if (!SaveScreenshotPng(file, &reason)) reason = reason.empty() ? "cannot write" : reason;
        else reason.clear();
    }
    std::string notice;
    if (reason.empty()) {
        std::printf("tintora: saved the screen as %s\n", file.c_str());
        notice = "Saved " + file.filename().string();
    } else {
        std::fprintf(stderr, "tintora: cannot save the screen in %s: %s\n", folder.c_str(), reason.c_str());
        notice = "Screenshot not saved: " + reason;
    }
    std::fflush(stdout);
    SDL_SetWindowTitle(window_->window, (notice + " - " + kTitle).c_str());
    noticeUntil_ = std::chrono::steady_clock::now() + kNoticeTime;
}

bool SdlBackend::NextEvent(InputEvent& event, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (closed_) {
            event = InputEvent{};
            return true;
        }
        if (noticeUntil_ && Clock::now() >= *noticeUntil_) {
            noticeUntil_.reset();
            SDL_SetWindowTitle(window_->window, kTitle);
        }
        int slice = kSliceMs;
        if (timeoutMs >= 0) {
            auto left = timeoutMs - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (left <= 0) return false;
            slice = int(std::min<long long>(slice, left));
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, slice)) {
            if (Device::Exists() && Device::Get().PollIo(0)) return false;
            continue;
        }
        event = InputEvent{};
        SDL_Keymod mod = SDL_GetModState();
        event.ctrl = (mod & KMOD_CTRL) != 0;
        event.shift = (mod & KMOD_SHIFT) != 0;
        switch (e.type) {
            case SDL_QUIT:
            case SDL_WINDOWEVENT:
                if (e.type == SDL_WINDOWEVENT) {
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED && Device::Exists()) Present(ComposeScreen());
                    if (e.window.event != SDL_WINDOWEVENT_CLOSE) break;
                }
                // Closing the window is the Exit command.
                if (Device::Exists() && Device::Get().automationHandler()) {
                    Device::Get().automationHandler()("quit", "");
                    return false;
                }
                closed_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.keysym.sym == SDLK_F12) {
                    if (e.type == SDL_KEYDOWN && !e.key.repeat) SaveScreenshot();
                    break;
                }
                Key key = MapKey(e.key.keysym);
                if (!key.key) break;
                event.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                event.key = key.key;
                event.ch = e.type == SDL_KEYDOWN && !event.ctrl ? key.ch : 0;
                event.repeat = e.type == SDL_KEYDOWN && e.key.repeat != 0;
                return true;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                event.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::StylusDown : InputEvent::Kind::StylusUp;
                window_->stylusDown = e.type == SDL_MOUSEBUTTONDOWN;
                event.x = e.button.x;
                event.y = e.button.y;
                return true;
            case SDL_MOUSEMOTION:
                if (!window_->stylusDown) break;
                event.kind = InputEvent::Kind::StylusMove;
                event.x = e.motion.x;
                event.y = e.motion.y;
                return true;
            default: break;
        }
    }
}

}  // namespace platform

platform::Backend* TintoraCreateSdlBackend(const platform::DeviceProfile* profile, int scale, std::string* error) {
    return platform::SdlBackend::Create(*profile, scale, error).release();
}
