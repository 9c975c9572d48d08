// The game's registry key as a player's machine may hold it, for the script
// tests under Wine (reg.exe takes seconds a call; this takes a fraction):
//   game_key_tool set <32|64> <REG_SZ|REG_EXPAND_SZ> <Location> <Version>
//     removes the key from both views, then writes the two values into one;
//     prints the ANSI code page the process runs with ("acp 1251").
//   game_key_tool version <32|64>
//     prints the Version value of that view (nothing when there is none).
// Exit code 0 on success, 1 on failure, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr const wchar_t* KEY = L"Software\\Quillmoor Ltd\\Stadiora 01-02";
constexpr const wchar_t* COMPANY = L"Software\\Quillmoor Ltd";

REGSAM view_of(const wchar_t* view) {
    if (std::wcscmp(view, L"32") == 0) return KEY_WOW64_32KEY;
    if (std::wcscmp(view, L"64") == 0) return KEY_WOW64_64KEY;
    return 0;
}

bool set_text(HKEY key, const wchar_t* name, DWORD type, const wchar_t* text) {
    const auto bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text), bytes) ==
           ERROR_SUCCESS;
}

// Removes "Quillmoor Ltd" below Software in one view.
void remove_company(REGSAM view) {
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | view, &software) !=
        ERROR_SUCCESS)
        return;
    RegDeleteTreeW(software, L"Quillmoor Ltd");
    RegCloseKey(software);
}

int set(REGSAM view, const wchar_t* type_name, const wchar_t* location, const wchar_t* version) {
    DWORD type = 0;
    if (std::wcscmp(type_name, L"REG_SZ") == 0) type = REG_SZ;
    else if (std::wcscmp(type_name, L"REG_EXPAND_SZ") == 0) type = REG_EXPAND_SZ;
    else return 2;
    remove_company(KEY_WOW64_32KEY);
    remove_company(KEY_WOW64_64KEY);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | view, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 1;
    const bool stored =
        set_text(key, L"Location", type, location) && set_text(key, L"Version", REG_SZ, version);
    RegCloseKey(key);
    std::printf("acp %u\n", GetACP());
    return stored ? 0 : 1;
}

int version(REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KEY, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return 0;
    wchar_t text[256] = {};
    DWORD size = sizeof text;
    const LONG status = RegGetValueW(key, nullptr, L"Version", RRF_RT_REG_SZ, nullptr, text, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return 0;
    // Version texts are ASCII; anything else shows as '?'.
    for (const wchar_t* c = text; *c != 0; ++c)
        std::putchar(*c < 0x80 ? static_cast<int>(*c) : '?');
    std::putchar('\n');
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 6 && std::wcscmp(argv[1], L"set") == 0 && view_of(argv[2]) != 0)
        return set(view_of(argv[2]), argv[3], argv[4], argv[5]);
    if (argc == 3 && std::wcscmp(argv[1], L"version") == 0 && view_of(argv[2]) != 0)
        return version(view_of(argv[2]));
    std::fprintf(stderr,
                 "usage: game_key_tool set <32|64> <REG_SZ|REG_EXPAND_SZ> <Location> <Version>\n"
                 "       game_key_tool version <32|64>\n");
    return 2;
}
