#include "platform/resource.h"

namespace tintora {
extern const platform::res::ResourceSet kBrowserResources;
const platform::res::ResourceSet kBrowserResources = {};
}  // namespace tintora
