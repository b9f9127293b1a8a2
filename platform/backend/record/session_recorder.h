// A session written down as it goes: every input the program is given
// becomes a line of an automation script, written to the file before the
// program sees the input, so a session cut off by a crash or a kill still
// replays up to its last input. Key repeats become counts (`hold RIGHT 12`),
// never times, so a replay does not depend on the machine's speed; in a
// file a run of repeats is kept as one line rewritten in place as it grows.
// A press of a keypad button is a `pad` line; the one pause that changes
// what the program does, a number key pressed again after the multi-tap
// step time, is written as a `sleep` of that time.
//
// A pipe, a FIFO or a terminal is written by appending the same lines, and
// never holds the program up: what the reader has not taken yet waits in
// memory. As a pipe cannot take a line back, the line of a key that is
// down goes out once the key is let go or another input comes. A write
// that fails ends the recording with one line on standard error; the
// session itself goes on.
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
    // Makes (or empties) the file, writes `header` as its first comment
    // lines and then the settings store's text the session starts from as
    // `settings` lines; nullptr with the reason when the file cannot be
    // written (a FIFO that no program reads, a block device).
    static std::unique_ptr<SessionRecorder> Create(const std::filesystem::path& file, std::string_view header,
                                                   std::string_view settings, std::string* error);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    void Record(const InputEvent& event);
    // Hands a pipe's reader what still waits, for a bounded time. False when
    // the recording ended early: a write failed, or the reader did not take
    // it all.
    bool Finish();

private:
    SessionRecorder(int fd, bool inPlace, std::filesystem::path file);
    void Append(const std::string& line);
    // Writes what waits for a pipe's reader, as far as it takes it now.
    void Drain();
    void End(std::string_view reason);
    // A pipe's lines, after what waits for its reader.
    void Send(const std::string& text);
    // The first line of a run of key-downs, which later ones replace.
    void StartRun(const std::string& line);
    // Replaces the run's line, which starts at runStart_ in a file.
    void RewriteLast(const std::string& line);
    // The run's last form: a pipe is sent it.
    void EndRun(const std::string& line);
    void Modifier(int key, bool down, bool* state);

    int fd_;
    const bool inPlace_;  // a regular file, whose last line can be rewritten
    const std::filesystem::path file_;
    off_t end_ = 0;
    std::string waiting_;     // written to a pipe, not yet taken by its reader
    std::string unfinished_;  // a pipe's line of a run still growing
    bool ended_ = false;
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
