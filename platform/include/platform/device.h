// The device: the one object that stands for the telephone a program runs
// on. It carries the profile (screen, dpi, platform facts), the per-user
// home (settings store, device root, instance socket), the backend that
// shows the screen and delivers input, and the hooks that automation uses.
// Launcher, backends and tests use this header; the program does not.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

// The name the desktop window and the page go by.
inline constexpr char kProgramTitle[] = "Tintora";
// A title that shows `line` and then the program's name ("Image.bmp -
// Tintora"); the program's name alone when `line` is empty.
std::string ProgramTitle(std::string_view line);

struct DeviceProfile {
    std::string name;
    int screenWidth = 240;
    int screenHeight = 320;
    int dpi = 131;
    std::u16string platformType = u"SmartPhone";
    int osMajor = 5;
    int osMinor = 1;
    bool hasKeyboard = false;
};

// A telephone keypad with number keys (no keyboard, not a Pocket PC): its
// text fields type letters by multi-tap from those keys.
bool HasNumberKeys(const DeviceProfile& profile);

// The built-in profiles: smartphone (default), smartphone-176,
// smartphone-qwerty, smartphone-2003, pocketpc.
std::span<const DeviceProfile> Profiles();
std::optional<DeviceProfile> FindProfile(std::string_view name);

// A folder of the device mounted onto a host folder ("\My Documents",
// "\My Documents\My Pictures", or a root folder, which is a storage card).
struct Mount {
    std::u16string devicePath;
    std::filesystem::path hostPath;
};

struct DeviceOptions {
    DeviceProfile profile;
    std::filesystem::path home;  // every piece of per-user state lives under it
    std::vector<Mount> mounts;
    std::optional<std::filesystem::path> settingsFile;  // default: home / "settings.reg"
    // The settings store's text the run starts from in place of the file's
    // (a replay of a recording); saved to the file as usual.
    std::optional<std::string> startingSettings;
};

// What a backend delivers. Stylus positions are device-screen pixels. Open
// hands a path to the program as a second start does (a file dropped on a
// desktop window, a script's `open`).
struct InputEvent {
    enum class Kind { KeyDown, KeyUp, StylusDown, StylusMove, StylusUp, Open, End };
    Kind kind = Kind::End;
    int key = 0;          // virtual-key code, 0 for a character without a key
    char16_t ch = 0;      // character the key types (KeyDown), 0 for none
    bool repeat = false;  // KeyDown: an auto-repeat of a key that is down
    bool keypad = false;  // a button of the phone's keypad, not a desktop key standing in for it
    bool ctrl = false;
    bool shift = false;
    int x = 0;
    int y = 0;
    std::string path = {};  // Open: a device path, or a host path reached through the mounts
    uint32_t time = 0;      // set as the window manager takes it: the backend's input clock
};

// What a button of the phone's keypad types by itself: a letter key its
// letter, in lower case; a number key nothing, for a text field types a
// letter or a digit from it by multi-tap.
char16_t KeypadCharacter(int key);

// A number key of the keypad pressed again within this time steps a text
// field's letter to the next one (2: a, b, c, 2); a longer pause keeps it.
inline constexpr uint32_t kMultiTapStepMs = 1000;

// The composed device screen: 0x00RRGGBB pixels, rows top first.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::span<const uint32_t> pixels;
};

// A picture the program put on the clipboard: 0x00RRGGBB pixels, rows top
// first, in the form a backend hands on to other programs.
struct ClipboardPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// What a backend read of a picture another program offers on the clipboard.
struct ClipboardBytes {
    enum class Result { Read, TooLarge, Unavailable };
    Result result = Result::Unavailable;
    std::vector<uint8_t> bytes;
};

// What the screen shows besides pixels, for automation and tests.
struct ScreenFacts {
    std::u16string title;     // title strip
    std::u16string softKey1;  // left soft-key label
    std::u16string softKey2;
    bool menuOpen = false;
};

// Milliseconds since the first call, on a clock that only moves forward.
uint32_t WallClockMs();

class Backend {
public:
    virtual ~Backend() = default;
    // Shows the screen. Called when the screen changed and the program is idle.
    virtual void Present(const ScreenImage& screen) = 0;
    // Waits for the next input, up to timeoutMs (-1: without limit), while
    // the message queue is empty. Returns false when it gave up waiting (the
    // timeout, or Device::PollIo ran a source so that messages may be queued).
    virtual bool NextEvent(InputEvent& event, int timeoutMs) = 0;

    // The system clipboard, where the backend has one. The program copied
    // a picture: it is offered to other programs until the program copies
    // again or another program takes the clipboard.
    virtual void OfferClipboardPicture(std::shared_ptr<const ClipboardPicture>) {}
    // The MIME types of the pictures another program offers now
    // ("image/png"); none when nothing is offered or the offer is the
    // program's own.
    virtual std::vector<std::string> ClipboardPictureTypes() { return {}; }
    // The bytes of the picture of one of those types; TooLarge once they pass
    // `limit`, which is all that is ever read.
    virtual ClipboardBytes ReadClipboard([[maybe_unused]] const std::string& type, [[maybe_unused]] size_t limit) {
        return {};
    }

