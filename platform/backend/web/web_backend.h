// The browser backend: the phone on the page's canvas at the largest whole
// number of device pixels a phone pixel that fits, its screen above the
// keypad (shared with the desktop backends, in its touch layout where a
// finger is the pointer: clicked or touched, held while held), the keyboard
// through the desktop key map, the pointer on the screen as the stylus. It
// yields to the browser while the program waits for input (the build's
// asynchronous unwinding), so the program's nested modal loops run
// unchanged. Pictures from the person's disk (the page's "Open from disk"
// control, or a file dropped on the page) land in the device's pictures
// folder and are handed to the program as a second start hands over its
// path (an Open input); "Save to disk" saves the document as it stands and
// brings its file down. The program's copy goes to the browser's clipboard,
// and Ctrl+V or the page's paste event brings a picture in from it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/keypad/keypad.h"
#include "platform/device.h"

namespace platform {

class ScreenTruth;

class WebBackend final : public Backend {
public:
    // The device path of the program's document, if it has one.
    using DocumentPath = std::function<std::optional<std::u16string>()>;
    // Runs before the device's folders are written back to the browser's
    // storage, so that state the program keeps in memory reaches them.
    using BeforeStore = std::function<void()>;

    // The file name a picture without a file is saved under for "Save to
    // disk" ("Image.bmp").
    using NewFileName = std::function<std::u16string()>;
    // Saves the document for "Save to disk": as newPath when it is given (the
    // document has no file), else its unsaved changes to its own file. The
    // device path of the file, or nothing when it could not be saved.
    using SaveDocument = std::function<std::optional<std::u16string>(const std::optional<std::u16string>& newPath)>;

    struct Hooks {
        DocumentPath documentPath;
        BeforeStore beforeStore;
        NewFileName newFileName;
        SaveDocument saveDocument;
    };

    WebBackend(const DeviceProfile& profile, Hooks hooks);
    ~WebBackend() override;

    // Mounts the browser's persistent storage at `folder` and reads back what
    // an earlier visit left there; false (with the reason) when the browser
    // keeps nothing, in which case the folder lasts only as long as the tab.
    static bool MountStorage(const std::filesystem::path& folder, std::string* reason);
    // Tells the page that the program has ended.
    static void ShowEnded(int status);

    // After each input, once the program waits again, repaints the screen
    // from nothing and reports on the page's console where it differs from
    // the screen shown.
    void CheckScreenTruth();

    void Present(const ScreenImage& screen) override;
    bool NextEvent(InputEvent& event, int timeoutMs) override;
    // The browser's clipboard (the Async Clipboard API) and the pictures of
    // the page's paste event.
    void OfferClipboardPicture(std::shared_ptr<const ClipboardPicture> picture) override;
    std::vector<std::string> ClipboardPictureTypes() override;
    ClipboardBytes ReadClipboard(const std::string& type, size_t limit) override;
    // On the page's line beside the phone.
    void ShowNotice(const std::u16string& text) override;

    // Called from the page.
    void Receive(const std::string& name, const uint8_t* bytes, size_t size);

private:
    using Clock = std::chrono::steady_clock;
    void FitArea(int width, int height);
    // "Save to disk": the document saved as it stands, then brought down.
    void SaveToDisk();
    // The browser-side path of the document's file; empty when it has none.
    std::string DocumentFile() const;
    void ShowFace();
    // A page event in canvas pixels as the device's input; false when it is
    // none (the keypad's hover, a point on no button).
    bool PointerEvent(int kind, bool hovers, int x, int y, InputEvent& event);
    bool KeypadRepeat(InputEvent& event);

    DeviceProfile profile_;
    Hooks hooks_;
    keypad::Keypad keypad_;
    keypad::Face face_;
    std::vector<uint32_t> screen_;        // the screen last shown
    std::vector<uint32_t> keypadPixels_;  // drawn again only when the keypad changed
    bool keypadChanged_ = true;
    bool faceDue_ = false;  // the page shows an older frame than the one to show
    std::vector<uint8_t> rgba_;
    std::vector<std::u16string> arrivals_;
    bool stylusDown_ = false;
    int heldButton_ = -1;
    keypad::HoldRepeat repeat_;  // while a keypad button is held
    bool unstored_ = false;      // input or idle work came since the folders were last stored
    Clock::time_point lastYield_;
    std::unique_ptr<ScreenTruth> truth_;
    bool truthDue_ = false;
    int inputs_ = 0;
};

}  // namespace platform
