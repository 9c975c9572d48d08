// Free space on the volume that holds a path.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

namespace {

// An identity for a volume root without a serial number: its place in the
// roots met so far, above every 32-bit serial. Roots compare without regard
// to case, as the system names them.
uint64_t root_identity(const wchar_t* root) {
    static std::vector<std::wstring> roots;
    for (size_t i = 0; i < roots.size(); ++i)
        if (CompareStringOrdinal(roots[i].c_str(), -1, root, -1, TRUE) == CSTR_EQUAL)
            return (uint64_t{1} << 32) + i;
    roots.emplace_back(root);
    return (uint64_t{1} << 32) + (roots.size() - 1);
}

}  // namespace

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
    // What this user may fill: quotas count, as the blocks kept for root do
    // elsewhere.
    ULARGE_INTEGER available;
    if (GetDiskFreeSpaceExW(root, &available, nullptr, nullptr) == 0) {
        record_error(path, static_cast<long>(GetLastError()));
        return false;
    }
    // The volume's serial number tells volumes apart, whichever root (drive
    // letter or mounted folder) reached it. A drive whose serial cannot be
    // read (Wine's for a drive added while it runs) is known by its root.
    DWORD serial = 0;
    volume_id = GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) != 0
                    ? serial
                    : root_identity(root);
    free_bytes = available.QuadPart;
    return true;
}

}  // namespace platform
