// Running a system command from a test (mounting a small or read-only
// file system), without a shell.
#pragma once

#include <string>
#include <vector>

namespace testing_support {
// Runs argv[0] found on PATH with the arguments; its exit status, or -1.
int run_command(const std::vector<std::string>& argv);
bool running_as_root();
// Drops this process to the unprivileged user "nobody"; false when it cannot.
// Only for a child process (a death test), since there is no way back.
bool become_nobody();
// Sets the file mode creation mask for the lifetime of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(unsigned mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    unsigned previous_;
};
}  // namespace testing_support
