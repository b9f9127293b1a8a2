// The desktop launcher: builds the device from the command line, picks a
// backend and starts the program with the command line the phone passes.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "backend/record/session_recorder.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "platform/internal/files.h"
#include "platform/internal/fonts.h"
#include "platform/internal/instance.h"
#include "platform/internal/script.h"
#include "platform/internal/settings_text.h"
#include "platform/resource.h"
#include "resources/module.h"
#include "tools/launch_support/automation.h"
#include "tools/launch_support/help_page.h"
#include "tools/launch_support/recovery.h"
#include "tools/tintora/options.h"
#ifdef TINTORA_HAVE_SDL
#include "tools/tintora/desktop_module.h"
#endif

namespace {

// Takes the whole input at once, byte for byte from a file or to the end of standard input when
// the source is "-". A source that opens but holds nothing still counts as success, with an empty
// text; only a file that cannot be opened gives false, and `text` is then left alone.
bool ReadScript(const std::string& source, std::string* text, std::string* error) {
    std::ostringstream buffer;
    if (source == "-") {
        buffer << std::cin.rdbuf();
    } else {
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            *error = "cannot read the script " + source;
            return false;
        }
        buffer << in.rdbuf();
    }
    *text = buffer.str();
    return true;
}

// A variable that is set but empty counts as no display, so DISPLAY="" behaves like an unset one.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A word the shell reads back as it is.
std::string ShellQuoted(std::string_view word) {
    // An empty word must be quoted too: written bare it would vanish from the command and shift
    // the words after it.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+=") ==
            std::string_view::npos)
        return std::string(word);
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote in the word closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The first lines of a recording: how to replay it. The recording holds
// the settings the session started with, so any home will do, and a fresh
// one keeps the replay apart from a running copy.
std::string RecordingHeader(const launcher::Options& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The mktemp call stays outside ShellQuoted on purpose: the shell must run it at replay time,
    // so that every replay gets its own folder.
    std::string replay = "tintora --headless --home \"$(mktemp -d)\"";
    if (options.profile.name != "smartphone") replay += " --profile " + options.profile.name;
    // The profile is looked up again by name to tell overrides from its own values. ParseOptions
    // changes the size and dpi but keeps the name, so only what differs from the named profile
    // goes into the command; a --screen that repeats the profile's size is left out.
    const std::optional<platform::DeviceProfile> named = platform::FindProfile(options.profile.name);
    if (named &&
        (named->screenWidth != options.profile.screenWidth || named->screenHeight != options.profile.screenHeight))
        replay += " --screen " + std::to_string(options.profile.screenWidth) + "x" +
                  std::to_string(options.profile.screenHeight);
    if (named && named->dpi != options.profile.dpi) replay += " --dpi " + std::to_string(options.profile.dpi);
    for (const platform::Mount& mount : options.mounts)
        replay += " --mount " + ShellQuoted(platform::WideToUtf8(mount.devicePath) + "=" + mount.hostPath.string());
    // Paths are made absolute because the replay may be started from another folder. `record` is
    // read without a check, so call this only for a session that is being recorded.
    replay += " --script " + ShellQuoted(fs::absolute(*options.record, ec).string());
    if (options.path) replay += " " + ShellQuoted(fs::absolute(*options.path, ec).string());
    return "Tintora session\nreplay it on the same files, on any home, with:\n  " + replay;
}

// Shared by the build without SDL, the display check and a backend that could not be made.
constexpr char kNoDisplay[] = "tintora: no display; use --headless (with --script FILE) to run without one\n";

}  // namespace

