#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "backend/headless/screen_truth.h"
#include "platform/headless.h"
#include "platform/internal/script.h"
#include "platform/internal/windowing.h"
#include "platform/user.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// How often an awaiting script looks for its file.
constexpr auto kAwaitPoll = std::chrono::milliseconds(10);

InputEvent KeyEvent(InputEvent::Kind kind, int key, char16_t ch = 0, bool repeat = false, bool keypad = false) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.ch = kind == InputEvent::Kind::KeyDown ? ch : 0;
    e.repeat = repeat;
    e.keypad = keypad;
    return e;
}

// A script's output (screenshot, dump, picture) replaces or writes a file:
// whatever else is at its path (a FIFO, a device node, a folder) is refused,
// so a script run as root never renames over a device node, and a dump never
// waits on a FIFO nobody reads.
std::optional<std::string> RefusedOutput(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
    return "'" + file + "' is not a regular file";
}

InputEvent StylusEvent(InputEvent::Kind kind, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// The character a key carries when pressed on its own: digits and letters
// type themselves (letters in lower case, as an unshifted keyboard does).
char16_t CharOfKey(int key) {
    if (key >= '0' && key <= '9') return char16_t(key);
    if (key >= 'A' && key <= 'Z') return char16_t(key - 'A' + 'a');
    return 0;
}

void AppendText(std::deque<InputEvent>& out, std::u16string_view text) {
    for (char16_t c : text) {
        int key = 0;
        bool shift = false;
        if (c >= u'a' && c <= u'z') key = c - u'a' + 'A';
        if (c >= u'A' && c <= u'Z') key = c, shift = true;
        if ((c >= u'0' && c <= u'9') || c == u' ') key = c;
        InputEvent down = KeyEvent(InputEvent::Kind::KeyDown, key, c);
        down.shift = shift;
        InputEvent up = KeyEvent(InputEvent::Kind::KeyUp, key);
        up.shift = shift;
        out.push_back(down);
        out.push_back(up);
    }
}

}  // namespace

// The scripts and the position in them; turns one line at a time into events
// or runs its action.
class ScriptRunner {
public:
    enum class Step { Events, Acted, Finished };

    void Add(std::string_view text, std::string name) {
        Script script{std::move(name), {}};
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            script.lines.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        scripts_.push_back(std::move(script));
    }

    const std::string& error() const { return error_; }
    // The last line run, as "FILE-LINE".
    std::string Place() const {
        if (script_ >= scripts_.size()) return "end";
        return std::filesystem::path(scripts_[script_].name).filename().string() + "-" + std::to_string(line_);
    }
    // Stops the run as a bad line would, at the last line run.
    void FailHere(const std::string& reason) {
        if (script_ < scripts_.size()) Fail(reason);
    }
    // While a sleep or an await holds the script: when to look again. Empty
    // once it is over; an await whose file has not appeared by its deadline
    // stops the run.
    std::optional<Clock::time_point> PausedUntil(Clock::time_point now) {
        if (!pause_) return std::nullopt;
        const bool awaiting = !pause_->awaited.empty();
        std::error_code ec;
        if (awaiting && std::filesystem::exists(pause_->awaited, ec)) {
            EndAwait(now);
            return std::nullopt;
        }
        if (now >= pause_->until) {
            if (awaiting) {
                Fail("await: '" + pause_->awaited + "' did not appear in " + std::to_string(pause_->ms) + " ms");
                EndAwait(now);
            }
            pause_.reset();
            return std::nullopt;
        }
        return awaiting ? std::min(pause_->until, now + kAwaitPoll) : pause_->until;
    }

    uint32_t clockMs() const { return clockMs_; }

    // Runs the next line that does something, or the next step of a menu
    // path: each item is looked up once the level before it is open.
    Step Next(std::deque<InputEvent>& out) {
        if (!menuPath_.empty()) return PickMenuItem(out);
        while (!finished_ && script_ < scripts_.size()) {
            const Script& script = scripts_[script_];
            if (line_ >= script.lines.size()) {
                ++script_;
                line_ = 0;
                continue;
            }
            const std::string& text = script.lines[line_++];
            std::string reason;
            std::optional<script::Command> command = script::ParseLine(text, &reason);
            if (!command) return Fail(reason);
            if (command->op == script::Command::Op::Nothing) continue;
            // The launcher gave the settings lines to the store before the
            // program started; later ones would come too late.
            if (command->op == script::Command::Op::Settings) {
                if (began_) return Fail("settings: only before the first other command");
                continue;
            }
            began_ = true;
            return Run(*command, out);
        }
        return Step::Finished;
    }

private:
    struct Script {
        std::string name;
        std::vector<std::string> lines;
    };
    struct Pause {
        Clock::time_point until;
        int ms;
        std::string awaited;  // the host file that ends it early; empty for a sleep
    };

