/*
 * Gathers the resource sets defined in the other files into the one module that describes the
 * program file.
 */
#include "resources/module.h"

#include <array>

namespace tintora {
extern const platform::res::ResourceSet kAppResources;
extern const platform::res::ResourceSet kIconResources;
extern const platform::res::ResourceSet kDialogResources;
extern const platform::res::ResourceSet kSharedResources;
extern const platform::res::ResourceSet kBrowserResources;
extern const platform::res::ResourceSet kAboutResources;

namespace {
// The size must match the list: a larger one would leave null pointers at the end.
const std::array<const platform::res::ResourceSet*, 6> kSets = {
    &kAppResources,
    &kIconResources,
    &kDialogResources,
    &kSharedResources,
    &kBrowserResources,
    &kAboutResources,
};
}  // namespace

const platform::res::Module kModule = {u"\\Program Files\\Tintora\\Tintora.exe", kSets};
}  // namespace tintora
