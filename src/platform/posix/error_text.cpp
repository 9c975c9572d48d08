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

ErrorClass error_class(long code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR: return ErrorClass::not_found;
    case EACCES:
    case EPERM: return ErrorClass::denied;
    case ENOSPC:
    case EDQUOT: return ErrorClass::no_space;
    case EBUSY:
    case ETXTBSY: return ErrorClass::in_use;
    default: return ErrorClass::other;
    }
}

void record_system_error(const char* path) { record_error(path, errno); }

void record_no_space(const char* path) { record_error(path, ENOSPC); }

void record_in_use(const char* path) { record_error(path, EBUSY); }

}  // namespace platform
