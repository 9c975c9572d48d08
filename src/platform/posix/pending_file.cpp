// Files that replace their target in one step, never half-written.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"

namespace platform {

struct PendingFile {
    std::FILE* stream = nullptr;
    std::string target;
    std::string temporary;  // empty while the file has no name
};

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + string at -O3.
std::string temporary_prefix(const std::string& target) {
    return std::string(".").append(name_of(target)).append(".updating-");
}

std::string temporary_name(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + temporary_prefix(target) + std::to_string(getpid());
}

// A process killed between naming its new file and moving it over the
// target leaves that (complete) file behind; the next writer of the same
// target removes it once its process is gone.
void remove_stale_temporaries(const std::string& target) {
    DIR* folder = opendir(folder_of(target).c_str());
    if (folder == nullptr) return;
    const std::string prefix = temporary_prefix(target);
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name + prefix.size(), &end, 10);
        if (end == entry->d_name + prefix.size() || *end != '\0' || pid <= 0) continue;
        if (pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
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
    if (access("/proc/self/fd", X_OK) == 0)
        fd = open(folder_of(file->target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (fd < 0) {
        // No unnamed files here: fall back to a hidden name beside the target.
        file->temporary = temporary_name(file->target);
        fd = open(file->temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            delete file;
            return nullptr;
        }
    }
    file->stream = fdopen(fd, "wb");
    if (file->stream == nullptr) {
        close(fd);
        if (!file->temporary.empty()) unlink(file->temporary.c_str());
        delete file;
        return nullptr;
    }
    return file;
}

void* pending_file_stream(PendingFile* file) { return file != nullptr ? file->stream : nullptr; }

bool pending_file_commit(PendingFile* file, bool durable) {
    if (file == nullptr) return false;
    bool ok = std::fflush(file->stream) == 0 && (!durable || fsync(fileno(file->stream)) == 0);
    if (ok && file->temporary.empty()) {
        // Give the unnamed file a name beside the target, then move it over
        // at once: the name exists only between these two calls.
        file->temporary = temporary_name(file->target);
        unlink(file->temporary.c_str());
        char proc_path[64];
        std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fileno(file->stream));
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, file->temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            file->temporary.clear();
            ok = false;
        }
    }
    // The rename itself is not forced to the disk: should it be lost, the
    // target still holds its old content, and file systems commit renames in
    // the order they were made.
    if (ok && rename(file->temporary.c_str(), file->target.c_str()) != 0) ok = false;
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

}  // namespace platform
