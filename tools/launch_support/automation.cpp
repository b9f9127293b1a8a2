/*
 * Carries out the script commands and describes the editor's state as text. The device gets two
 * callbacks, Handle and DocumentName; Handle picks the work by command word and returns an empty
 * string for success or else the message to show. The commands work on the global editor, while
 * opening a path and quitting go through the main window as WM_COMMAND messages. The dump gathers
 * values from the editor, the screen and the device, and JsonObject turns them into text in the
 * order of the calls.
 */
#include "tools/launch_support/automation.h"

#include <cstdio>
#include <fstream>

#include "app/globals.h"
#include "app/main_window.h"
#include "imagefile/bmp_file.h"
#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/internal/files.h"
#include "platform/internal/windowing.h"
#include "resources/resource_ids.h"
#include "shared/dialog_helpers.h"

namespace {

// Builds one flat object, a member to a line. Names are written as they stand, without escaping,
// so they have to be plain literals and distinct; text values go through Quote.
class JsonObject {
public:
    void Number(const char* name, long long value) { Key(name) += std::to_string(value); }
    void Flag(const char* name, bool value) { Key(name) += value ? "true" : "false"; }
    void Text(const char* name, std::u16string_view value) { Quote(Key(name), value); }
    void Null(const char* name) { Key(name) += "null"; }
    // Elements are separated by a bare comma, and an empty list comes out as a pair of brackets.
    void Texts(const char* name, const std::vector<std::u16string>& values) {
        std::string& out = Key(name);
        out += '[';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) out += ',';
            Quote(out, values[i]);
        }
        out += ']';
    }
    // The closing brace goes into the returned copy, not into out_.
    std::string Finish() { return out_ + "}\n"; }

private:
    // Starts a member and returns the buffer, so the caller must append its value straight away. A
    // length of 1 means that only the opening brace is there, so the first member gets no comma
    // before it.
    std::string& Key(const char* name) {
        out_ += out_.size() > 1 ? ",\n \"" : "\n \"";
        out_ += name;
        out_ += "\": ";
        return out_;
    }
    static void Quote(std::string& out, std::u16string_view text) {
        out += '"';
        for (char c : platform::WideToUtf8(text)) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: the UTF-8 bytes of é, C3 A9, would count
                // as negative and be escaped as control characters. They have to pass through
                // unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
            }
        }
        out += '"';
    }
    std::string out_ = "{";
};

// Walks the menu depth first and appends to `out` in menu order. An item that opens a submenu is
// only descended into; its own mark is not looked at. Commands are listed by id as decimal text.
void CollectChecked(HMENU menu, std::vector<std::u16string>& out) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectChecked(sub, out);
        } else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) {
            out.push_back(platform::Utf8ToWide(std::to_string(GetMenuItemID(menu, i))));
        }
    }
}

// The commands that carry a check or radio mark in the "Menu" popup.
std::vector<std::u16string> CheckedCommands() {
    std::vector<std::u16string> checked;
    if (HMENU menu = SoftKeyPopup(g_menuBar, kMenuButton)) CollectChecked(menu, checked);
    return checked;
}

// Returns 0 both for no bitmap and for one that GetObjectW cannot describe.
int BitsPerPixel(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return 0;
    return info.bmBitsPixel;
}

std::string WritePicture(std::string_view file) {
    if (!g_editor.picture.bitmap) return "there is no picture";
    // The BMP writer takes a device path, so the script's host path is made absolute against the
    // working folder and then translated.
    std::optional<std::u16string> devicePath = platform::files::HostToDevice(std::filesystem::absolute(file));
    if (!devicePath) return "cannot reach " + std::string(file) + " from the device";
    CSurfaceRows rows(g_editor.picture);
    // Without rows the writer is not called, and the zero gives the same message as a failed
    // write.
    int written = rows.block.bits ? WriteBmpFile(rows.block, devicePath->c_str()) : 0;
    return written ? "" : "cannot write " + std::string(file);
}

// What a second start does with its path: bring the window forward and
// hand it the path. A host path reaches the device as the launcher's own
// command line does.
std::string HandOver(std::string_view path) {
    std::optional<std::u16string> devicePath;
    // A leading backslash marks a device path, which is taken as it is. Anything else, such as
    // pics/a.bmp, is a host path and is first resolved against the working folder.
    if (path.starts_with('\\')) {
        devicePath = platform::Utf8ToWide(path);
    } else {
        std::error_code ec;
        std::filesystem::path host = std::filesystem::absolute(std::filesystem::path(std::string(path)), ec);
        // On an error devicePath stays empty, so both failures end in the one message below.
        if (!ec) devicePath = platform::files::HostToDevice(host);
    }
    if (!devicePath) return "cannot reach " + std::string(path) + " from the device";
    HWND window = platform::user::FindLocalWindow(kMainWindowClass);
    if (!window) return "the program has no window";
    // The lowest bit also brings the window's owned windows forward.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(window) | 1));
    // SendMessageW returns only once the window has handled the message, so the pointer into the
    // local devicePath stays valid throughout. A posted message would outlive the string.
    SendMessageW(window, WM_COMMAND, kOpenPathCommand, reinterpret_cast<LPARAM>(devicePath->c_str()));
    return "";
}

