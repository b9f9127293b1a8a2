#include "backend/record/session_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/internal/script.h"
#include "platform/user.h"

namespace platform {

namespace {

// What may wait in memory for a slow reader before the recording gives up,
// and how long the end of a session waits for the reader to take the rest.
constexpr size_t kMaxWaiting = size_t(4) << 20;
constexpr int kFinishWaitMs = 5000;

bool WriteAll(int fd, const std::string& text, off_t at) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = pwrite(fd, text.data() + done, text.size() - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// A write to a pipe whose reader has gone fails with EPIPE instead of
// ending the program. SIGPIPE is held back around the write alone, so the
// programs this one starts keep its default.
ssize_t WriteToPipe(int fd, std::string_view text) {
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    ssize_t n = write(fd, text.data(), text.size());
    const int error = errno;
    if (n < 0 && error == EPIPE) {
        const timespec now{};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return n;
}

}  // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::Create(const std::filesystem::path& file, std::string_view header,
                                                         std::string_view settings, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    // Without O_NONBLOCK a FIFO nobody reads would hold open() for good.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0 && errno == ENXIO) return fail("no program reads that FIFO; start its reader first");
    if (fd < 0) return fail(std::strerror(errno));
    struct stat facts {};
    if (fstat(fd, &facts) != 0 || !(S_ISREG(facts.st_mode) || S_ISFIFO(facts.st_mode) || S_ISCHR(facts.st_mode))) {
        close(fd);
        return fail("not a regular file, a pipe or a terminal");
    }
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(fd, S_ISREG(facts.st_mode), file));
    auto eachLine = [](std::string_view text, auto&& write) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = std::min(text.find('\n', start), text.size());
            write(text.substr(start, end - start));
            start = end + 1;
        }
    };
    eachLine(header, [&](std::string_view line) { recorder->Append("# " + std::string(line)); });
    eachLine(settings, [&](std::string_view line) {
        if (!line.empty()) recorder->Append("settings " + std::string(line));
    });
    return recorder;
}

SessionRecorder::SessionRecorder(int fd, bool inPlace, std::filesystem::path file)
    : fd_(fd), inPlace_(inPlace), file_(std::move(file)) {}

SessionRecorder::~SessionRecorder() { close(fd_); }

void SessionRecorder::End(std::string_view reason) {
    if (ended_) return;
    ended_ = true;
    waiting_.clear();
    std::fprintf(stderr, "tintora: the recording %s ended early: %s\n", file_.c_str(), std::string(reason).c_str());
}

void SessionRecorder::Drain() {
    while (!waiting_.empty()) {
        ssize_t n = WriteToPipe(fd_, waiting_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) return End(n == 0 ? std::strerror(ENOSPC) : std::strerror(errno));
        waiting_.erase(0, size_t(n));
    }
}

bool SessionRecorder::Finish() {
    if (!inPlace_) Send(std::exchange(unfinished_, std::string()));
    for (int waited = 0; !ended_ && !waiting_.empty();) {
        Drain();
        if (ended_ || waiting_.empty()) break;
        if (waited >= kFinishWaitMs) {
            End("its reader did not take the last lines");
            break;
        }
        constexpr int kPollMs = 100;
        pollfd writable{fd_, POLLOUT, 0};
        poll(&writable, 1, kPollMs);
        waited += kPollMs;
    }
    return !ended_;
}

void SessionRecorder::Send(const std::string& text) {
    if (ended_ || text.empty()) return;
    if (waiting_.size() + text.size() > kMaxWaiting) return End("its reader does not keep up");
    waiting_ += text;
    Drain();
}

void SessionRecorder::Append(const std::string& line) {
    runKey_ = 0;
    if (ended_) return;
    const std::string text = line + "\n";
    if (!inPlace_) return Send(std::exchange(unfinished_, std::string()) + text);
    if (!WriteAll(fd_, text, end_)) return End(std::strerror(errno));
    end_ += off_t(text.size());
}

