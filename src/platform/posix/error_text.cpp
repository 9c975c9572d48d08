// The system's texts for errno codes.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace platform {

void error_text(long code, char* out, size_t capacity) {
    if (capacity == 0) return;
    // One thread only: strerror's shared buffer is read at once.
    std::snprintf(out, capacity, "%s", std::strerror(static_cast<int>(code)));
}

void record_system_error(const char* path) { record_error(path, errno); }

void record_no_space(const char* path) { record_error(path, ENOSPC); }

void record_in_use(const char* path) { record_error(path, EBUSY); }

}  // namespace platform
