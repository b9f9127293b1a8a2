// The headless backend: no display; input comes from automation scripts or
// from events queued by a test, and is handed out only while the program
// waits for input (so a key that opens a dialog returns once the dialog
// waits, and the next line goes to it). When both run out it reports End.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace platform {

class ScriptRunner;
class ScreenTruth;

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    // Script lines, run one at a time when the program waits for input.
    // Scripts added later run after the earlier ones.
    void AddScript(std::string_view text, std::string name = "script");
    // Events delivered before any further script line.
    void Queue(const InputEvent& event);
    void QueueKey(int key, int times = 1);  // key-down and key-up, `times` times
    void QueueText(std::u16string_view text);
    void QueueTap(int x, int y);

    // The screen-truth check: after every script command the screen is also
    // painted again from nothing and set beside the one shown; a difference
    // stops the run at that line, and a PNG of both goes into `folder`.
    void CheckScreenTruth(std::filesystem::path folder);

    // The first script failure as "NAME:LINE: reason"; empty when none.
    const std::string& error() const;
    bool failed() const { return !error().empty(); }
    int presentCount() const { return presents_; }

    void Present(const ScreenImage& screen) override;
    bool NextEvent(InputEvent& event, int timeoutMs) override;
    // The script's own clock: it stands still while the lines run and
    // moves by a `sleep`'s milliseconds as the sleep begins (and by the time
    // an `await` took), so a replay sees the pauses the script wrote down,
    // however fast or loaded the machine is.
    uint32_t InputClockMs() const override;

private:
    std::deque<InputEvent> queued_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<ScreenTruth> truth_;
    bool truthDue_ = false;  // a command ran since the last check
    int presents_ = 0;
};

}  // namespace platform
