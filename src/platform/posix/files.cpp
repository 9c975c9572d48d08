// File services on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/ascii_case.h"
#include "platform/platform.h"
#include "platform/posix/plain_file.h"

namespace platform {

using posix::open_plain_descriptor;
using posix::write_all;

namespace {

bool ends_with_extension(const char* name, const char* extension) {
    const size_t name_length = std::strlen(name);
    const size_t extension_length = std::strlen(extension);
    if (name_length < extension_length + 1) return false;
    const char* tail = name + name_length - extension_length;
    return tail[-1] == '.' && same_ascii_text(tail, extension);
}

// A move to another file system is a copy into a new file (refused when the
// name exists), made durable, then the removal of the original.
bool move_across_file_systems(const char* from, const char* to) {
    const int source = open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    struct stat info;
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(source);
        return false;
    }
    const int target = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (target < 0) {
        close(source);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        ok = write_all(target, buffer, static_cast<size_t>(got));
        if (!ok) break;
    }
    ok = ok && fsync(target) == 0;
    ok = close(target) == 0 && ok;
    close(source);
    if (!ok) {
        unlink(to);
        return false;
    }
    return unlink(from) == 0;
}

}  // namespace

bool working_folder(char* out, size_t capacity) {
    if (capacity == 0) return false;
    if (getcwd(out, capacity) == nullptr) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool make_folder(const char* path) { return mkdir(path, 0777) == 0; }

bool make_writable(const char* path) {
    // A link is never followed: the file it names may lie anywhere, and
    // only the link itself gets replaced. AT_SYMLINK_NOFOLLOW also refuses a
    // link swapped in after the lstat.
    struct stat info;
    if (lstat(path, &info) != 0 || S_ISLNK(info.st_mode)) return false;
    if ((info.st_mode & S_IWUSR) != 0) return true;
    return fchmodat(AT_FDCWD, path, (info.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
}

bool remove_file(const char* path) { return unlink(path) == 0; }

std::FILE* open_file(const char* path, const char* mode) { return std::fopen(path, mode); }

std::FILE* open_plain_file(const char* path) {
    const int fd = open_plain_descriptor(path);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) close(fd);
    return stream;
}

int64_t append_file(std::FILE* out, const char* source_path) {
    if (out == nullptr) return -1;
    if (std::fflush(out) != 0) {
        record_error("", errno);
        return -1;
    }
    const int source = open_plain_descriptor(source_path);
    if (source < 0) return -1;
    const int target = fileno(out);
    int64_t copied = 0;
    bool failed = false;
    // The kernel copies between the files itself (or shares the blocks
    // where the file system can); where it cannot, a fixed buffer does.
    bool in_kernel = true;
    while (in_kernel) {
        const ssize_t n = copy_file_range(source, nullptr, target, nullptr, size_t{1} << 30, 0);
        if (n > 0) {
            copied += n;
        } else if (n == 0) {
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                   errno == EBADF || errno == EPERM || errno == ETXTBSY) {
            in_kernel = false;
        } else {
            record_error(source_path, errno);
            failed = true;
            break;
        }
    }
    if (!failed && !in_kernel) {
        constexpr size_t BUFFER_SIZE = 128 * 1024;
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[BUFFER_SIZE]);
        failed = buffer == nullptr;
        while (!failed) {
            const ssize_t got = read(source, buffer.get(), BUFFER_SIZE);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                record_error(source_path, errno);
                failed = true;
                break;
            }
            failed = !write_all(target, buffer.get(), static_cast<size_t>(got));
            if (failed) record_error("", errno);
            if (!failed) copied += got;
        }
    }
    close(source);
    // The stream learns where its file now ends.
    std::fseek(out, 0, SEEK_END);
    return failed ? -1 : copied;
}

namespace {

// The move itself; errno tells why when it fails.
bool move_no_replace_once(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno == EXDEV) return move_across_file_systems(from, to);
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // The file system cannot refuse a replacing rename: link() refuses an
    // existing name, so the check and the move are still one step.
    if (link(from, to) == 0) {
        if (unlink(from) == 0) return true;
        unlink(to);
        return false;
    }
    if (errno == EEXIST) return false;
    if (errno == EXDEV) return move_across_file_systems(from, to);
    // No hard links there (or a folder): check, then rename.
    struct stat info;
    if (lstat(to, &info) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return rename(from, to) == 0;
}

}  // namespace

bool move_no_replace(const char* from, const char* to) {
    if (move_no_replace_once(from, to)) return true;
    record_error(to, errno);
    return false;
}

bool flush_to_disk(std::FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

bool flush_folder_entries(const char* folder_path) {
    const int fd = open(folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (!ok) record_error(folder_path, errno);
    if (fd >= 0) close(fd);
    return ok;
}

bool path_info(const char* path, PathInfo& info) {
    info = PathInfo();
    struct stat status;
    if (lstat(path, &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        record_error(path, errno);
        return false;
    }
    if (S_ISREG(status.st_mode)) {
        info.kind = PathKind::plain_file;
        info.size = static_cast<uint64_t>(status.st_size);
    } else if (S_ISDIR(status.st_mode)) {
        info.kind = PathKind::folder;
    } else if (S_ISLNK(status.st_mode)) {
        info.kind = PathKind::link;
    } else {
        info.kind = PathKind::other;
    }
    return true;
}

bool find_files_with_extension(const char* folder, const char* extension,
                               void (*found)(const char* name, void* context), void* context) {
    DIR* directory = opendir(folder);
    if (directory == nullptr) return false;
    while (const dirent* entry = readdir(directory)) {
        if (!ends_with_extension(entry->d_name, extension)) continue;
        // Only plain files count; d_type is not filled by every file system.
        bool plain = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            plain =
                fstatat(dirfd(directory), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (plain) found(entry->d_name, context);
    }
    closedir(directory);
    return true;
}

}  // namespace platform
