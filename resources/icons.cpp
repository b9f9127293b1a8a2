#include "platform/resource.h"

namespace tintora {
extern const platform::res::ResourceSet kIconResources;
const platform::res::ResourceSet kIconResources = {};
}  // namespace tintora
