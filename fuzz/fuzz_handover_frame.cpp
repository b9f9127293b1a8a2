#include <cstdint>
#include <cstdlib>
#include <span>

#include "instance/protocol.h"

namespace protocol = platform::instance::protocol;

// Whatever a peer sends: a request that is taken must be exactly the frame
// that request encodes to, and a reply body is read without fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> received(data, size);
    protocol::ReceivedFrame frame = protocol::ReadRequestFrame(received);
    if (frame.state == protocol::ReceivedFrame::State::Complete) {
        std::vector<uint8_t> again = protocol::EncodeRequest(frame.request);
        if (!std::equal(again.begin(), again.end(), received.begin(), received.end())) std::abort();
    }
    if (frame.state == protocol::ReceivedFrame::State::Refused && frame.reason.empty()) std::abort();
    if (size >= protocol::kLengthSize) protocol::DecodeReply(received.subspan(protocol::kLengthSize));
    return 0;
}
