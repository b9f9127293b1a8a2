// The registered modules, for the loaders and the module functions.
#pragma once

#include "platform/resource.h"

namespace platform::modules {

HINSTANCE FirstModule();  // NULL before any registration
bool IsModule(HINSTANCE instance);

}  // namespace platform::modules
