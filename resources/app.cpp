#include "platform/resource.h"

namespace tintora {
extern const platform::res::ResourceSet kAppResources;
const platform::res::ResourceSet kAppResources = {};
}  // namespace tintora
