// The shared dialog library's string table: soft-key labels and the Help
// menu entry.
#include <array>

#include "platform/resource.h"
#include "resources/shared_ids.h"

namespace tintora {

namespace {

// The about screen's own strings, 18300, 18956 and 18957, are in about.cpp instead, though
// shared_ids.h numbers them with these.
constexpr std::array kStrings = {
    platform::res::String{kUpFolderString, u"Up Folder"},
    platform::res::String{kMenuString, u"Menu"},
    platform::res::String{kLibraryCancelString, u"Cancel"},
    platform::res::String{kLibraryDoneString, u"Done"},
    platform::res::String{kNextString, u"Next"},
    platform::res::String{kHelpString, u"Help"},
    platform::res::String{kLibrarySaveString, u"Save"},
    platform::res::String{kExpandString, u"Expand"},
    platform::res::String{kSelectString, u"Select"},
};

}  // namespace

extern const platform::res::ResourceSet kSharedResources;
// Only the fourth member, the strings, is filled. The order of members is fixed, so the empty
// places must stay.
const platform::res::ResourceSet kSharedResources = {{}, {}, {}, kStrings, {}, {}, {}, nullptr};

}  // namespace tintora
