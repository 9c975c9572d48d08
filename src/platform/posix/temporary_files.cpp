/*
 * Splits paths at their last slash and sweeps a folder for temporary files whose writer is gone.
 * The sweep knows no naming scheme: a callback turns each entry's name into a process id, and can
 * use owner_number for the digits at its end.
 */
#include "platform/posix/temporary_files.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::posix {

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

long owner_number(const char* digits) {
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || pid <= 0) return 0;
    return pid;
}

bool remove_stale_temporaries(const std::string& folder,
                              const std::function<long(const char* name)>& owner_of) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    while (const dirent* entry = readdir(listing)) {
        const long pid = owner_of(entry->d_name);
        if (pid == 0) continue;
        // Signal 0 sends nothing and only asks whether the process exists. One of another user
        // fails with EPERM, so only ESRCH lets the file go.
        if (pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
    return true;
}

}  // namespace platform::posix
