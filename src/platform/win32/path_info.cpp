// What a path names, read through its wide form.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

bool path_info(const char* path, PathInfo& info) {
    info = PathInfo();
    std::wstring wide;
    if (path == nullptr || !win32::path_to_wide(path, wide) || wide.empty()) return false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        record_error(path, static_cast<long>(error));
        return false;
    }
    // The attributes are those of the name itself: a link is not followed.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        info.kind = PathKind::link;
    } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        info.kind = PathKind::folder;
    } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        info.kind = PathKind::other;
    } else {
        info.kind = PathKind::plain_file;
        info.size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    }
    return true;
}

}  // namespace platform
