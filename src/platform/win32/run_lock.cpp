// One update of an installation at a time: a file in its folder opened with
// no sharing, deleted by the system when its handle closes (also when the
// program is killed), so a second open fails with a sharing violation.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

struct RunLock {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

RunLock* run_lock_take(const char* folder, LockResult& result) {
    result = LockResult::not_possible;
    std::wstring path;
    if (folder == nullptr || !win32::path_to_wide(folder, path) || path.empty()) return nullptr;
    if (!win32::is_separator(path.back())) path += L'\\';
    path += L".update-running";
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            result = LockResult::held_elsewhere;
        return nullptr;
    }
    result = LockResult::taken;
    return new RunLock{handle};
}

void run_lock_release(RunLock* lock) {
    if (lock == nullptr) return;
    CloseHandle(lock->handle);
    delete lock;
}

}  // namespace platform
