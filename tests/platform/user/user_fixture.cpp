/*
 * Registers a window class whose procedure writes the messages tests follow into a text log, and
 * lets a test create such windows, answer their messages, feed input and pick entries out of the
 * log. The log, hooks and window names are static because a window procedure is a plain function
 * with no fixture to reach; the constructor clears them so that a test starts without another's
 * entries. Key and Stylus pump the queue after delivering an event, so the log is read after they
 * return.
 */
#include "user_fixture.h"

namespace user_test {

namespace {

LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The title is stored before the entry is built, so even creation is logged with its name, as
    // in "main:CREATE". An entry logged before a window's WM_CREATE would get an empty name, which
    // the map lookup below inserts.
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        std::string name;
        for (const char16_t* p = cs->lpszName; p && *p; ++p) name += static_cast<char>(*p);
        UserFixture::Names()[window] = name;
    }
    std::string entry = MessageName(message, wParam, lParam);
    if (!entry.empty()) UserFixture::Log().push_back(UserFixture::Names()[window] + ":" + entry);
    auto hook = UserFixture::Hooks().find(window);
    if (hook != UserFixture::Hooks().end()) {
        Hook h = hook->second;  // the hook may replace itself
        // An empty optional passes the message on to DefWindowProcW; a value, zero included, is
        // the final answer. Either way the entry is already in the log.
        if (auto result = h(window, message, wParam, lParam)) return *result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::string MessageName(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return "CREATE";
        case WM_DESTROY: return "DESTROY";
        case WM_SHOWWINDOW: return "SHOW";
        case WM_ACTIVATE: return LOWORD(wParam) == WA_INACTIVE ? "ACTIVATE(0)" : "ACTIVATE(1)";
        case WM_SETFOCUS: return "SETFOCUS";
        case WM_KILLFOCUS: return "KILLFOCUS";
        case WM_PAINT: return "PAINT";
        case WM_ERASEBKGND: return "ERASEBKGND";
        case WM_CLOSE: return "CLOSE";
        case WM_COMMAND: return "COMMAND(" + std::to_string(LOWORD(wParam)) + ")";
        case WM_KEYDOWN: return "KEYDOWN(" + std::to_string(wParam) + ")";
        case WM_KEYUP: return "KEYUP(" + std::to_string(wParam) + ")";
        case WM_CHAR: return "CHAR(" + std::to_string(wParam) + ")";
        case WM_HOTKEY: return "HOTKEY(" + std::to_string(HIWORD(lParam)) + ")";
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            const char* what = message == WM_LBUTTONDOWN ? "DOWN" : message == WM_LBUTTONUP ? "UP" : "MOVE";
            return std::string(what) + "(" + std::to_string(GET_X_LPARAM(lParam)) + "," +
                   std::to_string(GET_Y_LPARAM(lParam)) + ")";
        }
        case WM_CAPTURECHANGED: return "CAPTURECHANGED";
        case WM_INITMENUPOPUP: return "INITMENUPOPUP";
        default:
            if (message >= WM_USER && message < WM_USER + 100) return "USER+" + std::to_string(message - WM_USER);
            return "";
    }
}

UserFixture::UserFixture() {
    Log().clear();
    Hooks().clear();
    Names().clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"logging";
    RegisterClassW(&wc);
}

UserFixture::~UserFixture() {
    // This runs before the member device_ is destroyed, so a message sent during that teardown
    // finds no hook, whose captures may refer to locals of a finished test.
    Hooks().clear();
    Names().clear();
}

HWND UserFixture::Make(const std::string& name, DWORD style, HWND parent, RECT rect) {
    std::u16string title(name.begin(), name.end());
    // The default empty rect selects CW_USEDEFAULT for all four values; {10, 20, 110, 70} gives
    // position 10,20 and size 100 by 50.
    const bool sized = rect.right > rect.left;
    return CreateWindowExW(0, u"logging", title.c_str(), style, sized ? rect.left : CW_USEDEFAULT,
                           sized ? rect.top : CW_USEDEFAULT, sized ? rect.right - rect.left : CW_USEDEFAULT,
                           sized ? rect.bottom - rect.top : CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
}

std::vector<std::string> UserFixture::Logged(const std::vector<std::string>& messages) const {
    std::vector<std::string> out;
    for (const std::string& entry : Log()) {
        std::string message = entry.substr(entry.find(':') + 1);
        // "edit:KEYDOWN(13)" yields message "KEYDOWN(13)" and base "KEYDOWN", so a caller can ask
        // for one exact key or for any. Window names must not contain a colon, as the first one
        // ends the name.
        std::string base = message.substr(0, message.find_first_of("(+"));
        for (const std::string& m : messages)
            if (m == message || m == base) {
                out.push_back(entry);
                break;
            }
    }
    return out;
}

void UserFixture::Key(int key, bool down, char16_t ch, bool repeat, bool ctrl) {
    platform::InputEvent e;
    e.kind = down ? platform::InputEvent::Kind::KeyDown : platform::InputEvent::Kind::KeyUp;
    e.key = key;
    e.ch = down ? ch : 0;
    e.repeat = repeat;
    e.ctrl = ctrl;
    platform::user::DeliverInput(e);
    Pump();
}

void UserFixture::Stylus(platform::InputEvent::Kind kind, int x, int y) {
    platform::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    platform::user::DeliverInput(e);
    Pump();
}

std::vector<std::string>& UserFixture::Log() {
    static std::vector<std::string> log;
    return log;
}

std::map<HWND, Hook>& UserFixture::Hooks() {
    static std::map<HWND, Hook> hooks;
    return hooks;
}

std::map<HWND, std::string>& UserFixture::Names() {
    static std::map<HWND, std::string> names;
    return names;
}

}  // namespace user_test
