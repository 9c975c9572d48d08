#include <windows.h>

#include "platform/platform.h"

namespace platform {

uint64_t monotonic_ms() { return GetTickCount64(); }

}  // namespace platform
