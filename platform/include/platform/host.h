// What a phone has not: the desktop window or the web page around the
// phone, which can tell the person beside it what the phone keeps silent.
#pragma once

#include "platform/wintypes.h"

// Shows a line for a moment (the desktop window's title, a line of the page
// beside the phone).
void ShowHostNotice(LPCWSTR text);
