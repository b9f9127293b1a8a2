#include "tools/launch_support/help_page.h"

#include <filesystem>
#include <system_error>

#include "platform/internal/files.h"

namespace {

// The installed copy (share/tintora beside the program's bin folder) wins
// over the one in the source tree, so an installed program shows the page it
// was installed with, wherever it was installed.
std::filesystem::path FindHelpSource() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path installed = program.parent_path().parent_path() / "share" / "tintora" / "Tintora.htm";
    for (const std::filesystem::path& candidate : {installed, std::filesystem::path(TINTORA_HELP_SOURCE)}) {
        if (!ec && std::filesystem::is_regular_file(candidate, ec)) return candidate;
        ec.clear();
    }
    return {};
}

void CopyIfOlder(const std::filesystem::path& from, std::u16string_view deviceTarget) {
    std::optional<std::filesystem::path> to = platform::files::DeviceToHost(deviceTarget);
    if (!to) return;
    std::error_code ec;
    std::filesystem::copy_file(from, *to, std::filesystem::copy_options::update_existing, ec);
}

}  // namespace

void InstallHelpPage() {
    std::filesystem::path source = FindHelpSource();
    if (source.empty()) return;
    CopyIfOlder(source, u"\\Program Files\\Tintora\\Tintora.htm");
    CopyIfOlder(source, u"\\Windows\\Tintora.htm");
}