void SessionRecorder::StartRun(const std::string& line) {
    if (!inPlace_) {
        Send(std::exchange(unfinished_, std::string()));
        unfinished_ = line + "\n";
        return;
    }
    const off_t start = end_;
    Append(line);
    runStart_ = start;
}

void SessionRecorder::EndRun(const std::string& line) {
    RewriteLast(line);
    if (!inPlace_) Send(std::exchange(unfinished_, std::string()));
    runKey_ = 0;
}

void SessionRecorder::RewriteLast(const std::string& line) {
    if (ended_) return;
    const std::string text = line + "\n";
    if (!inPlace_) {
        unfinished_ = text;
        return;
    }
    // The new line goes over the old one in one call, then the file is cut
    // after it. A new line is never more than one byte shorter, so until the
    // cut what is left of the old one is its line break: a blank line.
    if (!WriteAll(fd_, text, runStart_)) return End(std::strerror(errno));
    const off_t end = runStart_ + off_t(text.size());
    if (end >= end_ || ftruncate(fd_, end) == 0) end_ = end;
}

void SessionRecorder::Modifier(int key, bool down, bool* state) {
    if (*state == down) return;
    *state = down;
    Append(std::string(down ? "down " : "up ") + std::to_string(key));
}

void SessionRecorder::Record(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const bool padNumber = e.keypad && e.key >= '0' && e.key <= '9';
    if (e.kind == Kind::KeyDown && padNumber) {
        if (e.key == padKey_ && e.time - padTime_ >= kMultiTapStepMs)
            Append("sleep " + std::to_string(kMultiTapStepMs));
        padKey_ = e.key;
        padTime_ = e.time;
    } else if (!(e.kind == Kind::KeyUp && padNumber)) {
        padKey_ = 0;
    }
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const bool down = e.kind == Kind::KeyDown;
            if (e.key == VK_CONTROL) return Modifier(VK_CONTROL, down, &ctrl_);
            if (e.key == VK_SHIFT) return Modifier(VK_SHIFT, down, &shift_);
            Modifier(VK_CONTROL, e.ctrl, &ctrl_);
            Modifier(VK_SHIFT, e.shift, &shift_);
            if (e.key == 0) {
                // A character without a key: text typed.
                if (down && e.ch > u' ') Append("type " + WideToUtf8(std::u16string(1, e.ch)));
                return;
            }
            const std::string name = script::KeyNameOf(e.key);
            // No backend sends these (mouse buttons, Tab), and a script cannot.
            if (name.empty()) return;
            // A run's line never counts past what a script line may hold.
            if (down && e.repeat && runKey_ == e.key && runCount_ < script::kMaxRepeat) {
                ++runCount_;
                RewriteLast("down " + name + " " + std::to_string(runCount_));
                return;
            }
            if (!down && runKey_ == e.key) {
                // `key` presses a key that is up; a run that began with the
                // key down already ends as a `hold`, whose first key-down is
                // then a repeat too.
                const bool single = runCount_ == 1 && !runWasHeld_;
                EndRun(single ? (runOnKeypad_ ? "pad " : "key ") + name
                              : "hold " + name + " " + std::to_string(runCount_));
                return;
            }
            if (!down) return Append("up " + name);
            StartRun("down " + name);
            runKey_ = e.key;
            runCount_ = 1;
            runWasHeld_ = e.repeat;
            runOnKeypad_ = e.keypad;
            return;
        }
        case Kind::StylusDown: return Append("press " + std::to_string(e.x) + " " + std::to_string(e.y));
        case Kind::StylusMove: return Append("drag " + std::to_string(e.x) + " " + std::to_string(e.y));
        case Kind::StylusUp: return Append("release " + std::to_string(e.x) + " " + std::to_string(e.y));
        case Kind::Open: return Append("open " + script::QuoteFile(e.path));
        case Kind::End: return;
    }
}

}  // namespace platform
