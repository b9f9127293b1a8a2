// The first copy of the real program against peers that misbehave on its
// hand-over socket: garbage, a path longer than any path, a frame that
// claims a gigabyte, a silent peer that stays connected, and a second start
// with an over-long path. It keeps running and still opens a good hand-over.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

#include "faults/fault_files.h"
#include "platform/internal/instance.h"
#include "support/platform/test_device.h"
#include "support/platform/wait.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

// The program finds its socket under XDG_RUNTIME_DIR; a folder of the
// test's own keeps parallel tests apart and lets it find the one socket.
class RuntimeFolder {
public:
    RuntimeFolder() : folder_(testing_support::MakeTempDir("tintora-runtime")) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (old_) {
            setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The socket once the first copy listens on it.
    std::optional<fs::path> WaitForSocket() const {
        std::optional<fs::path> socket;
        testing_support::WaitUntil([&] {
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(folder_, ec)) {
                if (entry.is_socket()) socket = entry.path();
            }
            return socket.has_value();
        });
        return socket;
    }

private:
    fs::path folder_;
    std::optional<std::string> old_;
};

int Connect(const fs::path& socketPath) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the bytes, then waits until the first copy answers or hangs up.
void SendAndWait(const fs::path& socketPath, const faults::Bytes& bytes) {
    int fd = Connect(socketPath);
    ASSERT_GE(fd, 0);
    if (!bytes.empty()) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    pollfd p{fd, POLLIN, 0};
    char chunk[64];
    while (poll(&p, 1, 5000) == 1 && recv(fd, chunk, sizeof(chunk), 0) > 0) {}
    close(fd);
}

void Put32(faults::Bytes& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(faults::Bytes& bytes, const std::u16string& text) {
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
}

// The hand-over of a path as the second copy frames it: length, "send", the
// main window's class, WM_COMMAND, the open-path command and the path.
faults::Bytes PathFrame(const std::u16string& path) {
    faults::Bytes body = {3};
    PutText(body, u"Brivok Tintora");
    Put32(body, 0x0111);
    uint64_t openPath = 40002;
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<uint8_t>(openPath >> (8 * i)));
    PutText(body, path);
    faults::Bytes frame;
    Put32(frame, static_cast<uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// A first copy that waits, listening, while the test tries its socket, then
// takes a good hand-over of a 9 x 4 picture from a second start.
class FirstCopy : public testing::Test {
protected:
    void SetUp() override {
        faults::WriteBmp(run_.File("handed.bmp"), 9, 4, [](int, int) { return 0x00FF00u; });
        first_.emplace(run_, "", "dump DUMP\n");
        socketPath_ = runtime_.WaitForSocket();
        ASSERT_TRUE(socketPath_) << "the first copy never listened";
    }
    testing_support::RunResult HandOver() {
        return ProgramRun(run_.home()).Run("", {run_.File("handed.bmp").string()});
    }
    // It runs on to its end and shows the picture handed over.
    void ExpectTheHandedPictureShown() {
        auto result = first_->Finish();
        ASSERT_EQ(result.status, 0) << result.output;
        auto dump = run_.LastDump();
        EXPECT_EQ(dump.Number("pictureWidth"), 9);
        EXPECT_EQ(dump.Number("pictureHeight"), 4);
    }

    RuntimeFolder runtime_;
    ProgramRun run_;
    std::optional<testing_support::BackgroundRun> first_;
    std::optional<fs::path> socketPath_;
};

TEST_F(FirstCopy, OutlivesBadPeersAndStillOpensAGoodHandOver) {
    const fs::path& socketPath = *socketPath_;
    int silent = Connect(socketPath);
    EXPECT_GE(silent, 0);
    faults::Bytes gigabyte;
    Put32(gigabyte, 1u << 30);
    faults::Bytes halfFrame = PathFrame(u"\\a.bmp");
    halfFrame.resize(halfFrame.size() / 2);
    faults::Bytes garbage;
    for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<uint8_t>(i * 37 + 11));
    const struct {
        const char* what;
        faults::Bytes bytes;
    } peers[] = {
        {"nothing", {}},
        {"garbage", garbage},
        {"a frame that claims a gigabyte", gigabyte},
        {"half a frame", halfFrame},
        {"a path far longer than any path", PathFrame(std::u16string(5000, u'a'))},
        {"a path of the longest kind that names nothing", PathFrame(u"\\" + std::u16string(258, u'x'))},
    };
    for (const auto& peer : peers) {
        SCOPED_TRACE(peer.what);
        SendAndWait(socketPath, peer.bytes);
    }

    auto overLong = ProgramRun(run_.home()).Run("", {"/" + std::string(5000, 'p') + ".bmp"});
    EXPECT_GE(overLong.status, 0) << overLong.output;
    auto handed = HandOver();
    EXPECT_EQ(handed.status, 0) << handed.output;
    if (silent >= 0) close(silent);
    ExpectTheHandedPictureShown();
}

// The socket a copy of the program on this home listens on.
fs::path SocketPathOf(const fs::path& home) {
    platform::DeviceOptions options;
    options.profile = *platform::FindProfile("smartphone");
    options.home = home;
    platform::Device device(options);
    return *platform::instance::SocketPath();
}

// How long a second start may take against a first copy that does not
// answer: the hand-over's own deadline of 5 s, and room for a slow machine.
constexpr auto kSecondStartPatience = std::chrono::seconds(15);

// Something that listens on the home's socket with its queue full and never
// accepts, but holds no lock of the home (this test's own socket): no copy
// owns the home, so a start takes the socket back and runs as the copy of
// its own, opening its picture, without hanging on it.
TEST(HandoverFaults, SecondStartGivesUpOnAFirstCopyThatStoppedAnswering) {
    RuntimeFolder runtime;
    ProgramRun run;
    fs::path socketPath = SocketPathOf(run.home());
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> queued;
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            break;
        }
        queued.push_back(fd);
    }

    faults::WriteBmp(run.File("own.bmp"), 6, 5, [](int, int) { return 0xFF0000u; });
    auto started =
        std::async(std::launch::async, [&] { return run.Run("dump DUMP\n", {run.File("own.bmp").string()}); });
    bool finished = started.wait_for(kSecondStartPatience) == std::future_status::ready;
    EXPECT_TRUE(finished) << "the second start hangs on the first copy that stopped answering";
    // Gone, the first copy lets a blocked connect fail.
    close(listener);
    for (int fd : queued) close(fd);
    auto result = started.get();
    ASSERT_EQ(result.status, 0) << result.output;
    if (finished) {
        EXPECT_EQ(run.LastDump().Number("pictureWidth"), 6);
    }
}

