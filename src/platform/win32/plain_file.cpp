/*
 * Opens and checks files for reading and writes whole buffers to open handles; the opener records
 * why it failed, while the writer only returns false and leaves the report to its caller.
 */
#include "platform/win32/plain_file.h"

#include <string>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform::win32 {

HANDLE open_plain_handle(const char* path, DWORD flags, DWORD sharing) {
    std::wstring wide;
    if (path == nullptr || !path_to_wide(path, wide) || wide.empty()) {
        record_error(path, ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        record_error(path, static_cast<long>(GetLastError()));
        return handle;
    }
    // A folder cannot be read as a file either.
    BY_HANDLE_FILE_INFORMATION info;
    // Asked of the open handle rather than the path, so the answer holds for the very object the
    // caller will read.
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        record_failure(path, "not a plain file");
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool write_all(HANDLE handle, const void* data, DWORD length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        DWORD put = 0;
        // A success that put nothing counts as failure, or the loop could spin forever. With
        // length 10 and put 4, the next round writes 6 bytes from bytes + 4.
        if (WriteFile(handle, bytes, length, &put, nullptr) == 0 || put == 0) return false;
        bytes += put;
        length -= put;
    }
    return true;
}

}  // namespace platform::win32
