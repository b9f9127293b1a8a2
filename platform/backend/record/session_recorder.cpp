#include "backend/record/session_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/internal/script.h"
#include "platform/user.h"

namespace platform {

namespace {

bool WriteAll(int fd, const std::string& text, off_t at) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = pwrite(fd, text.data() + done, text.size() - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::Create(const std::filesystem::path& file, std::string_view header,
                                                         std::string* error) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(fd, 0));
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        recorder->Append("# " + std::string(header.substr(start, end - start)));
        start = end + 1;
    }
    return recorder;
}

SessionRecorder::SessionRecorder(int fd, off_t end) : fd_(fd), end_(end) {}

SessionRecorder::~SessionRecorder() { close(fd_); }

void SessionRecorder::Append(const std::string& line) {
    // A write that fails (a full disk) loses that line only; the session
    // itself goes on.
    if (WriteAll(fd_, line + "\n", end_)) end_ += off_t(line.size() + 1);
    runKey_ = 0;
}

void SessionRecorder::RewriteLast(const std::string& line) {
    const std::string text = line + "\n";
    // The new line goes over the old one in one call, then the file is cut
    // after it. A new line is never more than one byte shorter, so until the
    // cut what is left of the old one is its line break: a blank line.
    if (!WriteAll(fd_, text, runStart_)) return;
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
                RewriteLast(single ? (runOnKeypad_ ? "pad " : "key ") + name
                                   : "hold " + name + " " + std::to_string(runCount_));
                runKey_ = 0;
                return;
            }
            if (!down) return Append("up " + name);
            const off_t start = end_;
            Append("down " + name);
            runKey_ = e.key;
            runCount_ = 1;
            runWasHeld_ = e.repeat;
            runOnKeypad_ = e.keypad;
            runStart_ = start;
            return;
        }
        case Kind::StylusDown: return Append("press " + std::to_string(e.x) + " " + std::to_string(e.y));
        case Kind::StylusMove: return Append("drag " + std::to_string(e.x) + " " + std::to_string(e.y));
        case Kind::StylusUp: return Append("release " + std::to_string(e.x) + " " + std::to_string(e.y));
        case Kind::Open:
            // A script line holds one line of text.
            if (e.path.find_first_of("\r\n") == std::string::npos) Append("open " + e.path);
            return;
        case Kind::End: return;
    }
}

}  // namespace platform
