// The folder for the program's own state files, as the XDG base directory
// rules place it: $XDG_STATE_HOME when it is an absolute path, else
// ~/.local/state; the program's files go in its "updater" folder there.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

// Makes each missing folder of an absolute path, owner-only as the rules
// ask; true when the whole path is a folder afterwards.
bool make_folders(const std::string& path) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            record_error(part.c_str(), errno);
            return false;
        }
        if (end == std::string::npos) break;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        record_error(path.c_str(), errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        record_error(path.c_str(), ENOTDIR);
        return false;
    }
    return true;
}

}  // namespace

bool state_folder(char* out, size_t capacity, bool make) {
    if (capacity == 0) return false;
    out[0] = '\0';
    std::string folder;
    const char* state_home = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // A relative path is no valid setting and is passed over.
    if (state_home != nullptr && state_home[0] == '/') folder = state_home;
    else if (home != nullptr && home[0] == '/') folder = std::string(home) + "/.local/state";
    else return false;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/updater";
    if (folder.size() >= capacity) return false;
    if (make && !make_folders(folder)) return false;
    std::snprintf(out, capacity, "%s", folder.c_str());
    return true;
}

}  // namespace platform
