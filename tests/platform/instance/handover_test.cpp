// Two real processes on one home: a first copy (forked, with a window and
// the headless backend sleeping so it serves the socket) and this test as
// the second copy.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/instance/protocol.h"
#include "platform/internal/instance.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"
#include "support/platform/wait.h"

namespace {

namespace fs = std::filesystem;
using platform::instance::protocol::Kind;
using platform::instance::protocol::Reply;
using platform::instance::protocol::Request;
constexpr char16_t kClass[] = u"Handover Test";

// A window procedure takes no extra argument, so the folder reaches it through this global. It is
// set only in the child, after the fork; in the test process it stays empty.
fs::path g_home;

// Plays the application's part. Command 40002 takes lParam as NUL-ended text and answers 77, a
// value the sender can recognise as coming from here; command 51 ends the message loop, and with
// it the child.
LRESULT FirstCopyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 40002) {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before 77 is returned. The tests read the file as soon as they have that
        // answer.
        std::ofstream(g_home / "received.txt", std::ios::app)
            << platform::WideToUtf8(reinterpret_cast<const char16_t*>(lParam)) << "\n";
        return 77;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 51) {
        PostQuitMessage(0);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Both copies get their options from here, so they differ in nothing but the process and agree on
// the home they share.
platform::DeviceOptions OptionsFor(const fs::path& home) {
    platform::DeviceOptions options;
    options.profile = *platform::FindProfile("smartphone");
    options.home = home;
    return options;
}

// The first copy, in a child process: returns once it listens.
pid_t StartFirstCopy(const fs::path& home) {
    // The child reports over this pipe with one byte, sent only after StartListening has
    // succeeded. The parent can therefore connect as soon as this function returns.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        g_home = home;
        platform::Device device(OptionsFor(home));
        auto backend = std::make_unique<platform::HeadlessBackend>();
        backend->AddScript("sleep 20000", "first");
        device.SetBackend(std::move(backend));
        WNDCLASSW wc{};
        wc.lpfnWndProc = FirstCopyProc;
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        CreateWindowExW(0, kClass, u"First", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        nullptr, nullptr, nullptr, nullptr);
        // The child leaves by _exit on each path, so it never returns into the test or runs the
        // exit handlers inherited from the test process.
        if (!platform::instance::StartListening()) _exit(3);
        if (write(ready[1], "r", 1) != 1) _exit(4);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early ends the pipe and the wait stops
    // at once. Otherwise it would last the full ten seconds.
    close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    // poll also reports a closed pipe, so only a byte really read counts as ready.
    bool ok = poll(&p, 1, 10000) == 1 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!ok) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Gives the child's exit code, -1 if a signal ended it, or -2 if it had to be killed after the
// wait ran out. The tests expect 0, so both negative values fail them.
int WaitFor(pid_t pid) {
    int status = 0;
    if (testing_support::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
}

// A file that does not exist reads as an empty string, which the tests use to show that no text
// arrived.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a runtime folder of its own, so tests running side by side
// never meet on a socket and may change that folder's rights.
class Handover : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable must point here before the first device is made or a child forked, since
        // the child inherits the environment as it stands at the fork.
        runtime_ = testing_support::MakeTempDir("tintora-runtime");
        home_ = testing_support::MakeTempDir("tintora-home");
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // An unset variable leaves this empty, so TearDown can tell unset from set to an empty
        // string.
        if (old) oldRuntime_ = old;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        // The device goes first, while its home and the runtime folder still exist and the
        // variable still names the latter.
        device_.reset();
        if (oldRuntime_) {
            setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ec;
        fs::remove_all(runtime_, ec);
        fs::remove_all(home_, ec);
    }
    platform::Device& SecondCopy() {
        device_ = std::make_unique<platform::Device>(OptionsFor(home_));
        return *device_;
    }

    // One raw exchange: the bytes sent, the reply frame's body (empty when
    // the first copy closed without one).
    std::vector<uint8_t> Exchange(const std::vector<uint8_t>& bytes) {
        // Writes straight to the socket, so a test can send bytes that the Remote functions would
        // not produce.
        std::optional<fs::path> path = platform::instance::SocketPath();
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path->c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        if (!bytes.empty()) {
            EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        }
        // Tells the first copy that no more bytes follow while the reply can still come back. A
        // frame cut short is thus seen as ended and not as slow.
        shutdown(fd, SHUT_WR);
        std::vector<uint8_t> reply;
        uint8_t chunk[256];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 5000) == 1) {
            ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) break;
            reply.insert(reply.end(), chunk, chunk + n);
        }
        close(fd);
        // The first four bytes are the length in front of the body; fewer than that counts as no
        // reply.
        if (reply.size() < 4) return {};
        return std::vector<uint8_t>(reply.begin() + 4, reply.end());
    }

    fs::path runtime_;
    fs::path home_;
    std::optional<std::string> oldRuntime_;
    std::unique_ptr<platform::Device> device_;
};

