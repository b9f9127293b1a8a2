#include "platform/resource.h"

namespace tintora {
extern const platform::res::ResourceSet kAboutResources;
const platform::res::ResourceSet kAboutResources = {};
}  // namespace tintora
