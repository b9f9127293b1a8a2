/*
 * Talks to the X clipboard over a connection of its own, both giving out the program's picture and
 * fetching pictures from others. Offer takes the selection, and from then on Dispatch sends each
 * request to Answer and each step of a long transfer to Continue. Events are read by Pump, called
 * regularly from outside, and by WaitFor, which PictureTypes and Read reach through Convert.
 * WaitFor dispatches the events it is not looking for, so other programs are still served while
 * this one waits.
 */
#include "backend/sdl/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// How long an owner or a requestor may leave a transfer without a step
// before it is given up.
constexpr auto kPatience = std::chrono::seconds(5);
// Data past this goes in INCR steps of this size, well inside any server's
// request limit.
constexpr size_t kLargestStep = size_t{1} << 18;
// Each X request carries this much besides its data.
constexpr size_t kRequestOverhead = 1024;
constexpr char kPng[] = "image/png";
constexpr char kBmp[] = "image/bmp";
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// Errors on the clipboard's own connection (a requestor window gone before
// its answer) are expected; the rest go to whoever handled them before.
Display* g_clipboardDisplay = nullptr;
XErrorHandler g_previousHandler = nullptr;

// Xlib has one error handler for the whole process, and its default one ends the program. Errors
// of the clipboard's connection are dropped here, and those of other connections are passed on.
int OnXError(Display* display, XErrorEvent* error) {
    if (display == g_clipboardDisplay) return 0;
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

// Low byte first, as BMP wants it whatever the machine's own order: 0x1234 is stored as 34 12. The
// caller makes sure `out` reaches past `at`.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

}  // namespace

// Writes an uncompressed 24-bit BMP: a file header of 14 bytes, an info header of 40, then the
// rows. Header fields not set below stay 0 from the vector's fill. `pixels` must hold width times
// height entries.
std::vector<uint8_t> EncodeBmp(const ClipboardPicture& picture) {
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of (15 + 3)
    // / 4 * 4 = 16, while 4 pixels take 12 and need no padding.
    const size_t stride = (size_t(picture.width) * 3 + 3) / 4 * 4;
    const size_t pixelBytes = stride * size_t(picture.height);
    std::vector<uint8_t> out(kFileHeaderSize + kInfoHeaderSize + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, kFileHeaderSize + kInfoHeaderSize);
    Put32(out, kFileHeaderSize, kInfoHeaderSize);
    Put32(out, kFileHeaderSize + 4, uint32_t(picture.width));
    // A positive height means that the bottom row comes first, which the loop below follows.
    Put32(out, kFileHeaderSize + 8, uint32_t(picture.height));
    Put16(out, kFileHeaderSize + 12, 1);
    Put16(out, kFileHeaderSize + 14, 24);
    Put32(out, kFileHeaderSize + 20, uint32_t(pixelBytes));
    for (int y = 0; y < picture.height; ++y) {
        // The picture's top row goes last: with a height of 2, row 0 is written at index 1 and row
        // 1 at index 0.
        uint8_t* row = out.data() + kFileHeaderSize + kInfoHeaderSize + size_t(picture.height - 1 - y) * stride;
        const uint32_t* from = picture.pixels.data() + size_t(y) * size_t(picture.width);
        for (int x = 0; x < picture.width; ++x, row += 3) {
            // Blue, green, red is BMP's order; the top byte of the pixel is left out.
            row[0] = uint8_t(from[x]);
            row[1] = uint8_t(from[x] >> 8);
            row[2] = uint8_t(from[x] >> 16);
        }
    }
    return out;
}

struct X11Clipboard::Connection {
    Display* display = nullptr;
    Window window = 0;
    // `property` names the one place on our window where fetched data arrives, so only one fetch
    // can run at a time.
    Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, png = 0, bmp = 0, property = 0;
    size_t step = kLargestStep;

    ~Connection() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
        // Cleared only after the close, so that errors arriving during it are still dropped.
        if (g_clipboardDisplay == display) g_clipboardDisplay = nullptr;
    }
    // False makes the server create a name it does not know yet, so there is an atom for any type.
    Atom Intern(const char* name) const { return XInternAtom(display, name, False); }
    std::string Name(Atom atom) const {
        char* name = atom ? XGetAtomName(display, atom) : nullptr;
        std::string text = name ? name : "";
        if (name) XFree(name);
        return text;
    }
};

// An answer in INCR steps: the next step goes when the requestor has taken
// the last one (deleted the property).
struct X11Clipboard::Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    // Shared, so the bytes live until the transfer ends even if another picture is offered or the
    // clipboard is lost meanwhile.
    std::shared_ptr<const std::vector<uint8_t>> data;
    size_t sent = 0;
    Clock::time_point lastStep;
};