TEST_F(Handover, SecondCopyFindsTheFirstAndHandsOverAText) {
    pid_t first = StartFirstCopy(home_);
    ASSERT_GT(first, 0);
    SecondCopy();
    // The first copy already holds the socket, so this one cannot listen too.
    EXPECT_FALSE(platform::instance::StartListening());
    EXPECT_TRUE(platform::instance::RemoteHasWindow(kClass));
    EXPECT_FALSE(platform::instance::RemoteHasWindow(u"Nobody Here"));
    EXPECT_TRUE(platform::instance::RemoteActivate(kClass));
    // The accented letters check that the text crosses as UTF-16 and is not narrowed on the way.
    const std::u16string path = u"\\My Documents\\My Pictures\\été 1.jpg";
    EXPECT_EQ(platform::instance::RemoteSendText(kClass, WM_COMMAND, 40002, path), 77);
    // Handled before the answer came: the file is already written.
    EXPECT_EQ(ReadFile(home_ / "received.txt"), platform::WideToUtf8(path) + "\n");
    // Asked for locally, nothing unsafe leaves this copy.
    EXPECT_FALSE(platform::instance::RemoteSendText(kClass, WM_CLOSE, 0, u"x"));
    // One character more than MAX_PATH, which is 260.
    EXPECT_FALSE(platform::instance::RemoteSendText(kClass, WM_COMMAND, 40002, std::u16string(261, u'a')));
    platform::instance::RemoteSendText(kClass, WM_COMMAND, 51, u"");
    // The child must be gone before the checks below, which expect nobody to answer.
    EXPECT_EQ(WaitFor(first), 0);
    // The first copy took its socket with it; this one may now listen.
    EXPECT_EQ(platform::instance::RemoteHasWindow(kClass), false);
    EXPECT_TRUE(platform::instance::StartListening());
}

TEST_F(Handover, StaleSocketOfADeadCopyIsReplaced) {
    SecondCopy();
    std::optional<fs::path> path = platform::instance::SocketPath();
    ASSERT_TRUE(path);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path->c_str());
    // bind makes the socket file but not its folder, so the folder must exist by now. As listen is
    // never called, nobody can connect to it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing a Unix socket does not remove its file, so the name stays taken.
    close(fd);  // left behind, as by a crash
    ASSERT_TRUE(fs::exists(*path));
    EXPECT_TRUE(platform::instance::StartListening());
    EXPECT_TRUE(fs::exists(*path));
    platform::instance::StopListening();
    EXPECT_FALSE(fs::exists(*path));
}

