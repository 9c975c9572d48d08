// The system registry below HKEY_LOCAL_MACHINE. A 64-bit program sees the
// 64-bit view; a 32-bit game's installer wrote its key into the 32-bit view,
// so a key found only there is used there, for reading and for writing (both
// look in the same order, so Version goes back where it was read).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

namespace {

// Opens the key with the rights asked for, in the program's own view first
// and in the 32-bit view only when the key is missing from its own.
LONG open_key(const std::wstring& key, REGSAM rights, HKEY& opened) {
    const LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, rights | KEY_WOW64_64KEY, &opened);
    if (status != ERROR_FILE_NOT_FOUND) return status;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, rights | KEY_WOW64_32KEY, &opened);
}

// "HKEY_LOCAL_MACHINE\<key>" for a failure report.
std::string full_key_name(const char* key_path) {
    return std::string("HKEY_LOCAL_MACHINE\\") + (key_path != nullptr ? key_path : "");
}

// The value's text, up to its first NUL. RRF_RT_REG_SZ takes REG_SZ and
// REG_EXPAND_SZ, the latter with its environment variables expanded
// ("%SystemDrive%\Games" is read as "C:\Games"). False for any other type;
// status tells why.
bool query_text(HKEY key, const std::wstring& name, std::wstring& text, LONG& status) {
    std::vector<wchar_t> data(256);
    status = ERROR_MORE_DATA;
    // The value can grow between the size query and the read, and an
    // expanded value's size is only an estimate: try again.
    for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt) {
        auto size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status =
            RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, data.data(), &size);
        if (status == ERROR_MORE_DATA) data.resize(size / sizeof(wchar_t) + 2);
    }
    if (status != ERROR_SUCCESS) return false;
    // RegGetValueW ends a text with a NUL of its own; within the buffer in any case.
    text.assign(data.begin(), std::find(data.begin(), data.end(), L'\0'));
    return true;
}

}  // namespace

bool read_machine_value(const char* key_path, const char* value_name, char* buffer,
                        size_t capacity) {
    std::wstring key;
    std::wstring name;
    if (buffer == nullptr || capacity == 0 || !win32::text_to_wide(key_path, key) || key.empty() ||
        !win32::text_to_wide(value_name, name))
        return false;
    // Opened for setting values as well, though only to query: the program
    // writes back what it read, so a key this user may not change counts
    // as not found.
    HKEY opened = nullptr;
    LONG status = open_key(key, KEY_QUERY_VALUE | KEY_SET_VALUE, opened);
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
    const std::string held = win32::path_from_wide(text.c_str());
    if (held.size() + 1 > capacity) {
        record_error(value_path.c_str(), ERROR_MORE_DATA);
        return false;
    }
    std::memcpy(buffer, held.c_str(), held.size() + 1);
    return true;
}

bool write_machine_value(const char* key_path, const char* value_name, const char* text) {
    std::wstring key;
    std::wstring name;
    std::wstring value;
    if (!win32::text_to_wide(key_path, key) || key.empty() ||
        !win32::text_to_wide(value_name, name) || !win32::text_to_wide(text, value))
        return false;
    // Setting the value; querying is what RegFlushKey asks of the handle.
    const REGSAM rights = KEY_SET_VALUE | KEY_QUERY_VALUE;
    HKEY opened = nullptr;
    LONG status = open_key(key, rights, opened);
    if (status == ERROR_FILE_NOT_FOUND) {
        // New keys go into the program's own (64-bit) view.
        status =
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            rights | KEY_WOW64_64KEY, nullptr, &opened, nullptr);
    }
    if (status != ERROR_SUCCESS) {
        record_error(full_key_name(key_path).c_str(), status);
        return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(opened, name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    // The system writes the registry to the disk when it likes; the
    // completed page must not come before the version is there.
    if (status == ERROR_SUCCESS) status = RegFlushKey(opened);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        record_error((full_key_name(key_path) + "\\" + value_name).c_str(), status);
    return status == ERROR_SUCCESS;
}

bool machine_key_exists(const char* key_path) {
    std::wstring key;
    if (!win32::text_to_wide(key_path, key) || key.empty()) return false;
    HKEY opened = nullptr;
    const LONG status = open_key(key, KEY_QUERY_VALUE, opened);
    if (status == ERROR_SUCCESS) RegCloseKey(opened);
    return status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND;
}

void machine_key_location(const char* key_path, char* out, size_t capacity) {
    if (capacity == 0) return;
    std::wstring key;
    const std::string name = full_key_name(key_path);
    if (!win32::text_to_wide(key_path, key) || key.empty()) {
        std::snprintf(out, capacity, "%s (a name the system cannot take)", name.c_str());
        return;
    }
    // The same choice open_key makes.
    const REGSAM rights = KEY_QUERY_VALUE | KEY_SET_VALUE;
    HKEY opened = nullptr;
    const LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, rights | KEY_WOW64_64KEY, &opened);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(opened);
        std::snprintf(out, capacity, "%s (64-bit view)", name.c_str());
        return;
    }
    if (status == ERROR_FILE_NOT_FOUND &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, rights | KEY_WOW64_32KEY, &opened) ==
            ERROR_SUCCESS) {
        RegCloseKey(opened);
        std::snprintf(out, capacity, "%s (32-bit view)", name.c_str());
        return;
    }
    std::snprintf(out, capacity, "%s (not opened in either view)", name.c_str());
}

}  // namespace platform