std::unique_ptr<X11Clipboard> X11Clipboard::Connect() {
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(nullptr);
    if (!x->display) return nullptr;
    // Set before the handler goes in, so that it knows this connection from its first error on.
    g_clipboardDisplay = x->display;
    XErrorHandler previous = XSetErrorHandler(OnXError);
    // On a second Connect the handler found is OnXError itself; keeping that as the previous one
    // would make it call itself without end.
    if (previous != OnXError) g_previousHandler = previous;
    // Never shown: it is there to own the selection and to receive properties.
    x->window = XCreateSimpleWindow(x->display, DefaultRootWindow(x->display), 0, 0, 1, 1, 0, 0, 0);
    // Property changes on our own window bring the server time in Offer and the steps of an INCR
    // transfer in Read.
    XSelectInput(x->display, x->window, PropertyChangeMask);
    x->clipboard = x->Intern("CLIPBOARD");
    x->targets = x->Intern("TARGETS");
    x->timestamp = x->Intern("TIMESTAMP");
    x->incr = x->Intern("INCR");
    x->png = x->Intern(kPng);
    x->bmp = x->Intern(kBmp);
    x->property = x->Intern("TINTORA_CLIPBOARD");
    // Xlib counts the request size in units of four bytes. A limit of 65535 units is 262140 bytes,
    // and less 1024 for the request itself the step is 261116. A very small limit is halved
    // instead, so the subtraction cannot wrap.
    const size_t limit = size_t(XMaxRequestSize(x->display)) * 4;
    x->step = std::min(kLargestStep, limit > 2 * kRequestOverhead ? limit - kRequestOverhead : limit / 2);
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(x)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

X11Clipboard::~X11Clipboard() = default;

// `found` must point to an XEvent. It is overwritten by each event read, so it means something
// only when the result is true. The deadline is set once, and other events do not extend it.
bool X11Clipboard::WaitFor(const std::function<bool(const void* event)>& wanted, void* found) {
    XEvent& event = *static_cast<XEvent*>(found);
    Clock::time_point deadline = Clock::now() + kPatience;
    for (;;) {
        // Xlib may already hold events it read earlier, which poll would not see, so its queue is
        // emptied before each poll.
        while (XPending(x_->display)) {
            XNextEvent(x_->display, &event);
            if (wanted(&event)) return true;
            Dispatch(&event);
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        pollfd fd{ConnectionNumber(x_->display), POLLIN, 0};
        // The extra millisecond makes up for rounding down; without it the last fraction would be
        // spent spinning on a poll of 0.
        poll(&fd, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1);
    }
}

void X11Clipboard::Offer(std::shared_ptr<const ClipboardPicture> picture) {
    picture_ = std::move(picture);
    // The encoded forms belong to the picture before and must not be given out for this one.
    png_.reset();
    bmp_.reset();
    // The selection is taken at a time the server gave: a zero-length append
    // to the window's own property comes back with one.
    XChangeProperty(x_->display, x_->window, x_->property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    const Window window = x_->window;
    ownedSince_ = WaitFor(
                      [window](const void* e) {
                          const XEvent& ev = *static_cast<const XEvent*>(e);
                          return ev.type == PropertyNotify && ev.xproperty.window == window;
                      },
                      &event)
                      ? event.xproperty.time
                      : CurrentTime;
    XSetSelectionOwner(x_->display, x_->clipboard, x_->window, ownedSince_);
    // The server may refuse the change, for one if another owner took the selection at a later
    // time. The picture is then let go, and Answer refuses requests.
    if (XGetSelectionOwner(x_->display, x_->clipboard) != x_->window) picture_.reset();
    XFlush(x_->display);
}

std::shared_ptr<const std::vector<uint8_t>> X11Clipboard::OfferedBytes(unsigned long target) {
    if (!picture_) return nullptr;
    // Made when first asked for; one that does not fit in memory is refused.
    try {
        return MakeBytes(target);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Each form is encoded once and kept until the next Offer or the loss of the clipboard. Null means
// a target that is not offered.
std::shared_ptr<const std::vector<uint8_t>> X11Clipboard::MakeBytes(unsigned long target) {
    if (target == x_->png) {
        if (!png_)
            png_ = std::make_shared<const std::vector<uint8_t>>(
                EncodePng(ScreenImage{picture_->width, picture_->height, picture_->pixels}));
        return png_;
    }
    if (target == x_->bmp) {
        if (!bmp_) bmp_ = std::make_shared<const std::vector<uint8_t>>(EncodeBmp(*picture_));
        return bmp_;
    }
    return nullptr;
}

// Puts the data on the requestor's window first and sends the notice last, because the requestor
// reads as soon as it is told.
void X11Clipboard::Answer(const void* requestEvent) {
    const XSelectionRequestEvent& request = *static_cast<const XSelectionRequestEvent*>(requestEvent);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the answer goes under the target's name.
    const Atom property = request.property ? request.property : request.target;
    // None tells the requestor that it is refused; each branch that stores an answer replaces it.
    reply.property = None;
    if (picture_ && request.selection == x_->clipboard) {
        if (request.target == x_->targets) {
            const Atom offered[] = {x_->targets, x_->timestamp, x_->png, x_->bmp};
            XChangeProperty(x_->display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), int(std::size(offered)));
            reply.property = property;
        } else if (request.target == x_->timestamp) {
            // Xlib takes items of format 32 as longs, even where a long has 64 bits.
            const long since = long(ownedSince_);
            XChangeProperty(x_->display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&since), 1);
            reply.property = property;
        } else if (std::shared_ptr<const std::vector<uint8_t>> data = OfferedBytes(request.target);
                   data && !data->empty()) {
            if (data->size() <= x_->step) {
                XChangeProperty(x_->display, request.requestor, property, request.target, 8, PropModeReplace,
                                data->data(), int(data->size()));
            } else {
                // Too large for one request: the property gets the type INCR and the full size,
                // and the data follows from Continue.
                const long size = long(data->size());
                // Asked for before the property is set, so that its deletion, which starts the
                // first step, cannot be missed.
                XSelectInput(x_->display, request.requestor, PropertyChangeMask);
                XChangeProperty(x_->display, request.requestor, property, x_->incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                transfers_.push_back({request.requestor, property, request.target, data, 0, Clock::now()});
            }
            reply.property = property;
        }
    }
    XEvent event{};
    event.xselection = reply;
    XSendEvent(x_->display, request.requestor, False, NoEventMask, &event);
    XFlush(x_->display);
}

// Our own writes raise events of this kind as well, with another state, and are passed over. So
// are deletions on our own window, which match no transfer.
void X11Clipboard::Continue(const void* propertyEvent) {
    const XPropertyEvent& e = *static_cast<const XPropertyEvent*>(propertyEvent);
    if (e.state != PropertyDelete) return;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const Transfer& t) { return t.requestor == e.window && t.property == e.atom; });
    if (it == transfers_.end()) return;
    // With a step of 250000, 600000 bytes go as 250000, 250000, 100000 and then 0.
    const size_t count = std::min(x_->step, it->data->size() - it->sent);
    // The last step is empty: it tells the requestor that all has come.
    XChangeProperty(x_->display, it->requestor, it->property, it->type, 8, PropModeReplace, it->data->data() + it->sent,
                    int(count));
    it->sent += count;
    it->lastStep = Clock::now();
    if (count == 0) {
        XSelectInput(x_->display, it->requestor, NoEventMask);
        transfers_.erase(it);
    }
    XFlush(x_->display);
}

void X11Clipboard::Dispatch(const void* xEvent) {
    const XEvent& event = *static_cast<const XEvent*>(xEvent);
    switch (event.type) {
        case SelectionRequest: Answer(&event.xselectionrequest); break;
        // Another program took the clipboard.
        case SelectionClear:
            if (event.xselectionclear.selection == x_->clipboard) {
                // Transfers already under way hold their own share of the data and run to their
                // end.
                picture_.reset();
                png_.reset();
                bmp_.reset();
            }
            break;
        case PropertyNotify: Continue(&event.xproperty); break;
        default: break;
    }
}

void X11Clipboard::Pump() {
    // XNextEvent would block on an empty queue, so it is called only while something is pending.
    while (XPending(x_->display)) {
        XEvent event;
        XNextEvent(x_->display, &event);
        Dispatch(&event);
    }
    // A requestor that went away never takes its next step.
    const Clock::time_point now = Clock::now();
    std::erase_if(transfers_, [&](const Transfer& t) { return now - t.lastStep > kPatience; });
}

// Asks the owner for the clipboard as `target` and waits for the answer. True means that it now
// lies in our property.
bool X11Clipboard::Convert(unsigned long target) {
    // Removes what an earlier fetch may have left, so that it is not taken for this answer.
    XDeleteProperty(x_->display, x_->window, x_->property);
    XConvertSelection(x_->display, x_->clipboard, target, x_->property, x_->window, CurrentTime);
    XEvent event;
    const Window window = x_->window;
    return WaitFor(
               [window](const void* e) {
                   const XEvent& ev = *static_cast<const XEvent*>(e);
                   return ev.type == SelectionNotify && ev.xselection.requestor == window;
               },
               &event) &&
           event.xselection.property != None;
}

std::vector<std::string> X11Clipboard::PictureTypes() {
    std::vector<std::string> types;
    const Window owner = XGetSelectionOwner(x_->display, x_->clipboard);
    // With no owner, or with our own window as the owner, the list is empty and nobody is asked.
    if (owner == None || owner == x_->window) return types;
    if (!Convert(x_->targets)) return types;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Counted in items of 32 bits; targets beyond this many are not looked at.
    constexpr long kMostTargets = 1024;
    if (XGetWindowProperty(x_->display, x_->window, x_->property, 0, kMostTargets, True, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            std::string name = x_->Name(atoms[i]);
            // Keeps the owner's order and lists a type once even if the owner names it twice.
            if (name.starts_with("image/") && std::find(types.begin(), types.end(), name) == types.end())
                types.push_back(std::move(name));
        }
    }
    if (data) XFree(data);
    return types;
}

// The caller has to look at `result` before the bytes: a transfer that stalls half way returns
// what had come so far with `result` left as it began.
ClipboardBytes X11Clipboard::Read(const std::string& typeName, size_t limit) {
    ClipboardBytes out;
    if (!Convert(x_->Intern(typeName.c_str()))) return out;
    // Takes the property as it stands: its type, and its bytes unless they
    // would pass the limit. False when it cannot be read.
    auto take = [&](Atom* type, bool* tooLarge) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A read of length 0 brings no data, only the type and, in `after`, the size in bytes, so
        // the limit is checked before anything large is fetched.
        if (XGetWindowProperty(x_->display, x_->window, x_->property, 0, 0, False, AnyPropertyType, type, &format,
                               &count, &after, &data) != Success)
            return false;
        if (data) XFree(data);
        if (*type == x_->incr) return true;
        // The limit counts all steps together: with 700 bytes held and a limit of 1000, a step of
        // 400 is too large.
        if (after > limit - out.bytes.size()) {
            *tooLarge = true;
            return true;
        }
        data = nullptr;
        // The length is in units of four bytes, rounded up: 10 bytes ask for 3 units. True deletes
        // the property once it is read, which in an INCR transfer asks the owner for the next
        // step.
        if (XGetWindowProperty(x_->display, x_->window, x_->property, 0, long((after + 3) / 4), True, AnyPropertyType,
                               type, &format, &count, &after, &data) != Success)
            return false;
        // A property of 32-bit items comes back as longs.
        const size_t itemSize = format == 32 ? sizeof(long) : size_t(format / 8);
        if (data) out.bytes.insert(out.bytes.end(), data, data + count * itemSize);
        if (data) XFree(data);
        return true;
    };
    Atom type = 0;
    bool tooLarge = false;
    if (!take(&type, &tooLarge)) return out;
    if (tooLarge) {
        out.result = ClipboardBytes::Result::TooLarge;
        return out;
    }
    if (type != x_->incr) {
        out.result = ClipboardBytes::Result::Read;
        return out;
    }
    // INCR: deleting the property asks for each next step; an empty one ends.
    XDeleteProperty(x_->display, x_->window, x_->property);
    XFlush(x_->display);
    XEvent event;
    const Window window = x_->window;
    const Atom property = x_->property;
    // Each step has the full patience of its own, so a long transfer may take longer than that in
    // all as long as it keeps moving.
    for (;;) {
        if (!WaitFor(
                [window, property](const void* e) {
                    const XEvent& ev = *static_cast<const XEvent*>(e);
                    return ev.type == PropertyNotify && ev.xproperty.window == window &&
                           ev.xproperty.atom == property && ev.xproperty.state == PropertyNewValue;
                },
                &event))
            return out;
        const size_t before = out.bytes.size();
        if (!take(&type, &tooLarge)) return out;
        if (tooLarge) {
            // Part of a picture is of no use, so the steps already taken are dropped.
            out.bytes.clear();
            out.result = ClipboardBytes::Result::TooLarge;
            return out;
        }
        XFlush(x_->display);
        // A step that added nothing is the empty one that ends the transfer.
        if (out.bytes.size() == before) break;
    }
    out.result = ClipboardBytes::Result::Read;
    return out;
}

}  // namespace platform::desktop
