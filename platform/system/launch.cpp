#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/per_device.h"
#include "platform/device.h"
#include "platform/internal/files.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/wstring.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace {

#ifndef __EMSCRIPTEN__
// Browsers started for real, reaped as later ones start and at the end.
struct Children {
    std::vector<pid_t> pids;
    void Reap() {
        std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    }
    ~Children() { Reap(); }
};
platform::PerDevice<Children> g_children;
#endif

bool SameText(std::u16string_view a, std::u16string_view b) {
    return lstrcmpiW(std::u16string(a).c_str(), std::u16string(b).c_str()) == 0;
}

std::u16string_view BaseName(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::string PercentEncode(std::string_view text) {
    std::string out;
    const char* digits = "0123456789ABCDEF";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' ||
                     u == '-' || u == '_' || u == '.' || u == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[u >> 4]);
            out.push_back(digits[u & 15]);
        }
    }
    return out;
}

// "file://" URL of the host file a device path reaches, with its anchor.
std::optional<std::string> FileUrl(std::u16string_view devicePath, std::u16string_view anchor) {
    auto host = platform::files::DeviceToHost(devicePath);
    if (!host || GetFileAttributesW(std::u16string(devicePath).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    std::string url = "file://" + PercentEncode(host->string());
    if (!anchor.empty()) url += "#" + PercentEncode(platform::WideToUtf8(anchor));
    return url;
}

bool IsWebAddress(std::u16string_view text) {
    auto starts = [&](std::u16string_view prefix) {
        return text.size() > prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
    };
    return starts(u"http://") || starts(u"https://");
}

// The page a browser start asks for: a web address as it stands (only
// characters a URL may hold), or a device file with an optional "#anchor".
std::optional<std::string> PageUrl(std::u16string_view page) {
    if (IsWebAddress(page)) {
        std::string url = platform::WideToUtf8(page);
        for (char c : url) {
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return std::nullopt;
        }
        return url;
    }
    size_t hash = page.rfind(u'#');
    size_t slash = page.find_last_of(u'\\');
    if (hash != std::u16string_view::npos && (slash == std::u16string_view::npos || hash > slash)) {
        return FileUrl(page.substr(0, hash), page.substr(hash + 1));
    }
    return FileUrl(page, u"");
}

// "file:NAME#anchor" for the help viewer: NAME beside the program, else in
// the Windows folder.
std::optional<std::string> HelpUrl(std::u16string_view address) {
    if (address.size() < 5 || !SameText(address.substr(0, 5), u"file:")) return std::nullopt;
    address.remove_prefix(5);
    size_t hash = address.find(u'#');
    std::u16string_view name = address.substr(0, hash);
    std::u16string_view anchor = hash == std::u16string_view::npos ? u"" : address.substr(hash + 1);
    if (name.empty() || name.find_first_of(u"\\/") != std::u16string_view::npos) return std::nullopt;
    WCHAR module[MAX_PATH] = {};
    std::vector<std::u16string> folders;
    if (GetModuleFileNameW(nullptr, module, MAX_PATH) > 0) {
        std::u16string_view path(module);
        size_t cut = path.find_last_of(u'\\');
        if (cut != std::u16string_view::npos) folders.emplace_back(path.substr(0, cut));
    }
    folders.emplace_back(u"\\Windows");
    for (const std::u16string& folder : folders) {
        if (auto url = FileUrl(folder + u"\\" + std::u16string(name), anchor)) return url;
    }
    return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// In a browser tab the host's browser is the one the tab is in: the page
// opens in a new tab. A file of the device has no address of its own there,
// so it opens from its bytes, with its anchor.
// clang-format off
EM_JS(int, OpenInNewTab, (const char* address), {
    let url = UTF8ToString(address);
    if (url.startsWith("file://")) {
        const hash = url.indexOf("#");
        const path = decodeURIComponent(url.substring(7, hash < 0 ? url.length : hash));
        let bytes;
        try {
            bytes = FS.readFile(path);
        } catch (error) {
            return 0;
        }
        const page = path.toLowerCase().endsWith(".htm") || path.toLowerCase().endsWith(".html");
        const blob = new Blob([bytes], { type: page ? "text/html" : "application/octet-stream" });
        url = URL.createObjectURL(blob) + (hash < 0 ? "" : url.substring(hash));
        return window.open(url, "_blank") ? 1 : 0;
    }
    // A page of the web learns nothing of this one.
    window.open(url, "_blank", "noopener");
    return 1;
});
// clang-format on

bool StartBrowser(const std::string& url) {
    if (OpenInNewTab(url.c_str())) return true;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}
#else
// Starts the host's browser on the URL: $BROWSER (its first entry, split at
// spaces, "%s" standing for the URL) or xdg-open. No shell is involved.
bool StartBrowser(const std::string& url) {
    std::vector<std::string> args;
    const char* browser = std::getenv("BROWSER");
    std::string command = browser ? browser : "";
    command = command.substr(0, command.find(':'));
    for (size_t i = 0; i < command.size();) {
        size_t end = command.find(' ', i);
        if (end == std::string::npos) end = command.size();
        if (end > i) args.push_back(command.substr(i, end - i));
        i = end + 1;
    }
    if (args.empty()) args.push_back("xdg-open");
    bool placed = false;
    for (std::string& a : args) {
        if (a == "%s") {
            a = url;
            placed = true;
        }
    }
    if (!placed) args.push_back(url);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Children* children = g_children.Get();
    if (children) children->Reap();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (children) children->pids.push_back(pid);
    return true;
}
#endif

// Records the start and, on a desktop run, shows the page the phone's
// browser or help viewer would have shown.
bool Launch(std::u16string_view program, std::u16string_view parameters) {
    if (!platform::Device::Exists()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    platform::Device& device = platform::Device::Get();
    std::u16string line(program);
    if (!parameters.empty()) line += u" " + std::u16string(parameters);
    device.RecordLaunch(line);
    if (!device.launchesForReal()) return true;
    std::optional<std::string> url;
    std::u16string_view base = BaseName(program);
    if (SameText(base, u"iexplore.exe") || SameText(base, u"iexplore")) {
        url = PageUrl(parameters);
    } else if (SameText(base, u"peghelp.exe") || SameText(base, u"peghelp")) {
        url = HelpUrl(parameters);
    }
    if (!url) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return StartBrowser(*url);
}

}  // namespace

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD,
                    void*, LPCWSTR, STARTUPINFOW*, PROCESS_INFORMATION* info) {
    if (info) *info = {};
    std::u16string_view program = application ? std::u16string_view(application) : std::u16string_view();
    std::u16string_view parameters = commandLine ? std::u16string_view(commandLine) : std::u16string_view();
    if (program.empty()) {
        // The program is the command line's first word, quoted or not.
        if (!parameters.empty() && parameters[0] == u'"') {
            size_t close = parameters.find(u'"', 1);
            program = parameters.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
            parameters = close == std::u16string_view::npos ? u"" : parameters.substr(close + 1);
        } else {
            size_t space = parameters.find(u' ');
            program = parameters.substr(0, space);
            parameters = space == std::u16string_view::npos ? u"" : parameters.substr(space);
        }
        while (!parameters.empty() && parameters[0] == u' ') parameters.remove_prefix(1);
    }
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Launch(program, parameters) ? TRUE : FALSE;
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
    if (!info || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view file(info->lpFile);
    std::u16string_view parameters = info->lpParameters ? std::u16string_view(info->lpParameters) : u"";
    bool ok;
    // A page given as the file opens in the browser, as the shell does.
    if (IsWebAddress(file) ||
        (file.size() > 4 && (SameText(file.substr(file.size() - 4), u".htm") ||
                             (file.size() > 5 && SameText(file.substr(file.size() - 5), u".html"))))) {
        std::u16string line(file);
        if (!parameters.empty()) line += u" " + std::u16string(parameters);
        platform::Device::Get().RecordLaunch(line);
        ok = !platform::Device::Get().launchesForReal() || [&] {
            auto url = PageUrl(file);
            return url && StartBrowser(*url);
        }();
    } else {
        ok = Launch(file, parameters);
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(ok ? 33 : 2));
    info->hProcess = nullptr;
    return ok ? TRUE : FALSE;
}
