// Temporary stand-ins until the file services land.
#include "platform/platform.h"

namespace platform {
bool working_folder(char* out, size_t capacity) {
    if (capacity > 0) out[0] = '\0';
    return false;
}
}  // namespace platform
