// The second copy's side of the hand-over: one request per connection, and
// a bounded wait for the answer, so a copy that hangs cannot hang this one.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "instance/protocol.h"
#include "instance/state.h"
#include "platform/device.h"
#include "platform/internal/files.h"
#include "platform/internal/instance.h"
#include "platform/user.h"

namespace platform::instance {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kQueryTimeoutMs = 5000;
// Handing over a path opens the picture in the first copy before it answers.
constexpr int kSendTimeoutMs = 30000;
constexpr auto kConnectRetry = std::chrono::milliseconds(20);
// A copy asked again for a window it has not made yet gets at least this
// long to answer; with less left, it has none.
constexpr int kQueryRetryFloorMs = 1000;

// Owns the descriptor, so early returns close it. Copying is deleted because two owners would
// close the same number twice, by then perhaps another file's.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    // Leaves -1 behind, which the destructor skips; the caller now has to close the descriptor.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool Connect(int fd, const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison is >= because the terminating NUL needs a byte too: with a 108-byte sun_path,
    // a path of 107 bytes fits and one of 108 does not.
    if (path.native().size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Worked out afresh on each round, so signals that interrupt poll cannot stretch the wait.
        // The cast rounds down: less than a millisecond left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int ready = poll(&p, 1, int(left));
        // Also reached on an error or hang-up of the socket; the send or recv that follows finds
        // that out.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Set once a copy that owns this home took no request within its deadline:
// every later request would wait as long for nothing.
bool g_handOverFailed = false;

std::optional<protocol::Reply> Exchange(const protocol::Request& request, int timeoutMs);

std::optional<protocol::Reply> Ask(const protocol::Request& request, int timeoutMs) {
    if (IsListening() || g_handOverFailed) return std::nullopt;
    std::optional<protocol::Reply> reply = Exchange(request, timeoutMs);
    if (!reply && HomeHeldElsewhere()) g_handOverFailed = true;
    return reply;
}

std::optional<protocol::Reply> Exchange(const protocol::Request& request, int timeoutMs) {
    std::optional<std::filesystem::path> path = SocketPath();
    if (!path) return std::nullopt;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Socket socket(ConnectToFirstCopy(*path, deadline));
    if (socket.fd() < 0) return std::nullopt;

    std::vector<uint8_t> frame = protocol::EncodeRequest(request);
    size_t sent = 0;
    while (sent < frame.size()) {
        if (!WaitFor(socket.fd(), POLLOUT, deadline)) return std::nullopt;
        ssize_t n = send(socket.fd(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return std::nullopt;
        sent += size_t(n);
    }

    std::vector<uint8_t> answer;
    uint8_t chunk[64];
    for (;;) {
        if (!WaitFor(socket.fd(), POLLIN, deadline)) return std::nullopt;
        ssize_t n = recv(socket.fd(), chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return std::nullopt;
        answer.insert(answer.end(), chunk, chunk + n);
        if (answer.size() > 64) return std::nullopt;
        if (answer.size() < protocol::kLengthSize) continue;
        std::optional<size_t> length = protocol::FrameLength(
            std::span<const uint8_t, protocol::kLengthSize>(answer.data(), protocol::kLengthSize));
        if (!length) return std::nullopt;
        if (answer.size() < protocol::kLengthSize + *length) continue;
        return protocol::DecodeReply(std::span(answer).subspan(protocol::kLengthSize));
    }
}

bool Fits(std::u16string_view className) {
    return !className.empty() && className.size() <= protocol::kMaxClassName &&
           className.find(u'\0') == std::u16string_view::npos;
}

}  // namespace

// The returned descriptor is the caller's to close and stays non-blocking; -1 means failure.
int ConnectToFirstCopy(const std::filesystem::path& path, Clock::time_point deadline) {
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return -1;
    // Never a blocking connect: a copy that has stopped accepting (stopped,
    // or busy in a long decode) fills its listen queue, and a blocking
    // connect would wait for it for ever. A full queue is EAGAIN, with
    // nothing to wait on, so the connect is tried again until the deadline.
    while (!Connect(socket.fd(), path)) {
        if (errno != EAGAIN && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(kConnectRetry);
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    // Checked before the descriptor is handed out, so Ask sends no class name or path to a process
    // of another user.
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return -1;
    return socket.release();
}

// Tries once, without waiting. StartListening deletes the socket file on Stale, so just a refused
// connection counts as that; a connect error other than ENOENT or ECONNREFUSED gives Answered and
// the file is left alone.
Probe ProbeSocket(const std::filesystem::path& path) {
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return Probe::Missing;
    if (Connect(socket.fd(), path)) return Probe::Answered;
    if (errno == ENOENT) return Probe::Missing;
    // A full queue (EAGAIN) is a copy that listens.
    return errno == ECONNREFUSED ? Probe::Stale : Probe::Answered;
}

bool HandOverFailed() { return g_handOverFailed; }

bool RemoteHasWindow(std::u16string_view className) {
    if (!Fits(className)) return false;
    protocol::Request request{protocol::Kind::HasWindow, std::u16string(className), 0, 0, {}};
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
    for (int timeout = kQueryTimeoutMs;;) {
        std::optional<protocol::Reply> reply = Ask(request, timeout);
        // A copy that owns the home but does not answer still has it: this
        // copy must not open a window of its own beside it.
        if (!reply) return g_handOverFailed;
        if (reply->status == protocol::Reply::Status::Done) return reply->result != 0;
        // One that has just started listens before its window is made.
        std::this_thread::sleep_for(kConnectRetry);
        timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (reply->status != protocol::Reply::Status::NoWindow || !HomeHeldElsewhere() || timeout < kQueryRetryFloorMs)
            return false;
    }
}

bool RemoteActivate(std::u16string_view className) {
    if (!Fits(className)) return false;
    protocol::Request request{protocol::Kind::Activate, std::u16string(className), 0, 0, {}};
    std::optional<protocol::Reply> reply = Ask(request, kQueryTimeoutMs);
    return reply && reply->status == protocol::Reply::Status::Done && reply->result != 0;
}

std::optional<LRESULT> RemoteSendText(std::u16string_view className, UINT message, WPARAM wParam,
                                      std::u16string_view text) {
    if (!Fits(className) || message != WM_COMMAND || text.size() > protocol::kMaxText ||
        text.find(u'\0') != std::u16string_view::npos)
        return std::nullopt;
    std::u16string sent(text);
    if (std::optional<std::filesystem::path> host = files::HandOverHostPath(text)) sent = Utf8ToWide(host->string());
    if (sent.size() > protocol::kMaxText || sent.find(u'\0') != std::u16string::npos) return std::nullopt;
    protocol::Request request{protocol::Kind::Send, std::u16string(className), message, wParam, sent};
    std::optional<protocol::Reply> reply = Ask(request, kSendTimeoutMs);
    if (!reply || reply->status != protocol::Reply::Status::Done) return std::nullopt;
    return LRESULT(reply->result);
}

}  // namespace platform::instance
