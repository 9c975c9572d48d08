// The standard streams, the log file and the system's name on a POSIX system.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/posix/plain_file.h"

namespace platform {

struct LineFile {
    int fd = -1;
    std::string path;
};

namespace {

int descriptor(Stream stream) { return stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

bool attach_parent_console() { return true; }

bool stream_is_terminal(Stream stream) { return isatty(descriptor(stream)) == 1; }

bool write_stream(Stream stream, const char* text, size_t length) {
    if (posix::write_all(descriptor(stream), text, length)) return true;
    record_error(stream == Stream::out ? "standard output" : "standard error", errno);
    return false;
}

LineFile* line_file_open(const char* path) {
    // O_APPEND: every line lands at the end, also when two runs share a log.
    // O_NONBLOCK: a FIFO nobody reads would hold the open for ever; it fails
    // at once instead (ENXIO), and is cleared once the file is open.
    const int fd =
        open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat kind;
        if (error == ENXIO && stat(path, &kind) == 0 && S_ISFIFO(kind.st_mode))
            record_failure(path, "a FIFO that nobody reads");
        else
            record_error(path, error);
        return nullptr;
    }
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        record_error(path, errno);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && isatty(fd) != 1) {
        record_failure(path, "not a plain file, a FIFO or a terminal");
        close(fd);
        return nullptr;
    }
    auto* file = new (std::nothrow) LineFile();
    if (file == nullptr) {
        close(fd);
        record_error(path, ENOMEM);
        return nullptr;
    }
    file->fd = fd;
    file->path = path;
    return file;
}

bool line_file_write(LineFile* file, const char* text, size_t length) {
    if (file == nullptr) return false;
    struct stat before;
    const bool plain = fstat(file->fd, &before) == 0 && S_ISREG(before.st_mode);
    errno = 0;
    if (posix::write_all(file->fd, text, length)) return true;
    const int error = errno != 0 ? errno : ENOSPC;  // a write of 0 bytes sets none
    // A full disk took part of the line: cut it off, so that the file ends
    // with the last whole line.
    if (plain && ftruncate(file->fd, before.st_size) != 0) {
        // Nothing more can be done; the failure told is the write's.
    }
    record_error(file->path.c_str(), error);
    return false;
}

bool line_file_sync(LineFile* file) { return file != nullptr && fdatasync(file->fd) == 0; }

void line_file_close(LineFile* file) {
    if (file == nullptr) return;
    close(file->fd);
    delete file;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void system_description(char* out, size_t capacity) {
    if (capacity == 0) return;
    struct utsname name;
    if (uname(&name) != 0) {
        std::snprintf(out, capacity, "unknown system");
        return;
    }
    std::snprintf(out, capacity, "%s %s %s", name.sysname, name.release, name.machine);
}

}  // namespace platform
