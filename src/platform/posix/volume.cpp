// Free space on the file system that holds a path.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

bool volume_free_space(const char* path, uint64_t& volume_id, uint64_t& free_bytes) {
    struct stat info;
    struct statvfs volume;
    if (path == nullptr) return false;
    if (stat(path, &info) != 0 || statvfs(path, &volume) != 0) {
        record_error(path, errno);
        return false;
    }
    volume_id = static_cast<uint64_t>(info.st_dev);
    // What an unprivileged user may fill: the blocks kept for root do not count.
    free_bytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    return true;
}

}  // namespace platform
