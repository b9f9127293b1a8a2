// The whole platform API, as the program's code sees it.
#pragma once

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "platform/wintypes.h"
#include "platform/wstring.h"
