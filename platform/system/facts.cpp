/*
 * Answers the system queries for screen and control sizes, colours, the work area, the platform
 * type and the OS version. Sizes come from the screen layout or from fixed values scaled by the
 * device's dpi, colours from a fixed table, and the type and version from the device's profile.
 * The fixed sizes and colours have an answer even without a device, whereas the profile queries
 * then fail and set the last error. Brushes are made on first request and kept for later calls.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "core/per_device.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/internal/screen_layout.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// High-resolution screens double the frame and icon metrics.
int Scale() {
    // Without a device the factor is 1, so the fixed metrics still have a value. There is no step
    // in between: 191 dpi gives 1, 192 gives 2.
    if (!platform::Device::Exists()) return 1;
    return platform::Device::Get().profile().dpi >= 192 ? 2 : 1;
}

const platform::DeviceProfile* Profile() {
    return platform::Device::Exists() ? &platform::Device::Get().profile() : nullptr;
}

// The look of the phone's default theme.
constexpr std::array<COLORREF, 31> kColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(0, 72, 160),     // COLOR_ACTIVECAPTION
    RGB(132, 150, 180),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(0, 72, 160),     // COLOR_ACTIVEBORDER
    RGB(132, 150, 180),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(49, 106, 197),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(214, 211, 206),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(232, 236, 244),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(224, 224, 224),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(255, 255, 255),  // COLOR_STATIC
    RGB(0, 0, 0),        // COLOR_STATICTEXT
    RGB(0, 0, 0),        // 27
    RGB(0, 0, 0),        // 28
    RGB(255, 255, 255),  // 29
    RGB(0, 0, 0),        // 30
};

// The phone accepts colour indices with this flag as well.
constexpr int kSysColorIndexFlag = 0x40000000;

// One slot per entry of kColors, null until asked for. The set owns its handles and deletes them
// when it goes, so callers of GetSysColorBrush share them and must not delete them.
struct Brushes {
    std::array<HBRUSH, kColors.size()> brushes = {};
    ~Brushes() {
        for (HBRUSH b : brushes) {
            if (b) DeleteObject(b);
        }
    }
};
platform::PerDevice<Brushes> g_brushes;

}  // namespace

int GetSystemMetrics(int index) {
    // At 192 dpi s is 2, so a scroll bar is 26 wide and an icon 64. Screen and title strip sizes
    // are passed on as the layout gives them, not multiplied here.
    int s = Scale();
    switch (index) {
        case SM_CXSCREEN: return platform::screen::Width();
        case SM_CYSCREEN: return platform::screen::Height();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 13 * s;
        case SM_CYCAPTION: return platform::screen::TitleStripHeight();
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return s;
        case SM_CXICON:
        case SM_CYICON: return 32 * s;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16 * s;
        default: return 0;
    }
}

DWORD GetSysColor(int index) {
    // The flag is cleared before the range test, so 0x40000005 and 5 both name entry 5. An index
    // out of range gives 0, which is also black, so the result alone does not tell the two apart.
    index &= ~kSysColorIndexFlag;
    if (index < 0 || index >= static_cast<int>(kColors.size())) return 0;
    return kColors[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
    index &= ~kSysColorIndexFlag;
    if (index < 0 || index >= static_cast<int>(kColors.size())) return nullptr;
    Brushes* brushes = g_brushes.Get();
    if (!brushes) return nullptr;
    // A reference into the set, so that assigning to it below also updates the slot for the next
    // call.
    HBRUSH& brush = brushes->brushes[static_cast<size_t>(index)];
    // A caller that deleted the shared brush against the rules gets a new one.
    if (brush && GetObjectType(brush) == 0) brush = nullptr;
    if (!brush) brush = CreateSolidBrush(kColors[static_cast<size_t>(index)]);
    return brush;
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT) {
    const platform::DeviceProfile* profile = Profile();
    if (!profile || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (action) {
        case SPI_GETPLATFORMTYPE: {
            // `param` is the buffer's size in bytes.
            const std::u16string& type = profile->platformType;
            size_t room = param / sizeof(WCHAR);
            // The room is counted in characters and must include the terminator: a type of 8
            // characters needs 18 bytes, while 17 bytes hold only 8 and fail.
            if (room < type.size() + 1) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            std::memcpy(data, type.c_str(), (type.size() + 1) * sizeof(WCHAR));
            return TRUE;
        }
        case SPI_GETWORKAREA: {
            *static_cast<RECT*>(data) = platform::screen::WorkArea();
            return TRUE;
        }
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    const platform::DeviceProfile* profile = Profile();
    // Tested before the first field is written, so a failed call leaves `info` as it was.
    if (!info || !profile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = static_cast<DWORD>(profile->osMajor);
    info->dwMinorVersion = static_cast<DWORD>(profile->osMinor);
    info->dwBuildNumber = profile->osMajor >= 5 ? 14847 : 2442;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}
