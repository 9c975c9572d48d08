/*
 * Counts milliseconds since system start; sleeping skips negative times, as -1 would become
 * INFINITE.
 */
#include <windows.h>

#include "platform/platform.h"

namespace platform {

uint64_t monotonic_ms() { return GetTickCount64(); }

void sleep_ms(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

}  // namespace platform
