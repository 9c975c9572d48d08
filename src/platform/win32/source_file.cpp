// The update package, read at any offset through one handle.
#include <windows.h>

#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/win32/plain_file.h"

namespace platform {

struct SourceFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;  // named in failure reports
    BY_HANDLE_FILE_INFORMATION opened = {};
};

namespace {

bool same_file_state(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow &&
           a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

SourceFile* source_file_open(const char* path, bool every_change) {
    // Read once, front to back: the system may read ahead generously. With
    // every_change only reading is shared: a file another program holds
    // open for writing (a download still under way) fails to open with a
    // sharing violation, and while it is open nobody can open it to write.
    // Deleting and renaming are not shared then either: nothing needs them
    // meanwhile, and a delete access may supersede the file's contents.
    const DWORD sharing =
        every_change ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle = win32::open_plain_handle(path, FILE_FLAG_SEQUENTIAL_SCAN, sharing);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto* file = new (std::nothrow) SourceFile();
    if (file == nullptr || GetFileInformationByHandle(handle, &file->opened) == 0) {
        if (file != nullptr) record_error(path, static_cast<long>(GetLastError()));
        delete file;
        CloseHandle(handle);
        return nullptr;
    }
    file->handle = handle;
    file->path = path;
    return file;
}

bool source_file_unchanged(SourceFile* file) {
    // Opened for every change, nobody can write it while it is open;
    // compared all the same, for writers that do not keep to the sharing
    // (another system's programs on a shared folder).
    if (file == nullptr) return false;
    BY_HANDLE_FILE_INFORMATION now;
    if (GetFileInformationByHandle(file->handle, &now) == 0) {
        record_error(file->path.c_str(), static_cast<long>(GetLastError()));
        return false;
    }
    if (same_file_state(now, file->opened)) return true;
    record_failure(file->path.c_str(), "it changed after it was opened: another program wrote it");
    return false;
}

int64_t source_file_size(SourceFile* file) {
    LARGE_INTEGER size;
    if (file == nullptr || GetFileSizeEx(file->handle, &size) == 0) return -1;
    return size.QuadPart;
}

bool source_file_read(SourceFile* file, int64_t offset, void* buffer, size_t length) {
    if (file == nullptr || offset < 0) return false;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        // The offset goes with each read: the handle has no position to keep.
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
        at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
        const DWORD chunk = length < (DWORD{1} << 30) ? static_cast<DWORD>(length) : DWORD{1} << 30;
        DWORD got = 0;
        // Reading at or past the end fails with ERROR_HANDLE_EOF or gives 0 bytes.
        const BOOL read = ReadFile(file->handle, bytes, chunk, &got, &at);
        if (read == 0 || got == 0) {
            const DWORD error = read == 0 ? GetLastError() : ERROR_HANDLE_EOF;
            if (error == ERROR_HANDLE_EOF)
                record_failure(file->path.c_str(), "the file ends before the bytes asked for");
            else record_error(file->path.c_str(), static_cast<long>(error));
            return false;
        }
        bytes += got;
        offset += got;
        length -= got;
    }
    return true;
}

void source_file_close(SourceFile* file) {
    if (file == nullptr) return;
    CloseHandle(file->handle);
    delete file;
}

}  // namespace platform
