// The system registry below HKEY_LOCAL_MACHINE. A 64-bit program sees the
// 64-bit view; a 32-bit game's installer wrote its key into the 32-bit view
// (HKLM\Software\Wow6432Node\...), so a key found only there is used there,
// for reading and for writing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/platform.h"
#include "platform/win32/text.h"

namespace platform {

namespace {

// The same key in the 32-bit view: "Software\X" becomes
// "Software\Wow6432Node\X"; empty for a path outside "Software".
std::wstring wow64_path(const std::wstring& key) {
    static constexpr char prefix[] = "software\\";
    constexpr size_t prefix_length = sizeof prefix - 1;
    if (key.size() <= prefix_length) return {};
    char head[prefix_length];
    for (size_t i = 0; i < prefix_length; ++i) {
        // Past ASCII no character can match.
        if (key[i] > 0x7f) return {};
        head[i] = static_cast<char>(key[i]);
    }
    if (!same_ascii_prefix(head, prefix, prefix_length)) return {};
    return key.substr(0, prefix_length) + L"Wow6432Node\\" + key.substr(prefix_length);
}

// Opens the key for full access, as the program may write what it read.
// The 64-bit view first; the 32-bit one only when the key is missing there.
LONG open_key(const std::wstring& key, HKEY& opened) {
    const REGSAM access = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, access, &opened);
    if (status != ERROR_FILE_NOT_FOUND) return status;
    const std::wstring legacy = wow64_path(key);
    if (legacy.empty()) return status;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, legacy.c_str(), 0, access, &opened);
}

// "HKEY_LOCAL_MACHINE\<key>" for a failure report.
std::string full_key_name(const char* key_path) {
    return std::string("HKEY_LOCAL_MACHINE\\") + (key_path != nullptr ? key_path : "");
}

// The value's text, up to its first NUL (a value stored without one ends
// with its data). False unless it is a string value; status tells why.
bool query_text(HKEY key, const std::wstring& name, std::wstring& text, LONG& status) {
    std::vector<BYTE> data(256);
    DWORD type = 0;
    status = ERROR_MORE_DATA;
    // The value can grow between the size query and the read: try again.
    for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt) {
        DWORD size = static_cast<DWORD>(data.size());
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) data.resize(size);
        else if (status == ERROR_MORE_DATA) data.resize(size + sizeof(wchar_t));
    }
    if (status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) status = ERROR_INVALID_DATA;
    if (status != ERROR_SUCCESS) return false;
    const size_t characters = data.size() / sizeof(wchar_t);
    text.assign(characters, L'\0');
    if (characters > 0) std::memcpy(text.data(), data.data(), characters * sizeof(wchar_t));
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    return true;
}

}  // namespace

bool registry_read(const char* key_path, const char* value_name, char* buffer, size_t capacity) {
    std::wstring key;
    std::wstring name;
    if (buffer == nullptr || capacity == 0 || !win32::widen(key_path, key) || key.empty() ||
        !win32::widen(value_name, name))
        return false;
    HKEY opened = nullptr;
    LONG status = open_key(key, opened);
    if (status != ERROR_SUCCESS) {
        record_error(full_key_name(key_path).c_str(), status);
        return false;
    }
    std::wstring text;
    const bool found = query_text(opened, name, text, status);
    RegCloseKey(opened);
    const std::string value_path = full_key_name(key_path) + "\\" + value_name;
    if (!found) {
        record_error(value_path.c_str(), status);
        return false;
    }
    // The caller's buffer changes only when the whole text and its
    // terminator fit: a value too long is as good as missing.
    std::string narrow;
    if (!win32::narrow(text.c_str(), narrow)) {
        record_error(value_path.c_str(), ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    if (narrow.size() + 1 > capacity) {
        record_error(value_path.c_str(), ERROR_MORE_DATA);
        return false;
    }
    std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    return true;
}

bool registry_write(const char* key_path, const char* value_name, const char* text) {
    std::wstring key;
    std::wstring name;
    std::wstring value;
    if (!win32::widen(key_path, key) || key.empty() || !win32::widen(value_name, name) ||
        !win32::widen(text, value))
        return false;
    HKEY opened = nullptr;
    LONG status = open_key(key, opened);
    if (status == ERROR_FILE_NOT_FOUND) {
        // New keys go into the program's own (64-bit) view.
        status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                 nullptr, &opened, nullptr);
    }
    if (status != ERROR_SUCCESS) {
        record_error(full_key_name(key_path).c_str(), status);
        return false;
    }
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(opened, name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        record_error((full_key_name(key_path) + "\\" + value_name).c_str(), status);
    return status == ERROR_SUCCESS;
}

void registry_key_location(const char* key_path, char* out, size_t capacity) {
    if (capacity == 0) return;
    std::wstring key;
    if (!win32::widen(key_path, key) || key.empty()) {
        std::snprintf(out, capacity, "%s (a name the system cannot take)", full_key_name(key_path).c_str());
        return;
    }
    // The same choice open_key makes.
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &opened);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(opened);
        std::snprintf(out, capacity, "%s (64-bit view)", full_key_name(key_path).c_str());
        return;
    }
    const std::wstring legacy = wow64_path(key);
    std::string legacy_name;
    if (status == ERROR_FILE_NOT_FOUND && !legacy.empty() && win32::narrow(legacy.c_str(), legacy_name) &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, legacy.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      &opened) == ERROR_SUCCESS) {
        RegCloseKey(opened);
        std::snprintf(out, capacity, "%s (32-bit view)", full_key_name(legacy_name.c_str()).c_str());
        return;
    }
    std::snprintf(out, capacity, "%s (64-bit view, not opened)", full_key_name(key_path).c_str());
}

}  // namespace platform
