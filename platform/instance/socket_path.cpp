// Where the hand-over socket lives: a folder of this user's own (the
// runtime folder when the session has one, else one in the shared
// temporary folder; when that cannot be had, one in the home), the socket
// named after a hash of the home's canonical path, since a socket path may
// hold at most 107 bytes and a home may be longer.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device.h"
#include "platform/internal/instance.h"

namespace platform::instance {

namespace {

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::filesystem::path SharedSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st {};
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            return std::filesystem::path(runtime) / "tintora";
    }
    const char* temporary = std::getenv("TMPDIR");
    std::filesystem::path shared = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return shared / ("tintora-" + std::to_string(geteuid()));
}

// Anyone may take the shared folder's name first; the home is this user's.
std::filesystem::path HomeSocketFolder() { return Device::Get().home() / "instance"; }

bool Fail(std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return false;
}

// The folder must be a real folder (not a link) of this user that nobody
// else may read, write or enter.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string* reason) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(reason, "cannot make " + folder.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return Fail(reason, folder.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Fail(reason, folder.string() + " is not a folder");
    if (st.st_uid != geteuid()) return Fail(reason, folder.string() + " belongs to another user");
    if (st.st_mode & 077) return Fail(reason, folder.string() + " is open to other users");
    return true;
}

}  // namespace

std::optional<std::filesystem::path> SocketPath(std::string* reason) {
    std::filesystem::path folder = SharedSocketFolder();
    std::string sharedReason;
    if (!MakePrivateFolder(folder, &sharedReason)) {
        folder = HomeSocketFolder();
        std::string homeReason;
        if (!MakePrivateFolder(folder, &homeReason))
            return Fail(reason, sharedReason + "; " + homeReason), std::nullopt;
    }
    std::error_code ec;
    std::filesystem::path home = std::filesystem::weakly_canonical(Device::Get().home(), ec);
    if (ec) home = std::filesystem::absolute(Device::Get().home());
    char name[40];
    std::snprintf(name, sizeof(name), "home-%016llx.sock", static_cast<unsigned long long>(Fnv1a(home.string())));
    return folder / name;
}

}  // namespace platform::instance
