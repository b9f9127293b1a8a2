// The program file's resources, registered by the launcher before WinMain.
#pragma once

#include "platform/resource.h"

namespace tintora {
extern const platform::res::Module kModule;
}
