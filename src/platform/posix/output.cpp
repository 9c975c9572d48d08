// The standard streams, the log file and the system's name on a POSIX system.
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/platform.h"
#include "platform/posix/plain_file.h"

namespace platform {

struct LineFile {
    int fd = -1;
};

namespace {

int descriptor(Stream stream) { return stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

void attach_parent_console() {}

bool stream_is_terminal(Stream stream) { return isatty(descriptor(stream)) == 1; }

void write_stream(Stream stream, const char* text, size_t length) {
    posix::write_all(descriptor(stream), text, length);
}

LineFile* line_file_open(const char* path) {
    // O_APPEND: every line lands at the end, also when two runs share a log.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        record_error(path, errno);
        return nullptr;
    }
    auto* file = new (std::nothrow) LineFile();
    if (file == nullptr) {
        close(fd);
        record_error(path, ENOMEM);
        return nullptr;
    }
    file->fd = fd;
    return file;
}

bool line_file_write(LineFile* file, const char* text, size_t length) {
    return file != nullptr && posix::write_all(file->fd, text, length);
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
