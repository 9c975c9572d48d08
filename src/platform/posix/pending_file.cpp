// Files that replace their target in one step, never half-written.
#include <fcntl.h>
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

std::string temporary_name(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".updating-" + std::to_string(getpid());
}

}  // namespace

PendingFile* pending_file_create(const char* target_path) {
    auto* file = new (std::nothrow) PendingFile();
    if (file == nullptr) return nullptr;
    file->target = target_path;

    int fd = -1;
#ifdef O_TMPFILE
    // The unnamed file gets its name through /proc at commit; without /proc
    // it could never be named, so a hidden name is used from the start.
    if (access("/proc/self/fd", X_OK) == 0)
        fd = open(folder_of(file->target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
#endif
    if (fd < 0) {
        // No unnamed files here: fall back to a hidden name beside the target.
        file->temporary = temporary_name(file->target);
        fd = open(file->temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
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
        // Give the unnamed file a name beside the target, then move it over.
        file->temporary = temporary_name(file->target);
        unlink(file->temporary.c_str());
        char proc_path[64];
        std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fileno(file->stream));
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, file->temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            file->temporary.clear();
            ok = false;
        }
    }
    if (std::fclose(file->stream) != 0) ok = false;
    file->stream = nullptr;
    if (ok && rename(file->temporary.c_str(), file->target.c_str()) != 0) ok = false;
    // The rename itself is not forced to the disk: should it be lost, the
    // target still holds its old content, and file systems commit renames in
    // the order they were made.
    if (!ok && !file->temporary.empty()) unlink(file->temporary.c_str());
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
