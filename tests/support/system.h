// What tests need of the system, the same on Linux and Windows: the
// environment, running a program without a shell, a registry of the test's
// own, and the exit status of a process that ended with exit(-1).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Sets (value not null) or removes (null) a variable of this process's
// environment.
void set_environment(const char* name, const char* value);

// Sets or removes a variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Runs argv[0] (found on PATH) with the arguments, no shell, and waits; its
// exit status, or -1 when it could not be started.
int run_command(const std::vector<std::string>& argv);

// A registry of the test's own for the lifetime of the object, empty at
// start, so tests never see or change the machine's keys. On Linux the file
// registry moves to folder; on Windows HKEY_LOCAL_MACHINE is redirected to a
// fresh key of this process below HKEY_CURRENT_USER (removed at the end).
class ScopedRegistry {
public:
    explicit ScopedRegistry(const std::filesystem::path& folder);
    ~ScopedRegistry();
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    // Removes every key.
    void clear();
    // Until allow_writes, no key can be opened or created, so every read and
    // write fails; the keys themselves are kept.
    void refuse_writes();
    void allow_writes();

private:
    std::optional<ScopedEnvironment> environment_;
    std::filesystem::path folder_;  // Linux: the registry's folder
    std::string key_;               // Windows: the redirected key below HKEY_CURRENT_USER
};

// How a process that called exit(-1) ends, as seen by its parent: 255
// through POSIX's 8-bit status, 0xFFFFFFFF (-1) on Windows.
#ifdef _WIN32
constexpr int EXIT_STATUS_MINUS_ONE = -1;
#else
constexpr int EXIT_STATUS_MINUS_ONE = 255;
#endif

#ifdef _WIN32
// Windows only: holds a file open as another program can, sharing nothing
// (no reading, writing, renaming or deleting by others) until release.
class HeldOpenFile {
public:
    explicit HeldOpenFile(const std::filesystem::path& path);
    ~HeldOpenFile();
    HeldOpenFile(const HeldOpenFile&) = delete;
    HeldOpenFile& operator=(const HeldOpenFile&) = delete;
    bool held() const { return handle_ != nullptr; }
    void release();

private:
    void* handle_ = nullptr;
};
bool file_is_hidden(const std::filesystem::path& path);
// True under Wine rather than Windows (some system services are stubs there).
bool running_under_wine();
// A file's attributes (FILE_ATTRIBUTE_* values; 0xFFFFFFFF when unreadable)
// and their setting.
namespace attribute {
constexpr uint32_t READ_ONLY = 0x1, HIDDEN = 0x2, SYSTEM = 0x4, ARCHIVE = 0x20, NORMAL = 0x80,
                   NOT_INDEXED = 0x2000;
}
uint32_t file_attributes(const std::filesystem::path& path);
bool set_file_attributes(const std::filesystem::path& path, uint32_t attributes);
// A file's access list in the system's text form (SDDL, "D:P(A;;FA;;;BA)"):
// only its explicit entries (those not inherited from the folder), with the
// protected mark; "" when it cannot be read. Set from that form, for a file
// whose entries are replaced (its folder's are inherited unless protected).
std::string explicit_access_list(const std::filesystem::path& path);
bool set_access_list(const std::filesystem::path& path, const std::string& sddl);
#else
// POSIX only: permissions and users.
bool running_as_root();
// Drops this process to the unprivileged user "nobody"; false when it cannot.
// Only for a child process (a death test), since there is no way back.
bool become_nobody();
// An exclusive lock on the file at path (made when missing) for the lifetime
// of the object: tests that must use one fixed folder wait for each other,
// also when they run in other test programs at the same time.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};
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
#endif

}  // namespace testing_support
