// The programs holding a file open, named by the Restart Manager (the
// system's own answer to "who uses this file", which also sees services).
#include <windows.h>
#include <restartmanager.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

namespace {

// The program's file name ("notepad.exe"); the Restart Manager's own name
// for it when the process cannot be asked (another user's).
std::wstring program_name(const RM_PROCESS_INFO& info) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, info.Process.dwProcessId);
    if (process != nullptr) {
        wchar_t image[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        const bool known = QueryFullProcessImageNameW(process, 0, image, &length) != 0;
        CloseHandle(process);
        if (known) return win32::name_of(std::wstring(image, length));
    }
    return info.strAppName;
}

// The holders of one file; empty when the system names none.
std::vector<RM_PROCESS_INFO> holders_of(const std::wstring& path) {
    std::vector<RM_PROCESS_INFO> found;
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) return found;
    LPCWSTR files[] = {path.c_str()};
    if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
        // The list may grow between asking its size and reading it.
        for (int attempt = 0; attempt < 4; ++attempt) {
            UINT needed = 0;
            UINT count = static_cast<UINT>(found.size());
            DWORD reasons = 0;
            const DWORD result = RmGetList(session, &needed, &count, found.data(), &reasons);
            if (result == ERROR_SUCCESS) {
                found.resize(count);
                break;
            }
            found.clear();
            if (result != ERROR_MORE_DATA) break;
            found.resize(needed + 1);
        }
    }
    RmEndSession(session);
    return found;
}

}  // namespace

bool file_holders(const char* path, char* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = '\0';
    std::wstring wide;
    if (!win32::path_to_plain_wide(path, wide) || wide.empty()) return false;
    size_t length = 0;
    for (const RM_PROCESS_INFO& info : holders_of(wide)) {
        std::string name = win32::path_from_wide(program_name(info).c_str());
        if (name.empty()) name = "?";
        char entry[300];
        std::snprintf(entry, sizeof entry, "%s%s (pid %lu)", length > 0 ? ", " : "", name.c_str(),
                      static_cast<unsigned long>(info.Process.dwProcessId));
        // Only whole entries: what does not fit is left out.
        const size_t entry_length = std::char_traits<char>::length(entry);
        if (length + entry_length + 1 > capacity) break;
        std::snprintf(out + length, capacity - length, "%s", entry);
        length += entry_length;
    }
    return length > 0;
}

}  // namespace platform
