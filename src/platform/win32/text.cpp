/*
 * Converts text between the system's ANSI code page and UTF-16, and takes the last component from
 * a wide path. The conversions into strings first ask for the size, then convert and drop the
 * terminator; the one into a fixed buffer converts directly. Conversions refuse what they cannot
 * represent exactly, and leave the output empty on failure.
 */
#include "platform/win32/text.h"

#include <windows.h>

namespace platform::win32 {

bool widen(const char* text, std::wstring& out) {
    out.clear();
    if (text == nullptr) return false;
    // Empty text is a success with empty output, unlike null.
    if (text[0] == '\0') return true;
    const int needed = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (needed <= 0) return false;
    // The length -1 makes the count include the terminator: "ab" needs 3, and the string is cut
    // back to 2.
    out.resize(static_cast<size_t>(needed));
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, out.data(), needed) != needed) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(needed) - 1);  // the terminator
    return true;
}

namespace {

// Characters without a byte in the code page are refused rather than
// replaced: a look-alike name would be another file. UTF-8 takes no
// default-character argument and cannot lose characters.
int to_code_page(const wchar_t* text, char* out, int capacity) {
    // Stays FALSE under UTF-8, where no pointer to it is passed.
    BOOL lost = FALSE;
    const bool utf8 = GetACP() == CP_UTF8;
    // A capacity of 0 writes nothing and returns the bytes needed, terminator included.
    const int written = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text, -1, out,
                                            capacity, nullptr, utf8 ? nullptr : &lost);
    return lost ? 0 : written;
}

}  // namespace

bool narrow(const wchar_t* text, char* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = '\0';
    if (text == nullptr) return false;
    // The system call takes an int, so a larger capacity is capped rather than wrapped negative.
    const int limit = capacity > 0x7fffffff ? 0x7fffffff : static_cast<int>(capacity);
    if (to_code_page(text, out, limit) <= 0) {
        // A failed conversion may have left part of the text in the buffer.
        out[0] = '\0';
        return false;
    }
    return true;
}

bool narrow(const wchar_t* text, std::string& out) {
    out.clear();
    if (text == nullptr) return false;
    const int needed = to_code_page(text, nullptr, 0);
    if (needed <= 0) return false;
    out.resize(static_cast<size_t>(needed));
    if (to_code_page(text, out.data(), needed) != needed) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(needed) - 1);
    return true;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

namespace {

// Length of the drive prefix ("C:") or 0.
size_t drive_length(const std::wstring& path) {
    return path.size() >= 2 && path[1] == L':' &&
                   ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))
               ? 2
               : 0;
}

size_t last_separator(const std::wstring& path) {
    // Counts one above the index, so the unsigned value stops at 0 without wrapping.
    for (size_t i = path.size(); i > 0; --i) {
        if (is_separator(path[i - 1])) return i - 1;
    }
    return std::wstring::npos;
}

}  // namespace

// A path ending in a separator gives an empty name.
std::wstring name_of(const std::wstring& path) {
    const size_t drive = drive_length(path);
    const size_t slash = last_separator(path);
    if (slash == std::wstring::npos || slash < drive) return path.substr(drive);
    return path.substr(slash + 1);
}

}  // namespace platform::win32
