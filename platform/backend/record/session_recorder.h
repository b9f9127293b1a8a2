// A session written down as it goes: every input the program is given
// becomes a line of an automation script, written to the file before the
// program sees the input, so a session cut off by a crash or a kill still
// replays up to its last input. Key repeats become counts (`hold RIGHT 12`),
// never times, so a replay does not depend on the machine's speed; a run of
// repeats is kept as one line rewritten in place as it grows. A press of a
// keypad button is a `pad` line; the one pause that changes what the
// program does, a number key pressed again after the multi-tap step time,
// is written as a `sleep` of that time.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace platform {

class SessionRecorder {
public:
    // Makes (or empties) the file and writes `header` as its first comment
    // lines; nullptr with the reason when the file cannot be written.
    static std::unique_ptr<SessionRecorder> Create(const std::filesystem::path& file, std::string_view header,
                                                   std::string* error);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    void Record(const InputEvent& event);

private:
    explicit SessionRecorder(int fd, off_t end);
    void Append(const std::string& line);
    // Replaces the last line, which starts at runStart_.
    void RewriteLast(const std::string& line);
    void Modifier(int key, bool down, bool* state);

    int fd_;
    off_t end_;
    // The key whose run of key-downs the last line holds (0: none).
    int runKey_ = 0;
    int runCount_ = 0;
    bool runWasHeld_ = false;  // the run began while the key was already down
    bool runOnKeypad_ = false;
    // The keypad's number key pressed last, with nothing in between, and when.
    int padKey_ = 0;
    uint32_t padTime_ = 0;
    off_t runStart_ = 0;
    bool ctrl_ = false;
    bool shift_ = false;
};

}  // namespace platform
