// The system's texts for GetLastError and registry codes.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform {

void error_text(long code, char* out, size_t capacity) {
    if (capacity == 0) return;
    out[0] = '\0';
    wchar_t wide[512];
    // No arguments are supplied, so placeholders such as %1 must stay in the text unexpanded.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), 0, wide, sizeof wide / sizeof wide[0], nullptr);
    if (length == 0) {
        std::snprintf(out, capacity, "system error %ld", code);
        return;
    }
    // The given length leaves out the terminator, so the conversion writes none; it is added after
    // trimming.
    const int written = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), out,
                                            static_cast<int>(capacity) - 1, nullptr, nullptr);
    // A failed conversion may leave partial text in out; the numeric form overwrites it.
    if (written <= 0) {
        std::snprintf(out, capacity, "system error %ld", code);
        return;
    }
    // The system's texts end in a line break, which a one-line report cannot take.
    int end = written;
    while (end > 0 && (out[end - 1] == '\r' || out[end - 1] == '\n' || out[end - 1] == ' ')) --end;
    // For "Done.\r\n" written is 7 and end stops at 5, cutting the text after the full stop.
    out[end] = '\0';
}

ErrorClass error_class(long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ErrorClass::not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return ErrorClass::denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrorClass::no_space;
    // A file that is still mapped into memory counts as in use, like one that is locked or opened
    // without sharing.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return ErrorClass::in_use;
    default: return ErrorClass::other;
    }
}

// Call it straight after the failing system call: any call in between may replace the thread's
// last error.
void record_system_error(const char* path) {
    record_error(path, static_cast<long>(GetLastError()));
}

// Takes a fixed code, not GetLastError, so that error_class yields no_space for it.
void record_no_space(const char* path) { record_error(path, ERROR_DISK_FULL); }

// Likewise fixed; error_class turns this code into in_use.
void record_in_use(const char* path) { record_error(path, ERROR_SHARING_VIOLATION); }

}  // namespace platform