    // An await moves the script's clock by the time it waited.
    void EndAwait(Clock::time_point now) {
        const auto waited = std::chrono::milliseconds(pause_->ms) - (pause_->until - now);
        clockMs_ += uint32_t(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(waited).count()));
        pause_.reset();
    }

    Step Fail(const std::string& reason) {
        const Script& script = scripts_[script_];
        error_ = script.name + ":" + std::to_string(line_) + ": " + reason;
        finished_ = true;
        return Step::Acted;
    }

    Step WriteOutput(const script::Command& c) {
        using Op = script::Command::Op;
        std::string name = c.op == Op::Screenshot ? "screenshot" : c.op == Op::Dump ? "dump" : "picture";
        if (std::optional<std::string> refused = RefusedOutput(c.text)) return Fail(name + ": " + *refused);
        if (c.op != Op::Screenshot) return Forward(name, c.text);
        std::string reason;
        if (!SaveScreenshotPng(c.text, &reason)) return Fail("screenshot: cannot write '" + c.text + "': " + reason);
        return Step::Acted;
    }

    Step Forward(std::string_view command, const std::string& argument) {
        const AutomationHandler* handler = Device::Exists() ? &Device::Get().automationHandler() : nullptr;
        if (!handler || !*handler) {
            if (command == "quit") return Step::Acted;
            return Fail(std::string(command) + ": no handler in this program");
        }
        std::string failure = (*handler)(command, argument);
        if (!failure.empty()) return Fail(std::string(command) + ": " + failure);
        return Step::Acted;
    }

    Step PickMenuItem(std::deque<InputEvent>& out) {
        const std::string text = std::move(menuPath_.front());
        menuPath_.pop_front();
        const std::vector<int> keys = user::MenuItemKeys(Utf8ToWide(text));
        if (keys.empty()) {
            menuPath_.clear();
            return Fail("menu: no item '" + text + "' on the open menu");
        }
        for (int key : keys) {
            out.push_back(KeyEvent(InputEvent::Kind::KeyDown, key, CharOfKey(key)));
            out.push_back(KeyEvent(InputEvent::Kind::KeyUp, key));
        }
        return Step::Events;
    }

    // Keys held down with `down` (Ctrl, Shift) modify the keys that follow,
    // as on a keyboard: `down 17`, `key A`, `up 17` is Ctrl+A and types
    // nothing; a letter typed with Shift down is a capital.
    Step Run(const script::Command& c, std::deque<InputEvent>& out) {
        size_t first = out.size();
        Step step = Perform(c, out);
        const bool ctrl = down_.contains(VK_CONTROL), shift = down_.contains(VK_SHIFT);
        for (size_t i = first; i < out.size(); ++i) {
            InputEvent& e = out[i];
            if (e.kind != InputEvent::Kind::KeyDown && e.kind != InputEvent::Kind::KeyUp) continue;
            e.ctrl = e.ctrl || ctrl;
            e.shift = e.shift || shift;
            if (e.ctrl) e.ch = 0;
            if (e.shift && e.ch >= u'a' && e.ch <= u'z') e.ch = char16_t(e.ch - u'a' + u'A');
        }
        return step;
    }

    Step Perform(const script::Command& c, std::deque<InputEvent>& out) {
        using Op = script::Command::Op;
        using Kind = InputEvent::Kind;
        switch (c.op) {
            case Op::Nothing: return Step::Events;
            case Op::Key:
                for (int i = 0; i < c.count; ++i) {
                    out.push_back(KeyEvent(Kind::KeyDown, c.key, c.ch));
                    out.push_back(KeyEvent(Kind::KeyUp, c.key));
                }
                down_.erase(c.key);
                return Step::Events;
            case Op::Down:
                for (int i = 0; i < c.count; ++i) {
                    out.push_back(KeyEvent(Kind::KeyDown, c.key, c.ch, down_.contains(c.key)));
                    down_.insert(c.key);
                }
                return Step::Events;
            case Op::Up:
                out.push_back(KeyEvent(Kind::KeyUp, c.key));
                down_.erase(c.key);
                return Step::Events;
            case Op::Hold:
                for (int i = 0; i < c.count; ++i)
                    out.push_back(KeyEvent(Kind::KeyDown, c.key, c.ch, i > 0 || down_.contains(c.key)));
                out.push_back(KeyEvent(Kind::KeyUp, c.key));
                down_.erase(c.key);
                return Step::Events;
            case Op::Pad:
                for (int i = 0; i < c.count; ++i) {
                    out.push_back(KeyEvent(Kind::KeyDown, c.key, KeypadCharacter(c.key), false, true));
                    out.push_back(KeyEvent(Kind::KeyUp, c.key, 0, false, true));
                }
                down_.erase(c.key);
                return Step::Events;
            case Op::Type: AppendText(out, Utf8ToWide(c.text)); return Step::Events;
            case Op::Tap:
                out.push_back(StylusEvent(Kind::StylusDown, c.x, c.y));
                out.push_back(StylusEvent(Kind::StylusUp, c.x, c.y));
                return Step::Events;
            case Op::Press: out.push_back(StylusEvent(Kind::StylusDown, c.x, c.y)); return Step::Events;
            case Op::Drag: out.push_back(StylusEvent(Kind::StylusMove, c.x, c.y)); return Step::Events;
            case Op::Release: out.push_back(StylusEvent(Kind::StylusUp, c.x, c.y)); return Step::Events;
            case Op::Open: {
                InputEvent e;
                e.kind = Kind::Open;
                e.path = c.text;
                out.push_back(std::move(e));
                return Step::Events;
            }
            case Op::Screenshot:
            case Op::Dump:
            case Op::Picture: return WriteOutput(c);
            case Op::Sleep:
            case Op::Await:
                if (c.op == Op::Sleep) clockMs_ += uint32_t(c.count);
                pause_ =
                    Pause{Clock::now() + std::chrono::milliseconds(c.count), c.count, c.op == Op::Await ? c.text : ""};
                return Step::Acted;
            case Op::Menu:
                out.push_back(KeyEvent(Kind::KeyDown, VK_F2));
                out.push_back(KeyEvent(Kind::KeyUp, VK_F2));
                menuPath_.assign(c.items.begin(), c.items.end());
                return Step::Events;
            case Op::Quit: {
                Step step = Forward("quit", "");
                finished_ = true;
                return step;
            }
            case Op::Settings: return Step::Events;
        }
        return Step::Events;
    }

    std::vector<Script> scripts_;
    size_t script_ = 0;
    size_t line_ = 0;
    bool finished_ = false;
    bool began_ = false;  // a command other than `settings` has run
    std::string error_;
    std::set<int> down_;
    std::optional<Pause> pause_;
    uint32_t clockMs_ = 0;
    std::deque<std::string> menuPath_;  // the items of a `menu` line still to pick
};

