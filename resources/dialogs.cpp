#include "platform/resource.h"

namespace tintora {
extern const platform::res::ResourceSet kDialogResources;
const platform::res::ResourceSet kDialogResources = {};
}  // namespace tintora
