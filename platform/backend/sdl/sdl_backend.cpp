/*
 * Runs the device in an SDL2 window: SDL events become the device's inputs, and the device's
 * frames become a scaled picture with a keypad below. NextEvent is the loop behind it: it hands
 * out queued inputs, pumps the clipboard, ends title notices, makes key repeats and waits for SDL
 * in short slices, passing what arrives to Handle, whose helpers fill pending_. Present copies a
 * frame into screen_, and Render draws it where Relayout last put the face, so a new window size
 * or keypad state needs Relayout before Render. keypadDirty_ gathers keypad changes until Render
 * repaints its texture.
 */
#include "backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "backend/keypad/keymap.h"
#include "backend/sdl/desktop_settings.h"
#include "backend/sdl/pictures_folder.h"
#include "backend/sdl/x11_clipboard.h"
#include "platform/user.h"

namespace platform {

namespace {

// Between two slices of waiting for a window event the other sources (the
// instance socket) get their turn.
constexpr int kSliceMs = 20;
// How long the title shows the name of a screenshot just saved, that the
// zoom is the largest, and why a picture from outside did not open.
constexpr auto kScreenshotNoticeTime = std::chrono::seconds(3);
constexpr auto kLargestZoomNoticeTime = std::chrono::seconds(2);
constexpr auto kOpenNoticeTime = std::chrono::seconds(4);
// The ceiling for the zooms FitZoom and StepZoom pick, and FitZoom's answer when a display's
// bounds cannot be read.
constexpr int kMaxZoom = 8;
// Room for the window's frame when the first zoom is picked.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// The key as a browser's KeyboardEvent.key names it, which the key map uses.
std::string KeyName(const SDL_Keysym& sym) {
    const bool shift = (sym.mod & KMOD_SHIFT) != 0;
    // Keys that need a name of their own are matched here; the other digits and the letters fall
    // through to the range tests below.
    switch (sym.sym) {
        case SDLK_LEFT: return "ArrowLeft";
        case SDLK_RIGHT: return "ArrowRight";
        case SDLK_UP: return "ArrowUp";
        case SDLK_DOWN: return "ArrowDown";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "Enter";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_F1: return "F1";
        case SDLK_F2: return "F2";
        case SDLK_ASTERISK:
        case SDLK_KP_MULTIPLY: return "*";
        case SDLK_HASH: return "#";
        case SDLK_SPACE: return " ";
        // Matched by itself because SDL numbers the number pad's 0 after its 9, outside the run
        // from 1 to 9 used below.
        case SDLK_KP_0: return "0";
        default: break;
    }
    // '*' and '#' are shifted digits on most layouts.
    if (shift && sym.sym == SDLK_8) return "*";
    if (shift && sym.sym == SDLK_3) return "#";
    // A shifted 8 or 3 is gone by now; the digits left give their own character with or without
    // Shift, as SDL's codes for them are the ASCII ones.
    if (sym.sym >= SDLK_0 && sym.sym <= SDLK_9) return std::string(1, char(sym.sym));
    // The number pad's codes run on from its 1: its 3 gives '1' + 2 = '3'.
    if (sym.sym >= SDLK_KP_1 && sym.sym <= SDLK_KP_9) return std::string(1, char('1' + (sym.sym - SDLK_KP_1)));
    // Shift alone picks the case: 'b' (98) becomes 98 - 97 + 65 = 66, which is 'B'.
    if (sym.sym >= SDLK_a && sym.sym <= SDLK_z) return std::string(1, char(shift ? sym.sym - 'a' + 'A' : sym.sym));
    return "";
}

// The largest zoom at which the face and the window's frame fit the usable
// part of the display (the screen less the panels); at least 1.
int FitZoom(const DeviceProfile& profile, const keypad::Keypad* keypad, int display) {
    SDL_Rect usable{};
    // SDL gives a negative index when it cannot tell a window's display; that becomes the first
    // display here. Without usable bounds there is nothing to fit to, so no limit but kMaxZoom
    // applies.
    if (SDL_GetDisplayUsableBounds(std::max(display, 0), &usable) != 0) return kMaxZoom;
    auto [faceWidth, faceHeight] = keypad::FaceSize(profile, keypad, 1);
    // The tighter direction decides. A face of 240 x 400 on a usable 1920 x 1040 gives 1904 / 240
    // = 7 across and 992 / 400 = 2 down, so the zoom is 2. A display too small even for zoom 1
    // still gives 1.
    return std::clamp(std::min((usable.w - kFrameWidth) / faceWidth, (usable.h - kFrameHeight) / faceHeight), 1,
                      kMaxZoom);
}

// '=' counts too because many layouts have plus as its shifted character, and Ctrl with that key
// should work without Shift.
bool IsZoomIn(SDL_Keycode key) { return key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS; }
bool IsZoomOut(SDL_Keycode key) { return key == SDLK_MINUS || key == SDLK_KP_MINUS; }

}  // namespace

// Owns the SDL objects of the window and one start of SDL's video subsystem. Make it only after
// SDL_InitSubSystem has succeeded, as the destructor gives that start back without asking. The
// pointers may still be null then, so a Create that fails half way just lets it go.
struct SdlBackend::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;
    SDL_Texture* keypad = nullptr;
    // The zoom the keypad texture was made for. 0 means there is no usable texture, so the next
    // Relayout with the keypad shown makes one.
    int keypadZoom = 0;

