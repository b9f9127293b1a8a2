/*
 * Polls a condition on the steady clock, so a change of the system time cannot stretch or cut a
 * wait.
 */
#include "support/platform/wait.h"

#include <thread>

namespace testing_support {

namespace {

constexpr std::chrono::milliseconds kLookAgain{10};

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(kLookAgain);
    }
    // An event during the last sleep still counts, and a zero deadline still asks once.
    return done();
}

}  // namespace testing_support
