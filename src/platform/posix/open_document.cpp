#include "platform/posix/open_document.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <array>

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
    if (path == nullptr) return false;
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(path), nullptr};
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