// The document's file name: the last part of its device path.
std::u16string DocumentName() {
    LPCWSTR wide = g_editor.Snapshot().documentPath.GetWide();
    if (!wide) return u"";
    std::u16string_view full(wide);
    size_t slash = full.find_last_of(u'\\');
    // \My Documents\a.bmp gives a.bmp; a path without a backslash is returned whole.
    return std::u16string(slash == std::u16string_view::npos ? full : full.substr(slash + 1));
}

// The command words are compared exactly, case included.
std::string Handle(std::string_view command, std::string_view argument) {
    if (command == "dump") {
        std::ofstream out{std::string(argument), std::ios::binary};
        out << DumpEditorState();
        // A file that could not be opened has its failure set already, so this check covers that
        // case too.
        return out.good() ? "" : "cannot write " + std::string(argument);
    }
    if (command == "picture") return WritePicture(argument);
    if (command == "open") return HandOver(argument);
    if (command == "quit") {
        HWND window = platform::user::FindLocalWindow(kMainWindowClass);
        if (window) {
            // With a window the program ends by its own Exit command; without one there is nothing
            // to receive it, so the message loop is told to stop.
            SendMessageW(window, WM_COMMAND, kExitCommand, 0);
        } else {
            PostQuitMessage(0);
        }
        return "";
    }
    return "unknown command " + std::string(command);
}

}  // namespace

void InstallAutomation() {
    platform::Device::Get().SetAutomationHandler(Handle);
    platform::Device::Get().SetDocumentName(DocumentName);
}

// The spelling of this text is relied on: the hand-over test searches for "pictureWidth": 2, with
// the space and the trailing comma. Changing the layout, or making that member the last, would
// break it.
std::string DumpEditorState() {
    CCanvasEditor& e = g_editor;
    const CanvasEditorSnapshot own = e.Snapshot();
    JsonObject json;
    json.Number("cursorX", own.cursorX);
    json.Number("cursorY", own.cursorY);
    json.Number("anchorX", own.anchorX);
    json.Number("anchorY", own.anchorY);
    json.Number("scrollX", own.scrollX);
    json.Number("scrollY", own.scrollY);
    json.Number("tool", e.toolbox.GetSelectedType());
    json.Number("penWidth", e.picture.penWidth);
    json.Number("penColor", e.picture.penColor);
    json.Flag("active", e.active != 0);
    json.Flag("pasteMode", own.pasteMode);
    json.Flag("cursorWrap", e.cursorWrap != 0);
    json.Number("displayFlags", e.displayFlags);
    json.Number("pictureWidth", e.picture.width);
    json.Number("pictureHeight", e.picture.height);
    json.Number("pictureBitsPerPixel", BitsPerPixel(e.picture.bitmap));
    json.Number("pasteWidth", own.pasteWidth);
    json.Number("pasteHeight", own.pasteHeight);
    LPCWSTR wide = own.documentPath.GetWide();
    if (wide) {
        json.Text("documentPath", wide);
    } else {
        // No path is written as null, which keeps it apart from a path that is empty text.
        json.Null("documentPath");
    }
    json.Number("documentType", own.documentType);
    json.Flag("modified", e.IsModified());
    json.Number("toolboxFirstVisible", e.toolbox.firstVisible);
    json.Number("toolboxSelectedIndex", e.toolbox.selectedIndex);
    RECT client = {};
    POINT origin = {0, 0};
    // A client rectangle starts at 0,0 in its own coordinates, so the position on the screen comes
    // from the translated origin and only the size from the rectangle. Without a window all four
    // values are 0.
    if (e.window) {
        GetClientRect(e.window, &client);
        ClientToScreen(e.window, &origin);
    }
    json.Number("clientLeft", origin.x);
    json.Number("clientTop", origin.y);
    json.Number("clientWidth", client.right - client.left);
    json.Number("clientHeight", client.bottom - client.top);
    json.Number("stripHeight", e.toolbox.GetHeight());
    platform::ScreenFacts facts = platform::CurrentScreenFacts();
    json.Text("activeTitle", facts.title);
    json.Flag("menuOpen", facts.menuOpen);
    json.Text("softKey1", facts.softKey1);
    json.Text("softKey2", facts.softKey2);
    json.Texts("launches", platform::Device::Get().launches());
    json.Texts("checkedCommands", CheckedCommands());
    std::vector<std::u16string> boxes;
    // Caption and text are joined into one entry: caption A with text b gives "A: b".
    for (const auto& box : platform::controls::MessageBoxHistory()) boxes.push_back(box.caption + u": " + box.text);
    json.Texts("messageBoxes", boxes);
    json.Texts("notices", platform::Device::Get().notices());
    return json.Finish();
}
