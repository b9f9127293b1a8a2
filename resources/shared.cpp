// The shared dialog library's string table: soft-key labels and the Help
// menu entry.
#include <array>

#include "platform/resource.h"

namespace tintora {

namespace {

constexpr std::array kStrings = {
    platform::res::String{18007, u"Up Folder"}, platform::res::String{18900, u"Menu"},
    platform::res::String{18901, u"Cancel"},    platform::res::String{18902, u"Done"},
    platform::res::String{18903, u"Next"},      platform::res::String{18905, u"Help"},
    platform::res::String{18907, u"Save"},      platform::res::String{18908, u"Expand"},
    platform::res::String{18909, u"Select"},
};

}  // namespace

extern const platform::res::ResourceSet kSharedResources;
const platform::res::ResourceSet kSharedResources = {{}, {}, {}, kStrings, {}, {}, {}, nullptr};

}  // namespace tintora
