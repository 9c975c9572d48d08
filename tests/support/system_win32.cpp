/*
 * Stages Windows conditions for tests: environment, child processes, registry, held files,
 * attributes and access lists. ScopedRegistry points this process's HKEY_LOCAL_MACHINE at a key of
 * its own below HKEY_CURRENT_USER; its methods then empty that key, or switch the override to a
 * second key and back, reaching both by their HKEY_CURRENT_USER paths. The override belongs to the
 * process, so a child started by run_command does not see it, and two ScopedRegistry objects alive
 * together would replace each other's.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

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
    // Backslashes alone need no quotes, as the parser takes them literally unless a quote follows.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    // Backslashes are counted, not written at once, because their number depends on what follows
    // them: before a plain character one stays one, before a quote one becomes three (two for
    // itself, one to escape the quote).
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
    // With no application name the program is found from the first argument, along the search
    // path. CreateProcessW may write into the command line, so it gets the string's own buffer.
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
    // The process id keeps test programs running side by side apart, the counter keeps apart the
    // objects made within one process.
    key_ = "Software\\UpdaterTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++);
    HKEY key = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());  // left by an earlier process of this id
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
        std::abort();  // the test would reach the machine's keys
    // The override holds the key by itself from here on, so this handle is no longer needed.
    RegCloseKey(key);
}

ScopedRegistry::~ScopedRegistry() {
    // The override ends first, so that HKEY_LOCAL_MACHINE no longer leads to a key that is about
    // to be deleted.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (key_ + "-refusing").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\UpdaterTests");  // once no process uses it
}

void ScopedRegistry::clear() {
    HKEY key = nullptr;
    // Opened by its own path, so the right key is emptied even while refuse_writes has
    // HKEY_LOCAL_MACHINE pointing elsewhere. The key itself has to stay, as the override refers to
    // it.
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
    // The first key was left alone while writes were refused, so its earlier values show again.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
        std::abort();
    RegCloseKey(key);
}

HeldOpenFile::HeldOpenFile(const std::filesystem::path& path) {
    // A share mode of 0 makes other attempts to open the file fail with a sharing violation until
    // release().
    const HANDLE handle = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) handle_ = handle;
}

HeldOpenFile::~HeldOpenFile() { release(); }

void HeldOpenFile::release() {
    if (handle_ != nullptr) CloseHandle(handle_);
    // Cleared so that the destructor, or a second release(), does not close the handle again.
    handle_ = nullptr;
}

bool file_is_hidden(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the hidden one too, so without the first test a
    // missing file would count as hidden.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function, that of Windows does not.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

uint32_t file_attributes(const std::filesystem::path& path) {
    return GetFileAttributesW(path.wstring().c_str());
}

bool set_file_attributes(const std::filesystem::path& path, uint32_t attributes) {
    return SetFileAttributesW(path.wstring().c_str(), attributes) != 0;
}

std::string explicit_access_list(const std::filesystem::path& path) {
    // Points into descriptor once filled, so only descriptor is freed, and not before the last
    // entry is read.
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = path.wstring();
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return "";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::string text = (control & SE_DACL_PROTECTED) != 0 ? "D:P" : "D:";
    // Each explicit entry alone through a descriptor of its own.
    for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Entries taken over from the parent folder would make the text depend on where the file
        // lies.
        if ((header->AceFlags & INHERITED_ACE) != 0) continue;
        alignas(ACL) unsigned char buffer[512];
        auto* single = reinterpret_cast<PACL>(buffer);
        SECURITY_DESCRIPTOR one;
        LPWSTR sddl = nullptr;
        if (InitializeAcl(single, sizeof buffer, ACL_REVISION) &&
            AddAce(single, ACL_REVISION, MAXDWORD, entry, header->AceSize) &&
            InitializeSecurityDescriptor(&one, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&one, TRUE, single, FALSE) &&
            ConvertSecurityDescriptorToStringSecurityDescriptorW(
                &one, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
            std::wstring piece = sddl;
            LocalFree(sddl);
            // Each conversion brings its own "D:", and the text has one already: "D:(A;;FA;;;WD)"
            // adds just "(A;;FA;;;WD)".
            if (piece.rfind(L"D:", 0) == 0) piece.erase(0, 2);
            text += std::filesystem::path(piece).string();
        }
    }
    LocalFree(descriptor);
    return text;
}

bool set_access_list(const std::filesystem::path& path, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wide(sddl).c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    // The P of "D:P" is kept in the control bits, not in the list, so it has to be passed on as a
    // flag of its own below; the flag decides whether the file goes on inheriting entries from its
    // folder.
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::wstring name = path.wstring();
    const DWORD result = SetNamedSecurityInfoW(
        name.data(), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION |
            ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                : UNPROTECTED_DACL_SECURITY_INFORMATION),
        nullptr, nullptr, list, nullptr);
    // The list lies inside the descriptor, so it is freed only after the call that uses it.
    LocalFree(descriptor);
    return result == ERROR_SUCCESS;
}

}  // namespace testing_support
