// Files that replace their target in one step, never half-written, and the
// update package read in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/pending_names.h"
#include "platform/posix/plain_file.h"
#include "platform/posix/replaced_files.h"
#include "platform/posix/temporary_files.h"

namespace platform {

struct PendingFile {
    std::FILE* stream = nullptr;
    std::string target;
    std::string temporary;  // empty while the file has no name
    int name_slot = -1;     // where a sudden end finds the temporary name
    ~PendingFile() { posix::pending_name_remove(name_slot); }
};

struct SourceFile {
    int fd = -1;
    std::string path;  // named in failure reports
    // The file as the system described it when it was opened, before any
    // byte was read: a write by anyone changes its change time.
    struct stat opened = {};
};

namespace {

constexpr const char* TEMPORARY_MARK = ".updating-";

std::string temporary_name(const std::string& target) {
    const size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    name += '.';
    name += posix::name_of(target);
    name += TEMPORARY_MARK;
    name += std::to_string(getpid());
    return name;
}

// The process id a temporary name ".<name>.updating-<pid>" carries, or 0.
long temporary_owner(const char* name) {
    if (name[0] != '.') return 0;
    const char* mark = std::strstr(name, TEMPORARY_MARK);
    if (mark == nullptr) return 0;
    // The last mark counts: a target's own name may hold the same text.
    while (const char* later = std::strstr(mark + 1, TEMPORARY_MARK)) mark = later;
    return posix::owner_number(mark + std::strlen(TEMPORARY_MARK));
}

// A process killed between naming its new file and moving it over the
// target leaves that (complete) file behind; the next writer in the same
// folder removes it once its process is gone. Each folder is searched once
// per process: the leftovers can only come from processes that ended before.
void remove_stale_temporaries(const std::string& target) {
    static std::vector<std::string> searched;
    const std::string folder = posix::folder_of(target);
    for (const std::string& done : searched)
        if (done == folder) return;
    if (posix::remove_stale_temporaries(folder, temporary_owner)) searched.push_back(folder);
}

// A read that found the end of the package before the bytes it needed.
void record_short_package(const SourceFile* source) {
    record_failure(source->path.c_str(), "the package ends before the image does");
}

// The fallback copy through the program: one fixed buffer, whatever the size.
bool copy_through_buffer(const PendingFile* file, int to, const SourceFile* source, int64_t offset,
                         int64_t length, bool& source_fault) {
    static unsigned char buffer[1 << 20];
    while (length > 0) {
        const size_t chunk =
            length < int64_t{sizeof buffer} ? static_cast<size_t>(length) : sizeof buffer;
        const ssize_t got = pread(source->fd, buffer, chunk, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) record_error(source->path.c_str(), errno);
            else record_short_package(source);
            source_fault = true;
            return false;
        }
        if (!posix::write_all(to, buffer, static_cast<size_t>(got))) {
            record_error(file->target.c_str(), errno);
            source_fault = false;
            return false;
        }
        offset += got;
        length -= got;
    }
    return true;
}

// Whether syncfs reaches the disk of the file system holding fd. A FUSE
// file system (NTFS through ntfs-3g, for one) gets it only if its daemon
// implements it, which cannot be asked; each file's own fdatasync is passed
// on to every daemon.
bool flush_reaches_disk(int fd) {
    constexpr unsigned long FUSE_MAGIC = 0x65735546;
    struct statfs info;
    return fstatfs(fd, &info) == 0 && static_cast<unsigned long>(info.f_type) != FUSE_MAGIC;
}

}  // namespace

