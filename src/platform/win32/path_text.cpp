#include "platform/win32/path_text.h"

#include <cstring>
#include <vector>

#include "platform/wtf8.h"

// wchar_t is UTF-16 on Windows: the units are copied one by one between the
// two string types, never reinterpreted.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace platform::win32 {

bool text_to_wide(const char* text, std::wstring& out) {
    out.clear();
    std::u16string units;
    if (text == nullptr || !wtf8_to_utf16(text, units)) return false;
    out.assign(units.begin(), units.end());
    return true;
}

bool path_to_plain_wide(const char* path, std::wstring& out) {
    if (!text_to_wide(path, out)) return false;
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return true;
}

namespace {

bool is_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The names of path from offset on, "." and empty ones dropped and ".." taking
// back the one before it (never one of the first kept, the root's own).
std::wstring resolved_names(const std::wstring& path, size_t offset, size_t kept) {
    std::vector<std::wstring> names;
    size_t start = offset;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && path[end] != L'\\') ++end;
        const std::wstring name = path.substr(start, end - start);
        if (name == L"..") {
            if (names.size() > kept) names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::wstring joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += L'\\';
        joined += names[i];
    }
    return joined;
}

}  // namespace

bool path_to_wide(const char* path, std::wstring& out) {
    if (!path_to_plain_wide(path, out)) return false;
    const std::wstring& p = out;
    // Already verbatim ("\\?\") or a device ("\\.\"): as it is.
    if (p.size() >= 4 && p[0] == L'\\' && p[1] == L'\\' && (p[2] == L'?' || p[2] == L'.') &&
        p[3] == L'\\')
        return true;
    if (p.size() >= 3 && is_letter(p[0]) && p[1] == L':' && p[2] == L'\\') {
        out = L"\\\\?\\" + p.substr(0, 2) + L"\\" + resolved_names(p, 3, 0);
        return true;
    }
    if (p.size() >= 3 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'\\') {
        // "\\server\share\...": the server and the share stay.
        const std::wstring names = resolved_names(p, 2, 2);
        out = L"\\\\?\\UNC\\" + names;
        return true;
    }
    return true;  // relative, or relative to a drive or its current root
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
