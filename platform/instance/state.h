// Shared between the two sides of the hand-over in this module.
#pragma once

#include <chrono>
#include <filesystem>

namespace platform::instance {

// This process is the first copy (it serves requests itself, so it must
// never ask the socket: nobody would answer while it waits).
bool IsListening();

// Whether another process holds the lock of the current device's home:
// the one copy that owns it (this one's lock is taken by StartListening).
bool HomeHeldElsewhere();

enum class Probe { Missing, Stale, Answered };
// Whether a copy accepts connections on the socket; Stale when only the
// file of a copy that died is left.
Probe ProbeSocket(const std::filesystem::path& path);

// A connected socket to the first copy, checked to belong to this user;
// -1 when there is none or it takes no connection before the deadline.
int ConnectToFirstCopy(const std::filesystem::path& path, std::chrono::steady_clock::time_point deadline);

}  // namespace platform::instance
