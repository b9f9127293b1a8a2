// The desktop's CLIPBOARD selection through Xlib, on a connection and a
// window of its own beside SDL's (SDL 2.26 handles text only): the program's
// copy is offered as image/png and image/bmp, answering TARGETS and sending
// large data in INCR steps, and another program's pictures are read from
// any image/ target it offers, INCR steps included. Through XWayland on a
// Wayland desktop too.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"

namespace platform::desktop {

class X11Clipboard {
public:
    // Null without an X display.
    static std::unique_ptr<X11Clipboard> Connect();
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    void Offer(std::shared_ptr<const ClipboardPicture> picture);
    // The image/ targets another program offers; none when the selection is
    // the program's own, nobody's, or its owner does not answer.
    std::vector<std::string> PictureTypes();
    ClipboardBytes Read(const std::string& type, size_t limit);
    // Answers what other programs ask of the program's offer; called whenever
    // the backend waits.
    void Pump();

private:
    struct Connection;
    struct Transfer;
    explicit X11Clipboard(std::unique_ptr<Connection> connection);
    void Dispatch(const void* xEvent);
    void Answer(const void* request);
    void Continue(const void* propertyEvent);
    // Asks the owner for the selection as `target` into the window's own
    // property; false when it does not answer or refuses.
    bool Convert(unsigned long target);
    // The bytes of the offer for a target; empty for a target it lacks.
    std::shared_ptr<const std::vector<uint8_t>> OfferedBytes(unsigned long target);
    std::shared_ptr<const std::vector<uint8_t>> MakeBytes(unsigned long target);
    // Waits for an event that `wanted` picks, into `found` (an XEvent),
    // answering any other meanwhile; false when the owner stays silent too
    // long.
    bool WaitFor(const std::function<bool(const void* event)>& wanted, void* found);

    std::unique_ptr<Connection> x_;
    std::shared_ptr<const ClipboardPicture> picture_;
    std::shared_ptr<const std::vector<uint8_t>> png_, bmp_;
    unsigned long ownedSince_ = 0;
    std::vector<Transfer> transfers_;
};

// A 24-bit bottom-up BMP file of the picture.
std::vector<uint8_t> EncodeBmp(const ClipboardPicture& picture);

}  // namespace platform::desktop
