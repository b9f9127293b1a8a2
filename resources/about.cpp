// The about screen's resources: its template, its soft-key bar with the
// bar's menu, the help topic, web address and failure strings, and the
// background picture.
#include <array>
#include <cmath>

#include "platform/resource.h"
#include "resources/shared_ids.h"
#include "resources/soft_keys.h"

namespace tintora {

namespace {

using platform::res::MenuItem;

constexpr DLGTEMPLATE kAbout = {DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 0, 186, 95, u"About", u"System", 8, {}};

constexpr std::array kDialogs = {
    platform::res::Dialog{kAboutTemplate, &kAbout},
};

constexpr std::array kAboutPopup = {
    MenuItem{MF_STRING, 1, u"Done", {}},
    MenuItem{MF_STRING, kNextCommand, u"Next", {}},
    MenuItem{MF_STRING, kVisitWebsiteCommand, u"Visit Website", {}},
};
constexpr std::array kAboutMenuItems = MenuKeyMenu(kAboutPopup);
constexpr std::array kMenus = {
    platform::res::Menu{kAboutBarMenu, kAboutMenuItems},
};

constexpr std::array kAboutButtons = {
    CommandKey(kNextCommand, kNextString),
    MenuKey(kAboutMenuButton),
};
constexpr std::array kBars = {
    platform::res::SoftKeyBar{kAboutBar, kAboutBarMenu, kAboutButtons},
};

constexpr std::array kStrings = {
    platform::res::String{kAboutHelpTopicString, u"about"},
    platform::res::String{kWebsiteString, u"https://www.brivok.example/"},
    platform::res::String{kCannotOpenAboutString, u"Unable to open About Screen."},
};

// The background: a night-blue sky that lightens towards the bottom, with a
// soft band of light running across it, in a 64-entry table of blues.
HBITMAP CreateAboutBackground() {
    constexpr int kSize = 128;
    constexpr int kShades = 64;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info = {};
    info.header = {sizeof(BITMAPINFOHEADER), kSize, kSize, 1, 8, BI_RGB, 0, 2835, 2835, kShades, 0};
    for (int i = 0; i < kShades; ++i) {
        double t = i / double(kShades - 1);
        info.colors[i] = {
            static_cast<BYTE>(90 + 120 * t), static_cast<BYTE>(40 + 90 * t), static_cast<BYTE>(20 + 60 * t), 0};
    }
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto* rows = static_cast<BYTE*>(bits);
    for (int y = 0; y < kSize; ++y) {
        // Storage is bottom-up: row 0 is the bottom of the picture.
        double fromTop = (kSize - 1 - y) / double(kSize - 1);
        for (int x = 0; x < kSize; ++x) {
            double band = std::exp(-std::pow((fromTop - 0.55 - 0.15 * std::sin(x / 20.0)) * 6.0, 2.0));
            double shade = 0.15 + 0.55 * fromTop + 0.3 * band;
            if (shade > 1.0) shade = 1.0;
            rows[y * kSize + x] = static_cast<BYTE>(shade * (kShades - 1));
        }
    }
    return bitmap;
}

constexpr std::array kBitmaps = {
    platform::res::Bitmap{kAboutBackgroundBitmap, CreateAboutBackground},
};

}  // namespace

extern const platform::res::ResourceSet kAboutResources;
const platform::res::ResourceSet kAboutResources = {
    kMenus,
    kBars,
    kDialogs,
    kStrings,
    {},
    kBitmaps,
    {},
    nullptr,
};

}  // namespace tintora