    ~Window() {
        // The order matters: textures belong to the renderer, the renderer to the window, and all
        // of them need the video subsystem, which goes last.
        if (keypad) SDL_DestroyTexture(keypad);
        if (screen) SDL_DestroyTexture(screen);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Makes the parts in the order they depend on each other: video, window, renderer, screen texture,
// then the backend that takes them over. A failure at any of the SDL steps returns null, and the
// local Window undoes what was made up to there.
std::unique_ptr<SdlBackend> SdlBackend::Create(const DeviceProfile& profile, const Settings& settings,
                                               std::string* error) {
    auto fail = [&](std::string reason) {
        // `error` may be null. The reason is already a string of its own here, so the SDL calls
        // made while the Window is destroyed cannot change it.
        if (error) *error = std::move(reason);
        return std::unique_ptr<SdlBackend>();
    };
    // A click that brings the window forward also reaches the device: a
    // person clicking a phone's screen means the tap.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    auto window = std::make_unique<Window>();

    // Stays empty when no settings file was named or it cannot be read; the keypad choice below
    // then passes over it.
    std::optional<desktop::DesktopSettings> kept;
    if (!settings.settingsFile.empty()) {
        std::string reason;
        kept = desktop::LoadDesktopSettings(settings.settingsFile, &reason);
        if (!kept)
            std::fprintf(stderr,
                         "tintora: cannot read %s (%s); it is kept as it is, and the keypad setting is not saved\n",
                         settings.settingsFile.c_str(), reason.c_str());
    }
    // The first that is set decides: the setting for this run, then the one in the file, then
    // shown.
    bool keypadShown = settings.keypad.value_or(kept && kept->keypad ? *kept->keypad : true);
    // Only measures the face before there is a backend, which makes a keypad of its own from the
    // same profile.
    keypad::Keypad pad(profile);
    auto [faceWidth, faceHeight] = keypad::FaceSize(profile, keypadShown ? &pad : nullptr, 1);
    // A zoom asked for is kept to the display too: a window taller than the
    // screen would open with its top, the screen's title strip, out of reach.
    const int fit = FitZoom(profile, keypadShown ? &pad : nullptr, 0);
    // With a fit of 3, a scale of 5 opens at 3, a scale of 2 at 2, and 0 at 3.
    const int scale = settings.scale > 0 ? std::min(settings.scale, fit) : fit;
    window->window = SDL_CreateWindow(kProgramTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, faceWidth * scale,
                                      faceHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window->window) return fail(SDL_GetError());
    window->renderer = SDL_CreateRenderer(window->window, -1, 0);
    if (!window->renderer) return fail(SDL_GetError());
    // Holds the device's pixels one to one. SDL scales it when drawing, so unlike the keypad's
    // texture it outlives a change of zoom.
    window->screen = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       profile.screenWidth, profile.screenHeight);
    if (!window->screen) return fail(SDL_GetError());
    // Plain new, because the constructor is private and out of make_unique's reach.
    std::unique_ptr<SdlBackend> backend(new SdlBackend(std::move(window), profile, settings, keypadShown));
    // May be null; each clipboard method checks for that, and the window works without one.
    backend->clipboard_ = desktop::X11Clipboard::Connect();
    // Must come before Render, which draws with the zoom and positions this puts into face_ and
    // with the keypad texture it makes.
    backend->Relayout();
    backend->Render();
    // Shown only now: a renderer may make the window again for a visual of
    // its own, which would flash a window that is replaced at once.
    SDL_ShowWindow(backend->window_->window);
    return backend;
}

// screen_ gets its size here once, from the profile. Present and Render count on it holding
// exactly one frame of that size.
SdlBackend::SdlBackend(std::unique_ptr<Window> window, const DeviceProfile& profile, const Settings& settings,
                       bool keypadShown)
    : window_(std::move(window)),
      profile_(profile),
      settings_(settings),
      keypad_(profile),
      keypadShown_(keypadShown),
      screen_(size_t(profile.screenWidth) * size_t(profile.screenHeight), 0xFFFFFF) {}

SdlBackend::~SdlBackend() = default;

// Needed again whenever the keypad comes or goes, as the smallest face changes with it.
void SdlBackend::KeepMinimumSize() {
    auto [minWidth, minHeight] = keypad::FaceSize(profile_, ShownKeypad(), 1);
    SDL_SetWindowMinimumSize(window_->window, minWidth, minHeight);
}

// Works out zoom and positions from the renderer's real output size, not from the size last asked
// for, so it holds however the window came to its size. It draws nothing; the caller follows with
// Render.
void SdlBackend::Relayout() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(window_->renderer, &width, &height);
    face_ = keypad::FitFace(profile_, ShownKeypad(), width, height);
    KeepMinimumSize();
    // The keypad is painted at its zoom instead of being scaled, so a texture serves one zoom
    // only. While the keypad is hidden its old texture is kept, and is used again if the zoom is
    // the same when it comes back.
    if (!keypadShown_ || window_->keypadZoom == face_.zoom) return;
    if (window_->keypad) SDL_DestroyTexture(window_->keypad);
    window_->keypad = SDL_CreateTexture(window_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        keypad_.width() * face_.zoom, keypad_.height() * face_.zoom);
    // If no texture could be made the zoom is noted as 0: Render leaves the keypad out and the
    // next Relayout tries again.
    window_->keypadZoom = window_->keypad ? face_.zoom : 0;
    keypadDirty_ = true;
}