// Exit status 2 means that something the command line asks for could not be read, made or reached;
// 1 means no usable window, a failed hand-over, a failed headless run or an unfinished recording.
// Otherwise the program's own status is passed on.
int main(int argc, char** argv) {
    std::string error;
    std::optional<launcher::Options> options =
        launcher::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "tintora: %s\n%s", error.c_str(), launcher::Usage().c_str());
        return 2;
    }
    // Reached only after the whole command line has parsed, so a bad option beside --help is still
    // an error. Help and version leave before the script is read or the home is made.
    if (options->help) {
        std::fputs(launcher::Usage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts("Tintora 2.0.0.1");
        return 0;
    }

    std::string script;
    // Read before the home and the device exist: an unreadable script then leaves nothing behind,
    // and its leading settings are needed to build the device.
    if (options->script && !ReadScript(*options->script, &script, &error)) {
        std::fprintf(stderr, "tintora: %s\n", error.c_str());
        return 2;
    }
#ifndef TINTORA_HAVE_SDL
    if (!options->headless) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
#endif
    if (!options->headless && !HasDisplay()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    // Every piece of per-user state lives in the home: nobody else's business.
    std::error_code ec;
    // With this mask new folders are open to their owner alone. The mask belongs to the whole
    // process, so it is put back at once, before the result is looked at. A home that already
    // exists is no error and keeps its permissions.
    mode_t previous = umask(077);
    std::filesystem::create_directories(options->home, ec);
    umask(previous);
    if (ec) {
        std::fprintf(stderr, "tintora: cannot make the home %s: %s\n", options->home.c_str(), ec.message().c_str());
        return 2;
    }

#ifdef TINTORA_HAVE_SDL
    // Declared before the device: the backend it makes goes with the device.
    launcher::DesktopModule desktop;
#endif
    platform::DeviceOptions deviceOptions;
    // A replay starts from the settings its recording started from.
    deviceOptions.startingSettings = platform::script::LeadingSettings(script);
    // Parse serves only as a check here; the device receives the text itself.
    if (deviceOptions.startingSettings && !platform::settings::Parse(*deviceOptions.startingSettings, &error)) {
        std::fprintf(stderr, "tintora: the settings lines of the script are damaged: %s\n", error.c_str());
        return 2;
    }
    deviceOptions.profile = options->profile;
    deviceOptions.home = std::filesystem::absolute(options->home, ec);
    deviceOptions.mounts = options->mounts;
    // `deviceOptions` is spent from here on. Later code asks the device, or `options`, whose
    // profile and mounts were copied rather than moved.
    platform::Device device(std::move(deviceOptions));
    platform::text::BeginFontSetUp();
    platform::files::PrepareDeviceRoot();
    // When another copy listens, the program's own start-up finds its window
    // and hands the path over.
    platform::instance::StartListening();

    std::unique_ptr<platform::SessionRecorder> recorder;
    if (options->record) {
        // The settings text is taken now, before WinMain runs, so that the recording starts with
        // the settings the session started with.
        recorder = platform::SessionRecorder::Create(*options->record, RecordingHeader(*options),
                                                     platform::settings::StoreText(), &error);
        if (!recorder) {
            std::fprintf(stderr, "tintora: cannot write the recording %s: %s\n", options->record->c_str(),
                         error.c_str());
            return 2;
        }
        // The tap refers to the local pointer itself, so `recorder` must not be moved or reset
        // while input can still arrive.
        device.SetInputTap([&recorder](const platform::InputEvent& event) { recorder->Record(event); });
    }

    // A borrowed pointer, since the device takes over the backend below. It stays null for a run
    // with a window and is used after WinMain to ask whether the run failed.
    platform::HeadlessBackend* headless = nullptr;
    if (options->headless) {
        auto backend = std::make_unique<platform::HeadlessBackend>();
        headless = backend.get();
        if (options->script) headless->AddScript(script, *options->script == "-" ? "stdin" : *options->script);
        if (options->screenTruth) headless->CheckScreenTruth(*options->screenTruth);
        device.SetBackend(std::move(backend));
    } else {
#ifdef TINTORA_HAVE_SDL
        // A build without SDL has already returned above, so its empty branch is never entered.
        platform::SdlBackend::Settings settings;
        settings.scale = options->scale;
        settings.keypad = options->keypad;
        settings.settingsFile = device.home() / "desktop.conf";
        auto backend = desktop.CreateBackend(device.profile(), settings, &error);
        if (!backend) {
            std::fprintf(stderr, "tintora: %s\n%s", error.c_str(), kNoDisplay);
            return 1;
        }
        device.SetBackend(std::move(backend));
        device.SetLaunchForReal(true);
#endif
    }

    HINSTANCE instance = platform::RegisterModule(tintora::kModule);
    InstallAutomation();
    InstallHelpPage();

    std::u16string commandLine;
    if (options->path) {
        // The program works with device paths, so a host path with no device counterpart ends the
        // run here instead of reaching WinMain.
        std::filesystem::path host = std::filesystem::absolute(*options->path, ec);
        std::optional<std::u16string> devicePath = platform::files::HostToDevice(host);
        if (ec || !devicePath) {
            std::fprintf(stderr, "tintora: %s cannot be reached from the device\n", options->path->c_str());
            return 2;
        }
        commandLine = u"\"" + *devicePath + u"\"";
    }

    // A run with a window keeps unsaved work in the home; a headless run only
    // when asked, so that scripts replay the same whatever the home holds.
    if (!options->headless || options->recover) KeepRecoveryCopy(!options->path);
    // Returns when the program ends. Without a PATH the command line is an empty string, not null.
    int status = WinMain(instance, nullptr, commandLine.data(), SW_SHOW);
    FinishRecoveryCopy();
    if (platform::instance::HandOverFailed()) {
        std::fprintf(stderr,
                     "tintora: another copy of Tintora runs on the home %s but did not take the hand-over in time "
                     "(it may be stopped or busy); nothing was opened here\n",
                     device.home().c_str());
        return 1;
    }
    // A failed headless run ends with 1 whatever status WinMain returned.
    if (headless && headless->failed()) {
        std::fprintf(stderr, "tintora: %s\n", headless->error().c_str());
        return 1;
    }
    // Finish has said why on standard error.
    if (recorder && !recorder->Finish()) return 1;
    return status;
}
