// The browser launcher: builds the device in the tab, its home in the
// browser's storage, picks the profile the page's address names, and starts
// the program with the web backend, as the phone's loader would.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/globals.h"
#include "app/settings.h"
#include "app/winmain.h"
#include "backend/web/web_backend.h"
#include "imagefile/image_types.h"
#include "platform/device.h"
#include "platform/internal/files.h"
#include "platform/internal/instance.h"
#include "platform/resource.h"
#include "resources/module.h"
#include "tools/launch_support/automation.h"
#include "tools/launch_support/help_page.h"
#include "tools/launch_support/recovery.h"

namespace {

// Every piece of per-user state: settings store and device root.
constexpr char kHome[] = "/tintora";

std::optional<std::u16string> DocumentPath() {
    LPCWSTR wide = g_editor.Snapshot().documentPath.GetWide();
    if (!wide || !*wide) return std::nullopt;
    return std::u16string(wide);
}

// "Image", or the stem of a document whose file is gone, with the extension
// of the document's type.
std::u16string NewFileName() {
    std::u16string name = u"Image";
    if (std::optional<std::u16string> path = DocumentPath()) {
        std::u16string file = path->substr(path->find_last_of(u'\\') + 1);
        std::u16string stem = file.substr(0, file.rfind(u'.'));
        if (!stem.empty()) name = stem;
    }
    return name + ImageTypeExtension(g_editor.Snapshot().documentType);
}

std::optional<std::u16string> SaveDocument(const std::optional<std::u16string>& newPath) {
    if (newPath) {
        if (g_editor.SaveTo(CTextString(newPath->c_str())) != CCanvasEditor::kDocumentDone) return std::nullopt;
        return newPath;
    }
    if (g_editor.IsModified() && g_editor.Save() != CCanvasEditor::kDocumentDone) return std::nullopt;
    return DocumentPath();
}

}  // namespace

// The page passes "--profile NAME" and, for tests, "--screen-truth".
int main(int argc, char** argv) {
    platform::DeviceOptions options;
    options.profile = platform::Profiles().front();
    bool screenTruth = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--screen-truth") {
            screenTruth = true;
        } else if (arg == "--profile" && i + 1 < argc) {
            std::optional<platform::DeviceProfile> named = platform::FindProfile(argv[++i]);
            if (named) {
                options.profile = *named;
            } else {
                std::fprintf(stderr, "tintora: no profile %s; using %s\n", argv[i], options.profile.name.c_str());
            }
        }
    }
    options.home = kHome;
    std::string reason;
    if (!platform::WebBackend::MountStorage(options.home, &reason)) {
        std::fprintf(stderr, "tintora: the device's files last only while this tab is open: %s\n", reason.c_str());
    }

    platform::Device device(std::move(options));
    platform::files::PrepareDeviceRoot();
    platform::instance::StartListening();
    // The program keeps its settings when its window goes, which a closing tab
    // never lets it see; they are kept whenever the device's files are.
    auto backend = std::make_unique<platform::WebBackend>(
        device.profile(), platform::WebBackend::Hooks{DocumentPath, [] { SaveSettings(); }, NewFileName, SaveDocument});
    if (screenTruth) backend->CheckScreenTruth();
    device.SetBackend(std::move(backend));
    device.SetLaunchForReal(true);

    HINSTANCE instance = platform::RegisterModule(tintora::kModule);
    // Pictures brought in from the disk reach the program as "open".
    InstallAutomation();
    InstallHelpPage();

    // A tab starts from the work the last one left unsaved.
    KeepRecoveryCopy(true);
    std::u16string commandLine;
    int status = WinMain(instance, nullptr, commandLine.data(), SW_SHOW);
    FinishRecoveryCopy();
    platform::WebBackend::ShowEnded(status);
    return status;
}