// Draws the whole window anew. The screen goes to its texture on every call, the keypad only when
// keypadDirty_ is set, since painting it costs more than copying it.
void SdlBackend::Render() {
    SDL_Renderer* renderer = window_->renderer;
    const uint32_t body = keypad::kBodyColour;
    SDL_SetRenderDrawColor(renderer, Uint8(body >> 16), Uint8(body >> 8), Uint8(body), 255);
    SDL_RenderClear(renderer);
    SDL_UpdateTexture(window_->screen, nullptr, screen_.data(), profile_.screenWidth * 4);
    const SDL_Rect screen{face_.screenX, face_.screenY, profile_.screenWidth * face_.zoom,
                          profile_.screenHeight * face_.zoom};
    SDL_RenderCopy(renderer, window_->screen, nullptr, &screen);
    if (keypadShown_ && window_->keypad) {
        const int width = keypad_.width() * face_.zoom, height = keypad_.height() * face_.zoom;
        if (keypadDirty_) {
            // Sizes the buffer for the present zoom and wipes the last painting in one go.
            keypadPixels_.assign(size_t(width) * size_t(height), 0);
            keypad_.Draw(keypadPixels_, face_.zoom);
            // The texture's format has alpha in the top byte; this makes each pixel opaque
            // whatever the drawing left there.
            for (uint32_t& p : keypadPixels_) p |= 0xFF000000u;
            SDL_UpdateTexture(window_->keypad, nullptr, keypadPixels_.data(), width * 4);
            keypadDirty_ = false;
        }
        const SDL_Rect pad{face_.keypadX, face_.keypadY, width, height};
        SDL_RenderCopy(renderer, window_->keypad, nullptr, &pad);
    }
    SDL_RenderPresent(renderer);
}

