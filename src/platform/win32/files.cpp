// File services on Windows.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/win32/text.h"

namespace platform {

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_extension(const std::string& name, const char* extension) {
    const size_t extension_length = std::char_traits<char>::length(extension);
    if (name.size() < extension_length + 1) return false;
    const size_t tail = name.size() - extension_length;
    if (name[tail - 1] != '.') return false;
    for (size_t i = 0; i < extension_length; ++i) {
        if (lower_ascii(name[tail + i]) != lower_ascii(extension[i])) return false;
    }
    return true;
}

}  // namespace

bool working_folder(char* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = '\0';
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return false;
    return win32::narrow(buffer, out, capacity);
}

bool make_folder(const char* path) {
    std::wstring wide;
    return win32::widen(path, wide) && !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

// Windows has no owner permission bits: a file is writable unless its
// read-only attribute is set.
bool make_writable(const char* path) {
    std::wstring wide;
    if (!win32::widen(path, wide) || wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
    DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (cleared == 0) cleared = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesW(wide.c_str(), cleared) != 0;
}

bool remove_file(const char* path) {
    std::wstring wide;
    return win32::widen(path, wide) && !wide.empty() && DeleteFileW(wide.c_str()) != 0;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists; to
// another volume it becomes a copy (written through) and a delete.
bool move_no_replace(const char* from, const char* to) {
    std::wstring wide_from;
    std::wstring wide_to;
    if (!win32::widen(from, wide_from) || !win32::widen(to, wide_to)) return false;
    if (wide_from.empty() || wide_to.empty()) return false;
    return MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                       MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
}

bool flush_to_disk(void* stdio_file) {
    auto* file = static_cast<std::FILE*>(stdio_file);
    if (file == nullptr || std::fflush(file) != 0) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool find_files_with_extension(const char* folder, const char* extension,
                               void (*found)(const char* name, void* context), void* context) {
    std::wstring pattern;
    if (!win32::widen(folder, pattern) || pattern.empty()) return false;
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
    std::string name;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // A name the code page cannot spell could not be opened by the caller.
        if (!win32::narrow(entry.cFileName, name)) continue;
        if (ends_with_extension(name, extension)) found(name.c_str(), context);
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
    return true;
}

}  // namespace platform
