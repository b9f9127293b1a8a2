// The first copy's side of the hand-over. The listening socket and every
// accepted connection are non-blocking I/O sources of the device, so
// requests are served on the message-loop thread and a slow or silent peer
// never holds the program up: a connection that has not sent its whole
// request within a few seconds is dropped, and so is the oldest idle one
// when a new connection finds the table full.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "instance/protocol.h"
#include "instance/state.h"
#include "platform/device.h"
#include "platform/internal/files.h"
#include "platform/internal/instance.h"
#include "platform/internal/windowing.h"
#include "platform/user.h"

namespace platform::instance {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRequestDeadline = std::chrono::seconds(5);
constexpr size_t kMaxConnections = 16;

struct Connection {
    std::vector<uint8_t> buffer;
    Clock::time_point opened;
};

struct Listener {
    int fd = -1;
    std::filesystem::path path;
    ino_t inode = 0;
    std::map<int, Connection> connections;
};

std::unique_ptr<Listener> g_listener;
// The open lock file of the home while this copy owns it.
int g_homeLock = -1;

enum class Ownership { Owner, Elsewhere, Unknown };

void ReleaseHomeLock() {
    if (g_homeLock < 0) return;
    close(g_homeLock);
    g_homeLock = -1;
}

// One copy owns a home: whichever holds the lock of its "instance.lock".
// Unknown when the lock cannot be had at all (a home on a store without
// locks): the socket alone then decides, as it always did.
Ownership TakeHomeLock() {
    if (g_homeLock >= 0) return Ownership::Owner;
    std::filesystem::path file = Device::Get().home() / "instance.lock";
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return Ownership::Unknown;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Ownership::Unknown;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        g_homeLock = fd;
        Device::Get().OnShutdown(ReleaseHomeLock);
        return Ownership::Owner;
    }
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? Ownership::Elsewhere : Ownership::Unknown;
}

void Refuse(const char* why) { std::fprintf(stderr, "tintora: refused a hand-over request: %s\n", why); }

void Close(int fd) {
    if (Device::Exists()) Device::Get().RemoveIoSource(fd);
    if (g_listener) g_listener->connections.erase(fd);
    close(fd);
}

void Answer(int fd, const protocol::Reply& reply) {
    std::vector<uint8_t> frame = protocol::EncodeReply(reply);
    // A reply is a few bytes and the socket's buffer is empty, so one send
    // goes through; a peer that has gone away just misses it.
    (void)send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

protocol::Reply Serve(const protocol::Request& request) {
    protocol::Reply reply;
    HWND window = user::FindLocalWindow(request.className);
    if (!window) {
        reply.status = protocol::Reply::Status::NoWindow;
        return reply;
    }
    reply.status = protocol::Reply::Status::Done;
    switch (request.kind) {
        case protocol::Kind::HasWindow: reply.result = 1; break;
        case protocol::Kind::Activate: reply.result = SetForegroundWindow(window) ? 1 : 0; break;
        case protocol::Kind::Send: {
            // A recording keeps a handed-over path as the input it is: the
            // host file, which a replay on another home reaches too.
            InputEvent handedOver;
            handedOver.kind = InputEvent::Kind::Open;
            const std::optional<std::filesystem::path> host =
                request.text.starts_with(u'\\') ? files::DeviceToHost(request.text) : std::nullopt;
            handedOver.path = host ? host->string() : WideToUtf8(request.text);
            if (request.message == WM_COMMAND && !request.text.empty()) Device::Get().TapInput(handedOver);
            // A host path names a folder the second start mounted for itself:
            // this copy mounts it for its own session.
            std::u16string text = request.text;
            if (text.starts_with(u'/')) {
                std::optional<std::u16string> device = files::HostToDevice(WideToUtf8(text));
                if (!device) {
                    reply.status = protocol::Reply::Status::Refused;
                    break;
                }
                text = *device;
            }
            reply.result =
                SendMessageW(window, request.message, request.wParam, reinterpret_cast<LPARAM>(text.c_str()));
            break;
        }
    }
    return reply;
}

void DropStale() {
    if (!g_listener) return;
    Clock::time_point now = Clock::now();
    std::vector<int> stale;
    for (const auto& [fd, connection] : g_listener->connections) {
        if (now - connection.opened > kRequestDeadline) stale.push_back(fd);
    }
    for (int fd : stale) Close(fd);
}

// The connection that has waited longest, preferring one that has sent
// nothing yet.
int OldestConnection() {
    auto oldest = g_listener->connections.begin();
    for (auto it = oldest; it != g_listener->connections.end(); ++it) {
        bool idle = it->second.buffer.empty();
        bool oldestIdle = oldest->second.buffer.empty();
        if (idle != oldestIdle ? idle : it->second.opened < oldest->second.opened) oldest = it;
    }
    return oldest->first;
}

void OnReadable(int fd) {
    if (!g_listener) return;
    auto it = g_listener->connections.find(fd);
    if (it == g_listener->connections.end()) return;
    std::vector<uint8_t>& buffer = it->second.buffer;

    uint8_t chunk[4096];
    ssize_t got = recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) {
        if (!buffer.empty()) Refuse("truncated");
        Close(fd);
        return;
    }
    buffer.insert(buffer.end(), chunk, chunk + got);
    protocol::ReceivedFrame frame = protocol::ReadRequestFrame(buffer);
    if (frame.state == protocol::ReceivedFrame::State::Incomplete) return;
    // The connection leaves the table before the window runs, so a nested
    // message loop inside the command may serve other peers meanwhile.
    Device::Get().RemoveIoSource(fd);
    g_listener->connections.erase(it);
    if (frame.state == protocol::ReceivedFrame::State::Refused) {
        Refuse(frame.reason.c_str());
        Answer(fd, {protocol::Reply::Status::Refused, 0});
    } else {
        Answer(fd, Serve(frame.request));
    }
    close(fd);
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

void OnAcceptable() {
    if (!g_listener) return;
    DropStale();
    for (;;) {
        int fd = accept4(g_listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!SameUser(fd)) {
            Refuse("another user");
            close(fd);
            continue;
        }
        // A full table keeps a slot for this fresh client: peers that hold
        // connections open without a word cannot lock every start out.
        if (g_listener->connections.size() >= kMaxConnections) {
            Refuse("too many open requests; the oldest idle one is dropped");
            Close(OldestConnection());
        }
        g_listener->connections[fd] = Connection{{}, Clock::now()};
        Device::Get().AddIoSource(fd, [fd] { OnReadable(fd); });
    }
}

}  // namespace

