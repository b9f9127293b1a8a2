/*
 * Carries the tool, pen, cursor-wrap and toolbox state between runs in one registry key.
 * WM_DESTROY saves it; InitInstance loads it once the toolbox items and picture exist, because the
 * values go straight into g_editor. Each value is a DWORD, and its name must match in both
 * functions.
 */
#include "app/settings.h"

#include "app/globals.h"
#include "app/tool_items.h"

namespace {

const WCHAR kSettingsKey[] = u"Software\\Brivok\\Tintora\\2.0";
// Mid grey: the pen colour of a first run.
constexpr COLORREF kDefaultPenColor = RGB(128, 128, 128);

// A failed write is passed over, so the remaining values are still written.
void WriteDword(HKEY key, LPCWSTR name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The stored type is not examined, and the buffer is used whether or not
// the query succeeded, so a missing value reads as its default.
DWORD ReadDword(HKEY key, LPCWSTR name, DWORD defaultValue) {
    DWORD value = defaultValue;
    // Tells the query that the buffer holds four bytes, so a longer stored value is refused
    // instead of overrunning it.
    DWORD size = sizeof(value);
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    return value;
}

}  // namespace

int SaveSettings() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, const_cast<LPWSTR>(u""), REG_OPTION_NON_VOLATILE, 0,
                        nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return 1;
    }
    WriteDword(key, u"Tool", static_cast<DWORD>(g_editor.toolbox.GetSelectedType()));
    WriteDword(key, u"Pen Size", static_cast<DWORD>(g_editor.picture.penWidth));
    WriteDword(key, u"Color", g_editor.picture.penColor);
    WriteDword(key, u"Cursor Wrap", g_editor.cursorWrap ? 1 : 0);
    // Stores the masked bit itself, which need not be 1; LoadSettings tests only for nonzero.
    WriteDword(key, u"Display Toolbar", g_editor.displayFlags & CCanvasEditor::kShowToolbox);
    RegCloseKey(key);
    return 1;
}

void LoadSettings() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key) != ERROR_SUCCESS) return;

    g_editor.SelectTool(static_cast<int>(ReadDword(key, u"Tool", kToolPen)));
    g_editor.picture.penWidth = static_cast<int>(ReadDword(key, u"Pen Size", 1));
    g_editor.picture.penColor = ReadDword(key, u"Color", kDefaultPenColor);
    g_editor.SetCursorWrap(ReadDword(key, u"Cursor Wrap", 0) != 0);
    ShowToolbox(ReadDword(key, u"Display Toolbar", 1) != 0);
    RegCloseKey(key);
}
