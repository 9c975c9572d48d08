// File services on Windows.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "platform/ascii_case.h"
#include "platform/platform.h"
#include "platform/win32/path_text.h"
#include "platform/win32/plain_file.h"

namespace platform {

using win32::open_plain_handle;
using win32::write_all;

namespace {

bool ends_with_extension(const std::string& name, const char* extension) {
    const size_t extension_length = std::char_traits<char>::length(extension);
    if (name.size() < extension_length + 1) return false;
    const size_t tail = name.size() - extension_length;
    return name[tail - 1] == '.' && same_ascii_text(name.c_str() + tail, extension);
}

}  // namespace

bool working_folder(char* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = '\0';
    // Asked for its size first: with long paths enabled it may pass MAX_PATH.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return false;
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed) return false;  // it changed in between
    buffer.resize(length);
    return win32::path_from_wide(buffer.c_str(), out, capacity);
}

bool make_folder(const char* path) {
    std::wstring wide;
    return win32::path_to_wide(path, wide) && !wide.empty() &&
           CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

// Windows has no owner permission bits: a file is writable unless its
// read-only attribute is set. A link (any reparse point) is never followed:
// the name itself is opened, so a link swapped in after a check is still
// seen as one. Attribute access meets no sharing violation, so a file held
// open by another program can be changed all the same.
bool make_writable(const char* path) {
    std::wstring wide;
    if (!win32::path_to_wide(path, wide) || wide.empty()) return false;
    const HANDLE handle =
        CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO info;
    bool ok = GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) != 0 &&
              (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (ok && (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        // Zero times mean "leave them as they are".
        info.CreationTime.QuadPart = 0;
        info.LastAccessTime.QuadPart = 0;
        info.LastWriteTime.QuadPart = 0;
        info.ChangeTime.QuadPart = 0;
        ok = SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
    }
    CloseHandle(handle);
    return ok;
}

bool remove_file(const char* path) {
    std::wstring wide;
    return win32::path_to_wide(path, wide) && !wide.empty() && DeleteFileW(wide.c_str()) != 0;
}

std::FILE* open_file(const char* path, const char* mode) {
    std::wstring wide_path;
    std::wstring wide_mode;
    if (!win32::path_to_wide(path, wide_path) || wide_path.empty() ||
        !win32::text_to_wide(mode, wide_mode))
        return nullptr;
    return _wfopen(wide_path.c_str(), wide_mode.c_str());
}

std::FILE* open_plain_file(const char* path) {
    const HANDLE handle = open_plain_handle(path);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) _close(descriptor);  // closes the handle too
    return stream;
}

int64_t append_file(std::FILE* out, const char* source_path) {
    if (out == nullptr || std::fflush(out) != 0) return -1;
    const auto target = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    if (target == INVALID_HANDLE_VALUE) return -1;
    const HANDLE source = open_plain_handle(source_path);
    if (source == INVALID_HANDLE_VALUE) return -1;
    constexpr DWORD BUFFER_SIZE = 128 * 1024;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[BUFFER_SIZE]);
    int64_t copied = 0;
    bool failed = buffer == nullptr;
    while (!failed) {
        DWORD got = 0;
        if (ReadFile(source, buffer.get(), BUFFER_SIZE, &got, nullptr) == 0) {
            record_error(source_path, static_cast<long>(GetLastError()));
            failed = true;
            break;
        }
        if (got == 0) break;
        failed = !write_all(target, buffer.get(), got);
        if (failed) record_error("", static_cast<long>(GetLastError()));
        if (!failed) copied += got;
    }
    CloseHandle(source);
    // The stream learns where its file now ends.
    std::fseek(out, 0, SEEK_END);
    return failed ? -1 : copied;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists; to
// another volume it becomes a copy (written through) and a delete.
bool move_no_replace(const char* from, const char* to) {
    std::wstring wide_from;
    std::wstring wide_to;
    if (!win32::path_to_wide(from, wide_from) || !win32::path_to_wide(to, wide_to)) return false;
    if (wide_from.empty() || wide_to.empty()) return false;
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                    MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    record_error(to, static_cast<long>(GetLastError()));
    return false;
}

bool flush_to_disk(std::FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// Nothing to wait for: every move the program makes (MoveFileExW with
// MOVEFILE_WRITE_THROUGH) returns only once the volume has it on the disk,
// and NTFS journals the folder's change with it.
bool flush_folder_entries(const char* folder_path) { return folder_path != nullptr; }

bool find_files_with_extension(const char* folder, const char* extension,
                               void (*found)(const char* name, void* context), void* context) {
    std::wstring pattern;
    if (!win32::path_to_wide(folder, pattern) || pattern.empty()) return false;
    // Every name is matched here, not by the system's pattern: that would
    // also match the short 8.3 names ("*.fnt" finds "x.fntx" through "X~1.FNT").
    // "C:" is the drive's root, as the working folder's root is given.
    if (!win32::is_separator(pattern.back())) pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty folder (a drive root) has nothing to find but is readable.
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = win32::path_from_wide(entry.cFileName);
        if (ends_with_extension(name, extension)) found(name.c_str(), context);
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
    return true;
}

}  // namespace platform
