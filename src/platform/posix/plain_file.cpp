/*
 * Opens regular files for reading and writes whole buffers to a descriptor; only the open records
 * its failures, while a failed write is left to the caller to report.
 */
#include "platform/posix/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform::posix {

int open_plain_descriptor(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        record_error(path, errno);
        return -1;
    }
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    // Checked on the descriptor, not the path, so the answer concerns the very file opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        record_failure(path, "not a plain file");
        close(fd);
        return -1;
    }
    return fd;
}

bool write_all(int fd, const void* data, size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const ssize_t put = write(fd, bytes, length);
        if (put < 0 && errno == EINTR) continue;
        // Retrying after 0 could loop for ever; errno is not set then.
        if (put <= 0) return false;
        // After 4 of 10 bytes, the next write starts at byte 4 with 6 left.
        bytes += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace platform::posix
