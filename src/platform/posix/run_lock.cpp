// One update of an installation at a time: flock on a file in its folder.
// The kernel lets the lock go when the holder dies (also on FUSE file
// systems such as ntfs-3g, where it keeps the locks itself).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace platform {

struct RunLock {
    int fd = -1;
    std::string path;
};

namespace {
constexpr const char* LOCK_NAME = ".update-running";
constexpr int TRIES = 16;
}  // namespace

RunLock* run_lock_take(const char* folder, LockResult& result) {
    result = LockResult::not_possible;
    if (folder == nullptr || folder[0] == '\0') return nullptr;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += LOCK_NAME;
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        // Read access is enough for the lock, so a file another user left
        // still locks; a link or anything but a plain file is not used.
        const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0644);
        if (fd < 0) return nullptr;
        struct stat held{};
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            return nullptr;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            if (error == EWOULDBLOCK) result = LockResult::held_elsewhere;
            return nullptr;
        }
        // The holder before may have removed the file between the open and
        // the lock: a lock on a file no longer in the folder locks nothing.
        struct stat named{};
        if (stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            result = LockResult::taken;
            return new RunLock{fd, path};
        }
        close(fd);
    }
    return nullptr;
}

void run_lock_release(RunLock* lock) {
    if (lock == nullptr) return;
    // Removed while still locked, so the next program never locks a file
    // that is about to go.
    unlink(lock->path.c_str());
    close(lock->fd);
    delete lock;
}

}  // namespace platform
