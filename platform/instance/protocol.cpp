/*
 * Turns requests and replies into length-prefixed frames and back. Encoding appends fields to a
 * Writer; decoding takes the same fields in the same order from a Reader, so a field added on one
 * side must be added at the same place on the other. ReadRequestFrame works on a receive buffer
 * that may still be growing: FrameLength tells it how much to wait for, and DecodeRequest then
 * gets exactly one body.
 */
#include "instance/protocol.h"

#include <cstring>

#include "platform/user.h"

namespace platform::instance::protocol {

namespace {

class Writer {
public:
    // Holds the front of the buffer open for the length, which is known only in Finish.
    Writer() { bytes_.resize(kLengthSize); }
    template <typename T>
    void Put(T value) {
        // Copies the value in the machine's own byte order. The width of T is the width on the
        // wire, which is why callers cast to fixed-size types.
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.insert(bytes_.end(), raw, raw + sizeof(T));
    }
    void PutString(const std::u16string& s) {
        Put(uint16_t(s.size()));
        for (char16_t c : s) Put(uint16_t(c));
    }
    std::vector<uint8_t> Finish() {
        // The length leaves out its own four bytes: HasWindow with a three-unit class name has a
        // body of 1 + 2 + 6 = 9 bytes in a frame of 13.
        uint32_t length = uint32_t(bytes_.size() - kLengthSize);
        std::memcpy(bytes_.data(), &length, sizeof(length));
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
};

class Reader {
public:
    // Only views the bytes, so the caller's buffer must outlive the Reader.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    template <typename T>
    bool Get(T* value) {
        // On failure neither the value nor the read position changes.
        if (bytes_.size() < sizeof(T)) return false;
        std::memcpy(value, bytes_.data(), sizeof(T));
        bytes_ = bytes_.subspan(sizeof(T));
        return true;
    }
    bool GetString(size_t limit, std::u16string* s, std::string* reason) {
        uint16_t count = 0;
        if (!Get(&count)) return Fail(reason, "truncated");
        if (count > limit) return Fail(reason, "text too long");
        // Checking all units at once (5 units need 10 bytes) lets the loop below ignore what Get
        // returns.
        if (bytes_.size() < size_t(count) * 2) return Fail(reason, "truncated");
        s->resize(count);
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t unit = 0;
            Get(&unit);
            // An embedded NUL would cut the text short wherever it is read as a C string.
            if (unit == 0) return Fail(reason, "text holds a NUL");
            (*s)[i] = char16_t(unit);
        }
        return true;
    }
    bool AtEnd() const { return bytes_.empty(); }
    // Returns false so that a caller can set the reason and leave in one statement.
    static bool Fail(std::string* reason, const char* why) {
        if (reason) *reason = why;
        return false;
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> EncodeRequest(const Request& request) {
    Writer w;
    w.Put(uint8_t(request.kind));
    w.PutString(request.className);
    if (request.kind == Kind::Send) {
        w.Put(uint32_t(request.message));
        // Widened so that the frame does not depend on the size of WPARAM.
        w.Put(uint64_t(request.wParam));
        w.PutString(request.text);
    }
    return w.Finish();
}

std::vector<uint8_t> EncodeReply(const Reply& reply) {
    Writer w;
    w.Put(uint8_t(reply.status));
    w.Put(reply.result);
    return w.Finish();
}

std::optional<size_t> FrameLength(std::span<const uint8_t, kLengthSize> prefix) {
    uint32_t length = 0;
    std::memcpy(&length, prefix.data(), sizeof(length));
    if (length == 0 || length > kMaxFrame) return std::nullopt;
    return length;
}

std::optional<Request> DecodeRequest(std::span<const uint8_t> body, std::string* reason) {
    Reader r(body);
    Request request;
    uint8_t kind = 0;
    if (!r.Get(&kind)) return Reader::Fail(reason, "empty"), std::nullopt;
    // The range test relies on the Kind values being consecutive; it must come before the cast.
    if (kind < uint8_t(Kind::HasWindow) || kind > uint8_t(Kind::Send))
        return Reader::Fail(reason, "unknown request"), std::nullopt;
    request.kind = Kind(kind);
    if (!r.GetString(kMaxClassName, &request.className, reason)) return std::nullopt;
    if (request.className.empty()) return Reader::Fail(reason, "no class name"), std::nullopt;
    if (request.kind == Kind::Send) {
        uint32_t message = 0;
        uint64_t wParam = 0;
        if (!r.Get(&message) || !r.Get(&wParam)) return Reader::Fail(reason, "truncated"), std::nullopt;
        if (message != WM_COMMAND) return Reader::Fail(reason, "only WM_COMMAND is handed over"), std::nullopt;
        request.message = message;
        request.wParam = WPARAM(wParam);
        if (!r.GetString(kMaxText, &request.text, reason)) return std::nullopt;
    }
    if (!r.AtEnd()) return Reader::Fail(reason, "trailing bytes"), std::nullopt;
    return request;
}

ReceivedFrame ReadRequestFrame(std::span<const uint8_t> received) {
    ReceivedFrame frame;
    if (received.size() < kLengthSize) return frame;
    std::optional<size_t> length = FrameLength(received.first<kLengthSize>());
    if (!length) {
        frame.state = ReceivedFrame::State::Refused;
        frame.reason = "bad length";
        return frame;
    }
    if (received.size() < kLengthSize + *length) return frame;
    // Refused is the answer from here until decoding succeeds; DecodeRequest replaces this reason
    // with its own when it fails.
    frame.state = ReceivedFrame::State::Refused;
    frame.reason = "trailing bytes";
    if (received.size() != kLengthSize + *length) return frame;
    std::optional<Request> request = DecodeRequest(received.subspan(kLengthSize), &frame.reason);
    if (!request) return frame;
    frame.state = ReceivedFrame::State::Complete;
    frame.reason.clear();
    frame.request = std::move(*request);
    return frame;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> body) {
    Reader r(body);
    Reply reply;
    uint8_t status = 0;
    // The tests run left to right: one status byte, its range, eight result bytes, then the end,
    // so a valid body is exactly 9 bytes.
    if (!r.Get(&status) || status > uint8_t(Reply::Status::Refused) || !r.Get(&reply.result) || !r.AtEnd())
        return std::nullopt;
    reply.status = Reply::Status(status);
    return reply;
}

}  // namespace platform::instance::protocol