// The process that listens on the socket.
pid_t ListenerOf(const fs::path& socketPath) {
    int fd = Connect(socketPath);
    if (fd < 0) return -1;
    ucred peer{};
    socklen_t size = sizeof(peer);
    bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    close(fd);
    return known ? peer.pid : -1;
}

// A first copy that owns the home but cannot answer (stopped here, as busy
// in a long open): a second start says so and fails at the hand-over's
// deadline, and never opens a window of its own on the same home (its
// script, which runs only in a window, writes nothing).
TEST_F(FirstCopy, SecondStartBesideAFirstCopyThatCannotAnswerFailsWithoutAWindow) {
    pid_t first = ListenerOf(*socketPath_);
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGSTOP), 0);
    auto second = std::async(std::launch::async, [&] {
        return ProgramRun(run_.home()).Run(run_.DumpTo("second.json"), {run_.File("handed.bmp").string()});
    });
    bool finished = second.wait_for(kSecondStartPatience) == std::future_status::ready;
    kill(first, SIGCONT);
    ASSERT_TRUE(finished) << "the second start hangs on the first copy that cannot answer";
    auto result = second.get();
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("did not take the hand-over"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(run_.File("second.json")));
    EXPECT_EQ(first_->Finish().status, 0);
}

// A peer of the same user holds as many idle connections as the first copy
// keeps open: a second start still gets through and hands its picture over.
TEST_F(FirstCopy, IdleConnectionsCannotLockOutASecondStart) {
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) idle.push_back(Connect(*socketPath_));
    auto handed = HandOver();
    EXPECT_EQ(handed.status, 0) << handed.output;
    for (int fd : idle) {
        if (fd >= 0) close(fd);
    }
    ExpectTheHandedPictureShown();
}

}  // namespace
