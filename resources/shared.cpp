#include "platform/resource.h"

namespace tintora {
extern const platform::res::ResourceSet kSharedResources;
const platform::res::ResourceSet kSharedResources = {};
}  // namespace tintora
