// Free space on the volume that holds a path.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

bool volume_free_space(const char* path, uint64_t& volume_id, uint64_t& free_bytes) {
    std::wstring wide;
    if (path == nullptr || !win32::path_to_wide(path, wide) || wide.empty()) return false;
    // The root of the volume (a drive or a mounted folder) the path lies on.
    wchar_t root[MAX_PATH + 1];
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetVolumePathNameW(wide.c_str(), root, MAX_PATH + 1) == 0) {
        record_error(path, static_cast<long>(GetLastError()));
        return false;
    }
    // The volume's serial number tells volumes apart, whichever root (drive
    // letter or mounted folder) reached it.
    DWORD serial = 0;
    // What this user may fill: quotas count, as the blocks kept for root do
    // elsewhere.
    ULARGE_INTEGER available;
    if (GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) == 0 ||
        GetDiskFreeSpaceExW(root, &available, nullptr, nullptr) == 0) {
        record_error(path, static_cast<long>(GetLastError()));
        return false;
    }
    volume_id = serial;
    free_bytes = available.QuadPart;
    return true;
}

}  // namespace platform