PendingFile* pending_file_create(const char* target_path) {
    auto* file = new (std::nothrow) PendingFile();
    if (file == nullptr) return nullptr;
    file->target = target_path;
    remove_stale_temporaries(file->target);

    // Created like any new file (0666 less the umask), as the file it
    // replaces would have been.
    int fd = -1;
#ifdef O_TMPFILE
    // The unnamed file gets its name through /proc at commit; without /proc
    // it could never be named, so a hidden name is used from the start.
    static const bool have_proc = access("/proc/self/fd", X_OK) == 0;
    if (have_proc)
        fd = open(posix::folder_of(file->target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (fd < 0) {
        // No unnamed files here: fall back to a hidden name beside the target.
        file->temporary = temporary_name(file->target);
        file->name_slot = posix::pending_name_add(file->temporary.c_str());
        fd = open(file->temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            record_error(target_path, errno);
            delete file;
            return nullptr;
        }
    }
    file->stream = fdopen(fd, "wb");
    if (file->stream == nullptr) {
        record_error(target_path, errno);
        close(fd);
        if (!file->temporary.empty()) unlink(file->temporary.c_str());
        delete file;
        return nullptr;
    }
    return file;
}

std::FILE* pending_file_stream(PendingFile* file) {
    return file != nullptr ? file->stream : nullptr;
}

bool pending_file_append(PendingFile* file, SourceFile* source, int64_t offset, int64_t length,
                         bool& source_fault) {
    source_fault = false;
    if (file == nullptr) return false;
    if (std::fflush(file->stream) != 0) {
        record_error(file->target.c_str(), errno);
        return false;
    }
    if (source == nullptr || offset < 0 || length < 0) {
        source_fault = true;
        return false;
    }
    const int to = fileno(file->stream);
    // Inside the kernel where it can: no copy through the program, and on
    // file systems that share blocks, none at all.
    while (length > 0) {
        loff_t from_offset = offset;
        const size_t chunk =
            length < (int64_t{1} << 30) ? static_cast<size_t>(length) : size_t{1} << 30;
        const ssize_t moved = copy_file_range(source->fd, &from_offset, to, nullptr, chunk, 0);
        if (moved > 0) {
            offset += moved;
            length -= moved;
            continue;
        }
        if (moved < 0 && errno == EINTR) continue;
        if (moved == 0) {
            record_short_package(source);
            source_fault = true;
            return false;
        }
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO) {
            record_error(file->target.c_str(), errno);
            return false;
        }
        // Not offered between these two (other file systems, old kernels).
        return copy_through_buffer(file, to, source, offset, length, source_fault);
    }
    return true;
}

void pending_file_start_write_back(PendingFile* file) {
    if (file == nullptr || std::fflush(file->stream) != 0) return;
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(fileno(file->stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

namespace {

// Why a flush failed: the file and the system's error, recorded by the
// thread that asked (the flush may run on the worker).
struct FlushFailure {
    const PendingFile* file = nullptr;
    int error = 0;
};

bool flush_files(PendingFile* const* files, int count, FlushFailure& failure) {
    failure = FlushFailure();
    if (count <= 0) return true;
    bool same_volume = true;
    struct stat first;
    for (int i = 0; i < count; ++i) {
        if (files[i] == nullptr) return false;
        struct stat info;
        if (std::fflush(files[i]->stream) != 0 || fstat(fileno(files[i]->stream), &info) != 0) {
            failure = {files[i], errno};
            return false;
        }
        if (i == 0) first = info;
        else if (info.st_dev != first.st_dev) same_volume = false;
    }
    // One flush of the file system costs one journal commit, where a flush
    // per file costs one each.
    if (count > 1 && same_volume && flush_reaches_disk(fileno(files[0]->stream))) {
        if (syncfs(fileno(files[0]->stream)) == 0) return true;
        failure = {files[0], errno};
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (fdatasync(fileno(files[i]->stream)) != 0) {
            failure = {files[i], errno};
            return false;
        }
    }
    return true;
}

void record_flush_failure(const FlushFailure& failure) {
    if (failure.file != nullptr) record_error(failure.file->target.c_str(), failure.error);
}

// The flush handed to the worker: its files and, once it has run, why it
// failed.
std::vector<PendingFile*> flushing;
FlushFailure flushing_failure;

}  // namespace

bool pending_files_flush(PendingFile* const* files, int count) {
    FlushFailure failure;
    if (flush_files(files, count, failure)) return true;
    record_flush_failure(failure);
    return false;
}

void pending_files_flush_start(PendingFile* const* files, int count) {
    flushing.assign(files, files + (count > 0 ? count : 0));
    posix::flush_on_worker([] {
        return flush_files(flushing.data(), static_cast<int>(flushing.size()), flushing_failure);
    });
}

bool pending_files_flush_ready() { return posix::flush_on_worker_done(); }

bool pending_files_flush_wait(bool record_failure) {
    const bool flushed = posix::flush_on_worker_wait();
    if (!flushed && record_failure) record_flush_failure(flushing_failure);
    flushing.clear();
    return flushed;
}

bool pending_file_commit(PendingFile* file, bool durable) {
    if (file == nullptr) return false;
    bool ok = std::fflush(file->stream) == 0 && (!durable || fdatasync(fileno(file->stream)) == 0);
    if (!ok) record_error(file->target.c_str(), errno);
    if (ok && file->temporary.empty()) {
        // Give the unnamed file a name beside the target, then move it over
        // at once: the name exists only between these two calls.
        file->temporary = temporary_name(file->target);
        file->name_slot = posix::pending_name_add(file->temporary.c_str());
        unlink(file->temporary.c_str());
        char proc_path[64];
        std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fileno(file->stream));
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, file->temporary.c_str(), AT_SYMLINK_FOLLOW) !=
            0) {
            record_error(file->target.c_str(), errno);
            file->temporary.clear();
            ok = false;
        }
    }
    // The rename itself is not forced to the disk here: the caller flushes
    // the folder once, after every rename of a group (flush_folder_entries).
    // The old file is held across it and freed on the worker thread.
    const int replaced = ok ? posix::replaced_file_hold(file->target.c_str()) : -1;
    if (ok && rename(file->temporary.c_str(), file->target.c_str()) != 0) {
        record_error(file->target.c_str(), errno);
        ok = false;
    }
    if (ok) posix::replaced_file_release(replaced);
    else if (replaced >= 0) close(replaced);
    if (!ok && !file->temporary.empty()) unlink(file->temporary.c_str());
    // Everything was flushed above; closing has nothing left to report.
    std::fclose(file->stream);
    delete file;
    return ok;
}

void pending_file_discard(PendingFile* file) {
    if (file == nullptr) return;
    if (file->stream != nullptr) std::fclose(file->stream);
    if (!file->temporary.empty()) unlink(file->temporary.c_str());
    delete file;
}

namespace {

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_file_state(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           same_time(a.st_ctim, b.st_ctim) && same_time(a.st_mtim, b.st_mtim);
}

int64_t nanoseconds(const timespec& at) {
    return static_cast<int64_t>(at.tv_sec) * 1000000000 + at.tv_nsec;
}

// Many file systems stamp a change with a clock that moves once a tick
// (a few milliseconds), some (FAT, old ext) once a second or two: a write
// within the same tick as the last change would leave the change time as
// it was. So the file's state is taken only once its last change is at
// least this far from now; every later write then gets a later time.
// Whole seconds in both times suggest a file system that keeps no more.
int64_t stamp_margin_ns(const struct stat& info) {
    const bool whole_seconds = info.st_ctim.tv_nsec == 0 && info.st_mtim.tv_nsec == 0;
    return whole_seconds ? int64_t{2100} * 1000000 : int64_t{50} * 1000000;
}

// A file still being written after this long is refused.
constexpr int64_t SETTLE_LIMIT_NS = int64_t{3} * 1000000000;

// Takes the state of the open file, with settled once its last change is
// far enough in the past (see stamp_margin_ns); false, recorded, when it
// cannot be told or the file goes on changing.
bool take_state(int fd, const char* path, bool settled, struct stat& state) {
    timespec start;
    clock_gettime(CLOCK_REALTIME, &start);
    for (;;) {
        if (fstat(fd, &state) != 0) {
            record_error(path, errno);
            return false;
        }
        if (!settled) return true;
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const int64_t margin = stamp_margin_ns(state);
        const int64_t changed = std::max(nanoseconds(state.st_ctim), nanoseconds(state.st_mtim));
        const int64_t since = nanoseconds(now) - changed;
        // A time ahead of the clock (set by hand, a clock put back) can
        // only be matched by chance.
        if (since >= margin || since < -margin) return true;
        if (nanoseconds(now) - nanoseconds(start) > SETTLE_LIMIT_NS) {
            record_error(path, EBUSY);
            add_failure_detail(
                "it went on changing while the updater waited: another program "
                "is writing it");
            return false;
        }
        const int64_t wait = margin - since;
        timespec pause{static_cast<time_t>(wait / 1000000000),
                       static_cast<long>(wait % 1000000000)};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
}

}  // namespace

SourceFile* source_file_open(const char* path, bool every_change) {
    const int fd = posix::open_plain_descriptor(path);
    if (fd < 0) return nullptr;
    auto* file = new (std::nothrow) SourceFile();
    if (file == nullptr || !take_state(fd, path, every_change, file->opened)) {
        delete file;
        close(fd);
        return nullptr;
    }
    file->fd = fd;
    file->path = path;
    // Read once, front to back: the system may read ahead generously.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

bool source_file_unchanged(SourceFile* file) {
    if (file == nullptr) return false;
    struct stat now;
    if (fstat(file->fd, &now) != 0) {
        record_error(file->path.c_str(), errno);
        return false;
    }
    if (same_file_state(now, file->opened)) return true;
    record_failure(file->path.c_str(), "it changed after it was opened: another program wrote it");
    return false;
}

int64_t source_file_size(SourceFile* file) {
    if (file == nullptr) return -1;
    struct stat info;
    return fstat(file->fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool source_file_read(SourceFile* file, int64_t offset, void* buffer, size_t length) {
    if (file == nullptr || offset < 0) return false;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t got = pread(file->fd, bytes, length, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) record_error(file->path.c_str(), errno);
            else record_failure(file->path.c_str(), "the file ends before the bytes asked for");
            return false;
        }
        bytes += got;
        offset += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

void source_file_close(SourceFile* file) {
    if (file == nullptr) return;
    close(file->fd);
    delete file;
}

}  // namespace platform
