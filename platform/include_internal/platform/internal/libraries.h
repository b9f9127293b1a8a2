// The device's system libraries as LoadLibraryW/GetProcAddressW see them:
// "coredll.dll" and "aygshell.dll", each a table of named functions that
// other platform modules fill.
#pragma once

#include <functional>
#include <string_view>

#include "platform/device.h"
#include "platform/wintypes.h"

namespace platform::libraries {

// Offers `function` as `name` in `library` (names without regard to case).
// With `available`, the function is found only on devices whose profile it
// accepts (e.g. a picker that exists from OS version 5 on). Registering a
// name again replaces it. Safe to call before any device exists.
void RegisterLibraryFunction(std::u16string_view library, std::u16string_view name, FARPROC function,
                             std::function<bool(const DeviceProfile&)> available = {});

}  // namespace platform::libraries
