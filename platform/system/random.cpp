/*
 * Forwards Random to the host's word source, keeping no state here.
 */
#include "platform/internal/host_files.h"
#include "platform/kernel.h"

DWORD Random() { return platform::host::RandomWord(); }
