// The about screen's resources: template 18300, soft-key bar 18003 with its
// menu 18054, the help topic and web address strings, and the background
// picture 18302.
#include <array>
#include <cmath>

#include "platform/resource.h"
#include "platform/shell.h"

namespace tintora {

namespace {

using platform::res::MenuItem;
using platform::res::SoftKeyButton;

constexpr DLGTEMPLATE kAbout = {DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 0, 186, 95, u"About", u"System", 8, {}};

constexpr std::array kDialogs = {
    platform::res::Dialog{18300, &kAbout},
};

constexpr std::array kAboutPopup = {
    MenuItem{MF_STRING, 1, u"Done", {}},
    MenuItem{MF_STRING, 18052, u"Next", {}},
    MenuItem{MF_STRING, 18056, u"Visit Website", {}},
};
constexpr std::array kAboutMenu = {
    MenuItem{MF_STRING, 0, u"Menu", kAboutPopup},
};
constexpr std::array kMenus = {
    platform::res::Menu{18054, kAboutMenu},
};

constexpr std::array kAboutButtons = {
    SoftKeyButton{0xFFFE, 18052, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 18903, 0, 0xFFFF},
    SoftKeyButton{0xFFFE, 18054, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN, 18900, 0, 0},
};
constexpr std::array kBars = {
    platform::res::SoftKeyBar{18003, 18054, kAboutButtons},
};

constexpr std::array kStrings = {
    platform::res::String{18300, u"about"},
    platform::res::String{18956, u"https://www.brivok.example/"},
    platform::res::String{18957, u"Unable to open About Screen."},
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
        info.colors[i] = {static_cast<BYTE>(90 + 120 * t), static_cast<BYTE>(40 + 90 * t),
                          static_cast<BYTE>(20 + 60 * t), 0};
    }
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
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
    platform::res::Bitmap{18302, CreateAboutBackground},
};

}  // namespace

extern const platform::res::ResourceSet kAboutResources;
const platform::res::ResourceSet kAboutResources = {
    kMenus, kBars, kDialogs, kStrings, {}, kBitmaps, {}, nullptr,
};

}  // namespace tintora