HeadlessBackend::HeadlessBackend() : runner_(std::make_unique<ScriptRunner>()) {}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::CheckScreenTruth(std::filesystem::path folder) {
    truth_ = std::make_unique<ScreenTruth>(std::move(folder));
}

void HeadlessBackend::AddScript(std::string_view text, std::string name) { runner_->Add(text, std::move(name)); }

void HeadlessBackend::Queue(const InputEvent& event) { queued_.push_back(event); }

void HeadlessBackend::QueueKey(int key, int times) {
    for (int i = 0; i < times; ++i) {
        queued_.push_back(KeyEvent(InputEvent::Kind::KeyDown, key, CharOfKey(key)));
        queued_.push_back(KeyEvent(InputEvent::Kind::KeyUp, key));
    }
}

void HeadlessBackend::QueueText(std::u16string_view text) { AppendText(queued_, text); }

void HeadlessBackend::QueueTap(int x, int y) {
    queued_.push_back(StylusEvent(InputEvent::Kind::StylusDown, x, y));
    queued_.push_back(StylusEvent(InputEvent::Kind::StylusUp, x, y));
}

const std::string& HeadlessBackend::error() const { return runner_->error(); }

uint32_t HeadlessBackend::InputClockMs() const { return runner_->clockMs(); }

void HeadlessBackend::Present(const ScreenImage& screen) {
    ++presents_;
    if (truth_) truth_->Shown(screen);
}

bool HeadlessBackend::NextEvent(InputEvent& event, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (!queued_.empty()) {
            event = queued_.front();
            queued_.pop_front();
            return true;
        }
        // A sleeping or awaiting script hands out nothing but keeps serving
        // the other sources (a second start handing over a path).
        const Clock::time_point now = Clock::now();
        if (std::optional<Clock::time_point> until = runner_->PausedUntil(now)) {
            Clock::time_point limit = *until;
            if (timeoutMs >= 0) limit = std::min(limit, start + std::chrono::milliseconds(timeoutMs));
            if (now >= limit) return false;
            int wait = int(std::chrono::ceil<std::chrono::milliseconds>(limit - now).count());
            if (!Device::Exists()) {
                std::this_thread::sleep_for(limit - now);
                continue;
            }
            if (Device::Get().PollIo(wait)) return false;
            continue;
        }
        if (Device::Exists() && Device::Get().PollIo(0)) return false;
        if (truthDue_) {
            truthDue_ = false;
            if (!failed()) {
                std::string difference = truth_->Check(runner_->Place());
                if (!difference.empty()) runner_->FailHere("screen truth: " + difference);
            }
            // The repaint may have posted messages; they run before the next line.
            return false;
        }
        switch (runner_->Next(queued_)) {
            case ScriptRunner::Step::Events: truthDue_ = truth_ != nullptr; continue;
            case ScriptRunner::Step::Acted: truthDue_ = truth_ != nullptr; return false;
            case ScriptRunner::Step::Finished:
                event = InputEvent{};
                event.kind = InputEvent::Kind::End;
                return true;
        }
    }
}

}  // namespace platform
