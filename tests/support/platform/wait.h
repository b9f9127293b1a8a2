// Waiting in a test for something another process does (a file written, a
// socket bound, a window shown), looking again every few milliseconds up to
// a deadline, so a test waits as long as the event takes and never longer
// than its bound.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// Long enough for a program start on a loaded machine under the sanitizers.
inline constexpr std::chrono::milliseconds kPatience{30000};

// Whether `done` held before the deadline passed (its last answer).
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kPatience);

}  // namespace testing_support