// A running notice goes before the document's name, and the plain program title serves while there
// is no device.
void SdlBackend::UpdateTitle() {
    std::string title = notice_            ? ProgramTitle(notice_->text)
                        : Device::Exists() ? Device::Get().DocumentTitle()
                                           : std::string(kProgramTitle);
    // NextEvent comes here on each round of its wait, so the window system is told only of a title
    // that differs.
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_->window, title_.c_str());
}

void SdlBackend::Present(const ScreenImage& screen) {
    // A frame of another size, or with too few pixels, is dropped and the last one stays. The copy
    // below relies on this to stay within screen.pixels.
    if (screen.width != profile_.screenWidth || screen.height != profile_.screenHeight ||
        screen.pixels.size() < screen_.size())
        return;
    for (size_t i = 0; i < screen_.size(); ++i) screen_[i] = 0xFF000000u | screen.pixels[i];
    if (Device::Exists()) {
        ScreenFacts facts = CurrentScreenFacts();
        // Joined with |= so that a change marked earlier and not yet painted survives a call that
        // reports none.
        keypadDirty_ |= keypad_.SetSoftKeyLabels(facts.softKey1, facts.softKey2);
    }
    UpdateTitle();
    Render();
}

void SdlBackend::SaveScreenshot() {
    namespace fs = std::filesystem;
    fs::path folder = desktop::PicturesFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // From here on an empty `reason` means success; it alone picks between the two reports below.
    std::string reason = ec ? ec.message() : "";
    fs::path file;
    if (!ec) {
        const std::time_t now = std::time(nullptr);
        // Counts up until a name is free: if the names for serials 1 and 2 exist, 3 is used. The
        // empty path lets the first round in, and the error code keeps a failing look-up from
        // throwing; it ends the search instead.
        for (int serial = 1; file.empty() || fs::exists(file, ec); ++serial)
            file = folder / desktop::ScreenshotName(now, serial);
        // A write that fails without a reason is given one, or it would be reported as saved.
        if (!SaveScreenshotPng(file, &reason) && reason.empty()) reason = "cannot write";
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
    ShowTitleNotice(std::move(notice), kScreenshotNoticeTime);
}

// A new notice replaces the running one and its time. Nothing waits here: NextEvent drops the
// notice on its first round at or after `until`.
void SdlBackend::ShowTitleNotice(std::string text, Clock::duration howLong) {
    notice_ = Notice{std::move(text), Clock::now() + howLong};
    UpdateTitle();
}

void SdlBackend::ShowNotice(const std::u16string& text) { ShowTitleNotice(WideToUtf8(text), kOpenNoticeTime); }

void SdlBackend::OfferClipboardPicture(std::shared_ptr<const ClipboardPicture> picture) {
    if (clipboard_) clipboard_->Offer(std::move(picture));
}

std::vector<std::string> SdlBackend::ClipboardPictureTypes() {
    return clipboard_ ? clipboard_->PictureTypes() : std::vector<std::string>();
}

ClipboardBytes SdlBackend::ReadClipboard(const std::string& type, size_t limit) {
    return clipboard_ ? clipboard_->Read(type, limit) : ClipboardBytes{};
}

void SdlBackend::FitToDisplay() {
    if (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
    const int display = SDL_GetWindowDisplayIndex(window_->window);
    // Only ever lowers the zoom: 4 on a display that fits 3 becomes 3, while 2 stays 2.
    const int zoom = std::min(face_.zoom, FitZoom(profile_, ShownKeypad(), display));
    // The keypad hidden at zoom 1, the window shrinks below the size it had
    // to keep with the keypad.
    KeepMinimumSize();
    auto [width, height] = keypad::FaceSize(profile_, ShownKeypad(), zoom);
    SDL_SetWindowSize(window_->window, width, height);
    MoveOntoDisplay(display, width, height);
}

void SdlBackend::MoveOntoDisplay(int display, int width, int height) {
    // Grown downwards, the window may now reach past the display's bottom.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(display, 0), &usable) != 0) return;
    int x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowPosition(window_->window, &x, &y);
    SDL_GetWindowBordersSize(window_->window, &top, &left, nullptr, nullptr);
    // The far edge is held first and the near edge last, so a window too large for the display
    // keeps its top left corner in view. With usable rows 0 to 1000, a title strip of 30 and the
    // window at 200, a height of 900 moves it to 100, and a height of 990 to 30 instead of 10.
    const int fittedX = std::max(usable.x + left, std::min(x, usable.x + usable.w - width));
    const int fittedY = std::max(usable.y + top, std::min(y, usable.y + usable.h - height));
    if (fittedX != x || fittedY != y) SDL_SetWindowPosition(window_->window, fittedX, fittedY);
}

void SdlBackend::ToggleKeypad() {
    // Comes first, while the button is still held on a shown keypad: otherwise the device would
    // miss its key-up and the repeat would go on with the keypad hidden.
    ReleaseButton();
    keypadShown_ = !keypadShown_;
    keypad_.SetHover(-1);
    keypadDirty_ = true;
    std::optional<desktop::DesktopSettings> saved;
    // The file is read afresh so that only the keypad entry is changed in what it holds now. One
    // that cannot be read is not written over.
    if (!settings_.settingsFile.empty() && (saved = desktop::LoadDesktopSettings(settings_.settingsFile))) {
        saved->keypad = keypadShown_;
        if (!desktop::SaveDesktopSettings(settings_.settingsFile, *saved))
            std::fprintf(stderr, "tintora: cannot keep the keypad setting in %s\n", settings_.settingsFile.c_str());
    }
    // The zoom stays while the window, grown or shrunk by the keypad, fits
    // the display.
    FitToDisplay();
    Relayout();
    Render();
}

// Steps by resizing the window; the new zoom then follows from Relayout, as for any other resize.
// In full screen the window's size is not ours to choose, so nothing happens.
void SdlBackend::StepZoom(int step) {
    if (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
    const int zoom = std::clamp(face_.zoom + step, 1, kMaxZoom);
    const int display = SDL_GetWindowDisplayIndex(window_->window);
    // Only growing can be refused: at zoom 3 on a display that fits 3, a step up asks for 4 and
    // gets the notice. A step down from 1 is clamped to 1.
    if (step > 0 && zoom > FitZoom(profile_, ShownKeypad(), display)) {
        ShowTitleNotice("Largest zoom", kLargestZoomNoticeTime);
        return;
    }
    auto [width, height] = keypad::FaceSize(profile_, ShownKeypad(), zoom);
    SDL_SetWindowSize(window_->window, width, height);
    MoveOntoDisplay(display, width, height);
    Relayout();
    Render();
}

// Appends to the end of pending_, where PressButton, ReleaseButton and the repeat in NextEvent
// then complete the event through pending_.back().
void SdlBackend::QueueKey(int key, char16_t ch, bool down, bool repeat, unsigned mod, bool fromKeypad) {
    InputEvent event;
    event.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event.key = key;
    event.keypad = fromKeypad;
    event.ctrl = (mod & KMOD_CTRL) != 0;
    event.shift = (mod & KMOD_SHIFT) != 0;
    // A character goes only with a key going down and without Ctrl, so a Ctrl shortcut does not
    // type its letter as well.
    event.ch = down && !event.ctrl ? ch : 0;
    event.repeat = down && repeat;
    pending_.push_back(event);
}

void SdlBackend::PressButton(int button) {
    const int key = keypad_.buttons()[size_t(button)].deviceKey;
    keypadDirty_ |= keypad_.SetPressed(button);
    QueueKey(key, KeypadCharacter(key), true, false, SDL_GetModState(), true);
    // Changes the event just queued, so nothing else may be queued between these two calls.
    keypad::AddButtonModifiers(keypad_.buttons()[size_t(button)], pending_.back());
    // Starts only after SetPressed, since the repeat in NextEvent looks up the button by
    // keypad_.pressed().
    if (keypad::Repeats(key)) repeat_.Start(Clock::now());
    Render();
}

void SdlBackend::ReleaseButton() {
    // Read before SetPressed(-1) clears it. With no button held this does nothing, so callers need
    // not check first.
    const int button = keypad_.pressed();
    if (button < 0) return;
    keypadDirty_ |= keypad_.SetPressed(-1);
    repeat_.Stop();
    QueueKey(keypad_.buttons()[size_t(button)].deviceKey, 0, false, false, SDL_GetModState(), true);
    keypad::AddButtonModifiers(keypad_.buttons()[size_t(button)], pending_.back());
    Render();
}

// A press belongs to the screen or to a keypad button, by where it lands; a release goes to
// whichever was pressed, wherever the pointer is by then. A press on the bare body does nothing.
void SdlBackend::HandleButton(bool down, int x, int y) {
    const keypad::FacePoint point = keypad::Locate(face_, profile_, ShownKeypad(), x, y);
    auto stylus = [&](InputEvent::Kind kind) {
        InputEvent event;
        event.kind = kind;
        event.x = point.screenX;
        event.y = point.screenY;
        pending_.push_back(event);
    };
    if (down && point.onScreen) {
        stylusDown_ = true;
        stylus(InputEvent::Kind::StylusDown);
        return;
    }
    if (down) {
        if (point.button >= 0) PressButton(point.button);
        return;
    }
    // Goes by the flag and not by the position, so a stroke that leaves the screen still gets its
    // StylusUp.
    if (stylusDown_) {
        stylusDown_ = false;
        stylus(InputEvent::Kind::StylusUp);
    }
    ReleaseButton();
}

void SdlBackend::HandleMotion(int x, int y) {
    const keypad::FacePoint point = keypad::Locate(face_, profile_, ShownKeypad(), x, y);
    // A stroke keeps the pointer until it is released: moves go on to the device even beyond the
    // screen, and the keypad shows no hover meanwhile.
    if (stylusDown_) {
        InputEvent event;
        event.kind = InputEvent::Kind::StylusMove;
        event.x = point.screenX;
        event.y = point.screenY;
        pending_.push_back(event);
        return;
    }
    if (keypad_.SetHover(point.button)) {
        keypadDirty_ = true;
        Render();
    }
}

void SdlBackend::HandleKey(const void* sdlEvent) {
    const SDL_KeyboardEvent& e = static_cast<const SDL_Event*>(sdlEvent)->key;
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Keycode sym = e.keysym.sym;
    // The window's own keys; the device never sees them.
    const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    if (sym == SDLK_F3 || sym == SDLK_F11 || sym == SDLK_F12 || (ctrl && (IsZoomIn(sym) || IsZoomOut(sym)))) {
        // Releases and repeats are swallowed too, so holding F3 toggles the keypad once and the
        // device gets no stray key-up.
        if (!down || e.repeat) return;
        if (sym == SDLK_F3) ToggleKeypad();
        if (sym == SDLK_F12) SaveScreenshot();
        if (sym == SDLK_F11) {
            const bool full = SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            // No Relayout here: the change of size comes back as SDL_WINDOWEVENT_SIZE_CHANGED,
            // which does it.
            SDL_SetWindowFullscreen(window_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        // Ctrl needs no second look: without it a zoom key does not get into this branch.
        if (IsZoomIn(sym) || IsZoomOut(sym)) StepZoom(IsZoomIn(sym) ? 1 : -1);
        return;
    }
    // Ctrl and Shift reach the device as the keys they are, without repeats.
    if (sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LSHIFT || sym == SDLK_RSHIFT) {
        if (!e.repeat)
            QueueKey(sym == SDLK_LCTRL || sym == SDLK_RCTRL ? VK_CONTROL : VK_SHIFT, 0, down, false, e.keysym.mod);
        return;
    }
    keypad::DeviceKey key = keypad::MapDesktopKey(KeyName(e.keysym), ctrl);
    // A key of 0 means the map has none for this name, and the press is dropped.
    if (key.key) QueueKey(key.key, key.ch, down, e.repeat != 0, e.keysym.mod);
}

void SdlBackend::Handle(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // Pointer positions come in window units; the face is laid out in the
    // renderer's pixels, which differ on a high-density display.
    auto toPixels = [&](int x, int y) {
        // The ones stand in if SDL leaves a size unset, and the divisor is held to at least 1. In
        // a window 400 units wide drawn with 800 pixels, x = 100 becomes 100 * 800 / 400 = 200.
        int windowWidth = 1, windowHeight = 1, width = 1, height = 1;
        SDL_GetWindowSize(window_->window, &windowWidth, &windowHeight);
        SDL_GetRendererOutputSize(window_->renderer, &width, &height);
        return std::pair<int, int>{x * width / std::max(1, windowWidth), y * height / std::max(1, windowHeight)};
    };
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Relayout();
                    Render();
                    break;
                case SDL_WINDOWEVENT_EXPOSED: Render(); break;
                // If this changes the window's size, the size event that follows lays out and
                // draws.
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: FitToDisplay(); break;
                // A button held while the window lost the mouse would
                // otherwise repeat for ever.
                case SDL_WINDOWEVENT_FOCUS_LOST: ReleaseButton(); break;
                case SDL_WINDOWEVENT_LEAVE:
                    if (keypad_.SetHover(-1)) {
                        keypadDirty_ = true;
                        Render();
                    }
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(sdlEvent); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                auto [x, y] = toPixels(e.button.x, e.button.y);
                HandleButton(e.type == SDL_MOUSEBUTTONDOWN, x, y);
            }
            break;
        case SDL_MOUSEMOTION: {
            auto [x, y] = toPixels(e.motion.x, e.motion.y);
            HandleMotion(x, y);
            break;
        }
        case SDL_DROPFILE:
            if (e.drop.file) {
                InputEvent event;
                event.kind = InputEvent::Kind::Open;
                event.path = e.drop.file;
                // The receiver of a drop event has to free its path, and may do so only once the
                // event above has taken it.
                SDL_free(e.drop.file);
                pending_.push_back(std::move(event));
            }
            break;
        default: break;
    }
}

// Returns true with an event. False means the time ran out, the quit command was given, or the
// device's own input and output reported something, so a caller must not take it for a full wait.
// A negative timeout waits without end.
bool SdlBackend::NextEvent(InputEvent& event, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        // Queued inputs go out before a close is looked at, so none made before it are lost.
        if (!pending_.empty()) {
            event = std::move(pending_.front());
            pending_.pop_front();
            return true;
        }
        if (closed_) {
            // Closing the window is the Exit command.
            if (Device::Exists() && Device::Get().automationHandler()) {
                // Cleared first, so one close gives the command once; if the program stays open,
                // the window can be closed again later.
                closed_ = false;
                Device::Get().automationHandler()("quit", "");
                return false;
            }
            // Without a handler closed_ stays set, so each later call ends here too as soon as the
            // queue is empty.
            event = InputEvent{};
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (notice_ && now >= notice_->until) notice_.reset();
        if (clipboard_) clipboard_->Pump();
        // The program changes its document without always changing the screen.
        UpdateTitle();
        // pressed() is a valid index here because the repeat runs only while a button is held:
        // PressButton starts it and ReleaseButton stops it.
        if (repeat_.Due(now)) {
            const int key = keypad_.buttons()[size_t(keypad_.pressed())].deviceKey;
            QueueKey(key, KeypadCharacter(key), true, true, SDL_GetModState(), true);
            keypad::AddButtonModifiers(keypad_.buttons()[size_t(keypad_.pressed())], pending_.back());
            // Back to the top, where the event just queued is returned.
            continue;
        }
        long long slice = kSliceMs;
        if (timeoutMs >= 0) {
            // Measured from the start of the call, so the slices add up to the timeout: 50 ms is
            // waited as 20, 20 and 10.
            long long left = timeoutMs - std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
            if (left <= 0) return false;
            slice = std::min(slice, left);
        }
        // Wakes in time for the next repeat instead of up to a slice late.
        if (std::optional<long long> repeatIn = repeat_.WaitMs(now)) slice = std::min(slice, *repeatIn);
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, int(slice))) {
            // Asked only after a slice without a window event; ending early lets the caller deal
            // with what came in.
            if (Device::Exists() && Device::Get().PollIo(0)) return false;
            continue;
        }
        // May queue no input at all, as for a resize, and then the wait goes on for the time left.
        Handle(&e);
    }
}

}  // namespace platform

// The caller owns the backend returned, or gets null on failure. `profile` and `settings` must not
// be null; `error` may be.
platform::Backend* TintoraCreateSdlBackend(const platform::DeviceProfile* profile,
                                           const platform::SdlBackend::Settings* settings, std::string* error) {
    return platform::SdlBackend::Create(*profile, *settings, error).release();
}
