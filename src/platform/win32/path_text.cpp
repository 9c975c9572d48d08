#include "platform/win32/path_text.h"

#include <cstring>

#include "platform/wtf8.h"

// wchar_t is UTF-16 on Windows: the units are copied one by one between the
// two string types, never reinterpreted.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace platform::win32 {

bool path_to_wide(const char* path, std::wstring& out) {
    out.clear();
    std::u16string units;
    if (!wtf8_to_utf16(path, units)) return false;
    out.assign(units.begin(), units.end());
    return true;
}

std::string path_from_wide(const wchar_t* path) {
    if (path == nullptr) return {};
    const std::u16string units(path, path + std::char_traits<wchar_t>::length(path));
    return utf16_to_wtf8(units.data(), units.size());
}

bool path_from_wide(const wchar_t* path, char* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = '\0';
    if (path == nullptr) return false;
    const std::string text = path_from_wide(path);
    if (text.size() + 1 > capacity) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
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
    for (size_t i = path.size(); i > 0; --i) {
        if (is_separator(path[i - 1])) return i - 1;
    }
    return std::wstring::npos;
}

}  // namespace

std::wstring name_of(const std::wstring& path) {
    const size_t drive = drive_length(path);
    const size_t slash = last_separator(path);
    if (slash == std::wstring::npos || slash < drive) return path.substr(drive);
    return path.substr(slash + 1);
}

}  // namespace platform::win32
