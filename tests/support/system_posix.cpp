/*
 * Gives tests a hold on what a POSIX system provides to a program: environment, child processes,
 * registry, file locks, user and umask. The registry here is a folder named by UPDATER_REGISTRY,
 * so refused writes are staged by swapping that folder for a file, and refuse_writes and
 * allow_writes work as a pair. FileLock and ScopedUmask undo their change in their destructors.
 */
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/system.h"

extern char** environ;

namespace testing_support {

void set_environment(const char* name, const char* value) {
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
}

int run_command(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers lead into argv's strings, which outlive the call; posix_spawnp takes char* but
    // does not write through them.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit code and gives -1, like one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedRegistry::ScopedRegistry(const std::filesystem::path& folder) : folder_(folder) {
    environment_.emplace("UPDATER_REGISTRY", folder.string().c_str());
}

ScopedRegistry::~ScopedRegistry() = default;

void ScopedRegistry::clear() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// The registry's folder turns into a plain file: no key file can be made.
void ScopedRegistry::refuse_writes() {
    std::filesystem::path away = folder_;
    away += ".away";
    if (std::filesystem::exists(folder_)) std::filesystem::rename(folder_, away);
    std::ofstream{folder_};
}

void ScopedRegistry::allow_writes() {
    std::filesystem::path away = folder_;
    away += ".away";
    std::filesystem::remove(folder_);
    if (std::filesystem::exists(away)) std::filesystem::rename(away, folder_);
}

bool running_as_root() { return geteuid() == 0; }

FileLock::FileLock(const std::filesystem::path& path)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    // Waits until the present holder closes its descriptor or ends.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
}

FileLock::~FileLock() {
    if (fd_ >= 0) close(fd_);
}

bool become_nobody() {
    constexpr uid_t NOBODY = 65534;
    // The user goes last: once setuid has given up root, the groups could no longer be changed.
    return setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
}

ScopedUmask::ScopedUmask(unsigned mask) : previous_(umask(static_cast<mode_t>(mask))) {}
ScopedUmask::~ScopedUmask() { umask(static_cast<mode_t>(previous_)); }

}  // namespace testing_support
