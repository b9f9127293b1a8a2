#include <sys/random.h>

#include <chrono>

#include "platform/kernel.h"

DWORD Random() {
    DWORD value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value) return value;
    // Early in a boot the kernel's pool may not be ready; the clock still
    // differs between any two calls.
    return static_cast<DWORD>(std::chrono::steady_clock::now().time_since_epoch().count() * 2654435761u);
}