// Anyone may take the shared socket folder's name first, with a folder
// open to others, a file, or a link to a folder of their own: the socket
// then goes to a private folder in the home, and the hand-over still works.
TEST_F(Handover, SocketFolderTakenByOthersMovesToTheHome) {
    fs::path shared = runtime_ / "tintora";
    const struct {
        const char* what;
        std::function<void()> take;
    } takers[] = {
        {"a folder open to others",
         [&] {
             fs::create_directory(shared);
             // Set separately because the umask can take rights away when a folder is created.
             fs::permissions(shared, fs::perms::all);
         }},
        {"a file", [&] { std::ofstream(shared) << "mine"; }},
        {"a link to another folder", [&] { fs::create_directory_symlink(runtime_, shared); }},
    };
    for (const auto& taker : takers) {
        SCOPED_TRACE(taker.what);
        taker.take();
        // The second copy starts only after the name is taken, so it meets the obstacle when it
        // looks for its socket path.
        SecondCopy();
        std::optional<fs::path> path = platform::instance::SocketPath();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->parent_path(), fs::path(home_) / "instance");
        EXPECT_EQ(fs::status(path->parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
        // The child works out the socket path for itself; the two meet only if both choose the
        // same folder in the home.
        pid_t first = StartFirstCopy(home_);
        ASSERT_GT(first, 0);
        EXPECT_TRUE(platform::instance::RemoteHasWindow(kClass));
        platform::instance::RemoteSendText(kClass, WM_COMMAND, 51, u"");
        EXPECT_EQ(WaitFor(first), 0);
        // Frees the name for the next taker. For the link this removes only the link and not the
        // runtime folder it points to.
        fs::remove_all(shared);
    }
}

TEST_F(Handover, BadRequestsAreRefusedAndTheFirstCopyKeepsServing) {
    pid_t first = StartFirstCopy(home_);
    ASSERT_GT(first, 0);
    SecondCopy();
    // Puts the body's length in front as four bytes in the machine's own order, whatever the body
    // holds.
    auto frame = [](std::vector<uint8_t> body) {
        uint32_t n = uint32_t(body.size());
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &n, 4);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    // Builds frames that are well formed, so a refusal of one can only be due to its message or
    // its text.
    auto send = [](UINT message, std::u16string text) {
        Request r{Kind::Send, kClass, message, 40002, std::move(text)};
        return platform::instance::protocol::EncodeRequest(r);
    };
    // One status byte and eight zero bytes, without the length that Exchange strips.
    const std::vector<uint8_t> refused = {uint8_t(Reply::Status::Refused), 0, 0, 0, 0, 0, 0, 0, 0};

    // A peer that connects and says nothing holds nobody up.
    int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, platform::instance::SocketPath()->c_str());
        ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }

    std::vector<uint8_t> tooLong(4);
    // Announces a megabyte and sends none of it. The refusal has to come from the length alone.
    uint32_t huge = 1u << 20;
    std::memcpy(tooLong.data(), &huge, 4);
    std::vector<uint8_t> withNul = send(WM_COMMAND, u"a");
    // The frame ends with the text's single character, low byte first, so this turns it into a NUL
    // and leaves the lengths right.
    withNul[withNul.size() - 2] = 0;
    std::vector<uint8_t> trailing = send(WM_COMMAND, u"a");
    trailing.push_back(0);
    uint32_t grown = 0;
    std::memcpy(&grown, trailing.data(), 4);
    // The length has to grow with the added byte, or that byte would lie after the frame and not
    // inside its body.
    ++grown;
    std::memcpy(trailing.data(), &grown, 4);

    // The length says 6, but after the cut only two body bytes follow it. The truncated string in
    // the table differs: its frame is whole, but the string inside claims five characters and
    // holds one.
    std::vector<uint8_t> cutShort = frame({1, 5, 0, 'a', 0, 'b'});
    cutShort.resize(6);

    // An empty reply stands for a connection closed without an answer, expected where no whole
    // frame arrived.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> reply;
    } cases[] = {
        {"empty frame", frame({}), refused},
        {"too long", tooLong, refused},
        {"garbage", frame({9, 'a', 'b', 'c'}), refused},
        {"truncated string", frame({1, 5, 0, 'a', 0}), refused},
        {"a message other than WM_COMMAND", send(WM_CLOSE, u"x"), refused},
        {"a text longer than a path", send(WM_COMMAND, std::u16string(261, u'a')), refused},
        {"a text holding a NUL", withNul, refused},
        {"trailing bytes", trailing, refused},
        {"cut short", cutShort, {}},
        {"nothing at all", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Exchange(c.bytes), c.reply);
    }
    // None of the refused requests may have reached the window procedure, which would have created
    // this file.
    EXPECT_EQ(ReadFile(home_ / "received.txt"), "");
    EXPECT_EQ(platform::instance::RemoteSendText(kClass, WM_COMMAND, 40002, u"still here"), 77);
    EXPECT_EQ(ReadFile(home_ / "received.txt"), "still here\n");
    close(silent);
    platform::instance::RemoteSendText(kClass, WM_COMMAND, 51, u"");
    EXPECT_EQ(WaitFor(first), 0);
}

TEST_F(Handover, PeerOfAnotherUserIsRefused) {
    // Only root may switch the forked peer to another user and group.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    pid_t first = StartFirstCopy(home_);
    ASSERT_GT(first, 0);
    SecondCopy();
    fs::path socketPath = *platform::instance::SocketPath();
    // Open the folders so the other user reaches the socket at all: the
    // first copy's own peer check is what must turn it away.
    chmod(runtime_.c_str(), 0755);
    chmod((runtime_ / "tintora").c_str(), 0755);
    chmod(socketPath.c_str(), 0777);
    std::vector<uint8_t> request =
        platform::instance::protocol::EncodeRequest(Request{Kind::HasWindow, kClass, 0, 0, {}});
    pid_t peer = fork();
    if (peer == 0) {
        // The group changes first, because a process that has given up root may no longer change
        // it. Codes 10 to 13 mark what went wrong; 0 means the peer was turned away.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) _exit(11);
        // The first copy may close the connection before the request is sent, and a failed send
        // then also counts as turned away. MSG_NOSIGNAL keeps it from killing the peer with
        // SIGPIPE.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) _exit(0);
        uint8_t reply[64];
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) _exit(12);
        // Any reply byte is a failure, even a refusal; the connection must end without one.
        _exit(recv(fd, reply, sizeof(reply), 0) > 0 ? 13 : 0);
    }
    EXPECT_EQ(WaitFor(peer), 0);
    // Made private again before this copy looks for the socket, since a shared folder open to
    // others can move the path to the home.
    chmod((runtime_ / "tintora").c_str(), 0700);
    EXPECT_TRUE(platform::instance::RemoteHasWindow(kClass));
    platform::instance::RemoteSendText(kClass, WM_COMMAND, 51, u"");
    EXPECT_EQ(WaitFor(first), 0);
}

}  // namespace
