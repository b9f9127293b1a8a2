#ifdef __EMSCRIPTEN__
#include <unistd.h>
#else
#include <sys/random.h>
#endif

#include <chrono>

#include "platform/kernel.h"

DWORD Random() {
    DWORD value = 0;
#ifdef __EMSCRIPTEN__
    // The browser's random source, which never waits.
    if (getentropy(&value, sizeof value) == 0) return value;
#else
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value) return value;
#endif
    // Early in a boot the kernel's pool may not be ready; the clock still
    // differs between any two calls.
    return static_cast<DWORD>(std::chrono::steady_clock::now().time_since_epoch().count() * 2654435761u);
}