bool IsListening() { return g_listener != nullptr; }

bool HomeHeldElsewhere() {
    if (g_homeLock >= 0 || !Device::Exists()) return false;
    std::filesystem::path file = Device::Get().home() / "instance.lock";
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

bool StartListening() {
    // A copy that finds another listening reaches that one's windows.
    user::SetRemoteWindows({RemoteHasWindow, RemoteActivate, RemoteSendText});
    if (g_listener) return true;
    const Ownership ownership = TakeHomeLock();
    if (ownership == Ownership::Elsewhere) return false;
    std::string reason;
    std::optional<std::filesystem::path> path = SocketPath(&reason);
    if (!path) {
        std::fprintf(stderr, "tintora: no single-instance hand-over: %s\n", reason.c_str());
        return true;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path->native().size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "tintora: no single-instance hand-over: socket path too long\n");
        return true;
    }
    std::memcpy(address.sun_path, path->c_str(), path->native().size() + 1);

    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (ProbeSocket(*path)) {
            // Whoever answers there while this copy holds the home's lock
            // is no copy on this home: the socket is taken back.
            case Probe::Answered:
                if (ownership != Ownership::Owner) return false;
                unlink(path->c_str());
                break;
            case Probe::Stale: unlink(path->c_str()); break;
            case Probe::Missing: break;
        }
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            // Another copy bound it first: look again.
            if (errno == EADDRINUSE) continue;
            break;
        }
        struct stat st {};
        if (listen(fd, 8) != 0 || stat(path->c_str(), &st) != 0) {
            close(fd);
            unlink(path->c_str());
            break;
        }
        g_listener = std::make_unique<Listener>();
        g_listener->fd = fd;
        g_listener->path = *path;
        g_listener->inode = st.st_ino;
        Device::Get().AddIoSource(fd, OnAcceptable);
        Device::Get().OnShutdown(StopListening);
        return true;
    }
    std::fprintf(stderr, "tintora: no single-instance hand-over: %s\n", std::strerror(errno));
    return true;
}

void StopListening() {
    ReleaseHomeLock();
    if (!g_listener) return;
    std::unique_ptr<Listener> listener = std::move(g_listener);
    for (const auto& [fd, connection] : listener->connections) {
        if (Device::Exists()) Device::Get().RemoveIoSource(fd);
        close(fd);
    }
    if (Device::Exists()) Device::Get().RemoveIoSource(listener->fd);
    close(listener->fd);
    // Only our own socket file goes: a later copy may have replaced it.
    struct stat st {};
    if (stat(listener->path.c_str(), &st) == 0 && st.st_ino == listener->inode) unlink(listener->path.c_str());
}

}  // namespace platform::instance
