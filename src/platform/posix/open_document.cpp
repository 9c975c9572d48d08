#include "platform/posix/open_document.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <array>
#include <string>

extern char** environ;

namespace platform::posix {

namespace {

// Openers still running. Each later call collects the ones that have ended;
// any left at exit pass to init.
std::array<pid_t, 16> started{};

void reap_finished() {
    for (pid_t& pid : started) {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = 0;
    }
}

}  // namespace

bool open_document(const char* path) {
    reap_finished();
    if (path == nullptr || path[0] == '\0') return false;
    // The opener takes a leading "-" for an option and "name:" for a URL; a
    // relative path is made to start with "./" so it can only be a file.
    std::string argument = path[0] == '/' ? path : std::string("./") + path;
    char program[] = "xdg-open";
    char* const argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    for (pid_t& slot : started) {
        if (slot == 0) {
            slot = pid;
            return true;
        }
    }
    // No free slot: too many openers still running; this one passes to init at exit.
    return true;
}

}  // namespace platform::posix
