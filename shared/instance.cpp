/*
 * Holds the one definition of the handle, null until start-up.
 */
#include "shared/instance.h"

HINSTANCE g_instance = nullptr;
