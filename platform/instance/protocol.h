// The hand-over's wire format: one request and one reply per connection,
// each a frame of a 32-bit body length and the body. Strings are a 16-bit
// count of UTF-16 units and the units. Everything is checked on the way in;
// a frame that breaks any rule is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform::instance::protocol {

inline constexpr size_t kMaxFrame = 64 * 1024;
inline constexpr size_t kMaxClassName = 256;
inline constexpr size_t kMaxText = 260;  // a path
inline constexpr size_t kLengthSize = 4;

enum class Kind : uint8_t { HasWindow = 1, Activate = 2, Send = 3 };

struct Request {
    Kind kind = Kind::HasWindow;
    std::u16string className;
    UINT message = 0;  // Send only
    WPARAM wParam = 0;
    std::u16string text;
};

struct Reply {
    enum class Status : uint8_t { Done = 0, NoWindow = 1, Refused = 2 };
    Status status = Status::Refused;
    int64_t result = 0;
};

// A whole frame, length first.
std::vector<uint8_t> EncodeRequest(const Request& request);
std::vector<uint8_t> EncodeReply(const Reply& reply);

// The body length a frame announces, or nullopt when it is 0 or too long.
std::optional<size_t> FrameLength(std::span<const uint8_t, kLengthSize> prefix);

// A frame body (after its length); nullopt with the reason when it breaks a
// rule (unknown kind, truncated, trailing bytes, a string too long or holding
// a NUL, a message other than WM_COMMAND).
std::optional<Request> DecodeRequest(std::span<const uint8_t> body, std::string* reason);
std::optional<Reply> DecodeReply(std::span<const uint8_t> body);

// What the first copy makes of everything a peer has sent on a connection
// so far: wait for more, refuse it (with the reason), or serve the request.
struct ReceivedFrame {
    enum class State { Incomplete, Refused, Complete };
    State state = State::Incomplete;
    std::string reason;  // Refused
    Request request;     // Complete
};
ReceivedFrame ReadRequestFrame(std::span<const uint8_t> received);

}  // namespace platform::instance::protocol
