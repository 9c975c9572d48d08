/*
 * Reads the monotonic clock in whole milliseconds and sleeps a full delay despite signals.
 */
#include <time.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

uint64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    // An interrupted nanosleep stores the unslept time in left, so a retry waits only the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
