#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/system.h"

namespace testing_support {

void set_environment(const char* name, const char* value) {
    // The runtime's copy (getenv) and the system's (child processes) both
    // change; Windows has no empty variables, so "" removes it as null does.
    _putenv_s(name, value != nullptr ? value : "");
}

namespace {

// One argument as the runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, the quote escaped.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

}  // namespace

int run_command(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::wstring command_line;
    for (const std::string& argument : argv) {
        if (!command_line.empty()) command_line += L' ';
        command_line += quoted(wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code))
        code = static_cast<DWORD>(-1);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

ScopedRegistry::ScopedRegistry(const std::filesystem::path&) {
    static int counter = 0;
    key_ = "Software\\UpdaterTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++);
    HKEY key = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());  // left by an earlier process of this id
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
        std::abort();  // the test would reach the machine's keys
    RegCloseKey(key);
}

ScopedRegistry::~ScopedRegistry() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (key_ + "-refusing").c_str());
}

void ScopedRegistry::clear() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        std::abort();
    RegDeleteTreeA(key, nullptr);  // the subkeys and values, not the key
    RegCloseKey(key);
}

// HKEY_LOCAL_MACHINE becomes an empty volatile key: nothing is found there,
// and the permanent keys the program creates cannot live below it.
void ScopedRegistry::refuse_writes() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (key_ + "-refusing").c_str(), 0, nullptr,
                        REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
        std::abort();
    RegCloseKey(key);
}

void ScopedRegistry::allow_writes() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
        std::abort();
    RegCloseKey(key);
}

HeldOpenFile::HeldOpenFile(const std::filesystem::path& path) {
    const HANDLE handle = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) handle_ = handle;
}

HeldOpenFile::~HeldOpenFile() { release(); }

void HeldOpenFile::release() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
}

}  // namespace testing_support