    // A line for the person beside the phone (the window's title, the
    // page): why a picture from outside did not open.
    virtual void ShowNotice(const std::u16string&) {}

    // The clock input happens on, in milliseconds: the times of key
    // messages and the timers of windows. A window's backend keeps the
    // wall clock; a scripted one may keep a clock of its own.
    virtual uint32_t InputClockMs() const { return WallClockMs(); }
};

// Called for automation commands that the platform does not know itself
// (the program's "dump" and "picture", "open" for a path handed over, and
// "quit" at the end of a script).
// Returns an empty string on success, else the reason for the failure.
using AutomationHandler = std::function<std::string(std::string_view command, std::string_view argument)>;

class Device {
public:
    explicit Device(DeviceOptions options);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    static Device& Get();  // the current device; there is always exactly one while one exists
    static bool Exists();

    const DeviceProfile& profile() const { return options_.profile; }
    const DeviceOptions& options() const { return options_; }
    const std::filesystem::path& home() const { return options_.home; }

    void SetBackend(std::unique_ptr<Backend> backend);
    Backend* backend() const { return backend_.get(); }
    // The backend's input clock; the wall clock while there is none.
    uint32_t InputClockMs() const;

    // Sources of input besides the backend (the instance socket): `onReadable`
    // runs on the message-loop thread when the descriptor is readable.
    void AddIoSource(int fd, std::function<void()> onReadable);
    void RemoveIoSource(int fd);
    // Waits up to timeoutMs for a source; runs the ready ones; true when any ran.
    bool PollIo(int timeoutMs);

    void SetAutomationHandler(AutomationHandler handler) { automation_ = std::move(handler); }
    const AutomationHandler& automationHandler() const { return automation_; }

    // Sees every input the program is given, and every path a second start
    // hands over (as an Open event), before the program does: a session
    // recording.
    void SetInputTap(std::function<void(const InputEvent&)> tap) { inputTap_ = std::move(tap); }
    void TapInput(const InputEvent& event);

    // Work for the moments the program waits for input with nothing queued:
    // `quietMs` is how long ago the last input arrived. It returns how long
    // the wait may last before it runs again, in milliseconds: -1 to wait
    // for input alone, 0 when it queued work (painting, messages) that the
    // program does first.
    using IdleTask = std::function<int(long long quietMs)>;
    void SetIdleTask(IdleTask task) { idleTask_ = std::move(task); }
    // Runs the task; -1 without one.
    int RunIdleTask();

    // The file name of the document the program shows, empty when it has
    // none; the launcher knows where the program keeps it. Desktop windows
    // name it in their title.
    void SetDocumentName(std::function<std::u16string()> name) { documentName_ = std::move(name); }
    std::u16string DocumentName() const { return documentName_ ? documentName_() : std::u16string(); }
    // Whether the document holds changes that are not saved.
    void SetDocumentModified(std::function<bool()> modified) { documentModified_ = std::move(modified); }
    bool DocumentModified() const { return documentModified_ && documentModified_(); }
    // The title of the desktop window and of the page: the document's name
    // and the program's, begun with "*" while the document holds unsaved
    // changes ("*Image.bmp - Tintora", "Tintora").
    std::string DocumentTitle() const;

    // A line for the person beside the phone, through the backend; kept for
    // automation's dump.
    void ShowNotice(std::u16string text);
    const std::vector<std::u16string>& notices() const { return notices_; }

    // Runs when the device goes away, last registered first: modules drop
    // their state here so that the next device starts clean.
    void OnShutdown(std::function<void()> callback);

    // Program starts requested through the launching service, as
    // "PROGRAM PARAMETERS"; headless devices only record them.
    void RecordLaunch(std::u16string line);
    const std::vector<std::u16string>& launches() const { return launches_; }
    bool launchesForReal() const { return launchForReal_; }
    void SetLaunchForReal(bool on) { launchForReal_ = on; }

private:
    struct IoSource {
        int fd;
        std::function<void()> onReadable;
    };
    DeviceOptions options_;
    std::unique_ptr<Backend> backend_;
    std::vector<IoSource> ioSources_;
    AutomationHandler automation_;
    std::function<void(const InputEvent&)> inputTap_;
    std::chrono::steady_clock::time_point lastInput_ = std::chrono::steady_clock::now();
    IdleTask idleTask_;
    std::function<std::u16string()> documentName_;
    std::function<bool()> documentModified_;
    std::vector<std::function<void()>> shutdown_;
    std::vector<std::u16string> launches_;
    std::vector<std::u16string> notices_;
    bool launchForReal_ = false;
};

// The screen as it stands now (composed on demand) and its facts.
ScreenImage ComposeScreen();
ScreenFacts CurrentScreenFacts();
// Writes the screen as a PNG file; false with errno-style reason on failure.
bool SaveScreenshotPng(const std::filesystem::path& file, std::string* error);
// Writes any image of that form as a PNG file, the same way.
bool WritePng(const std::filesystem::path& file, const ScreenImage& image, std::string* error);
// The same PNG as bytes; empty when it cannot be made.
std::vector<uint8_t> EncodePng(const ScreenImage& image);

// UTF-8 <-> platform wide text.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

}  // namespace platform
