// The standard streams, the log file and the system's name on Windows. The
// program is built without a console of its own, so what it says reaches a
// console only once it attaches to the one of the command that started it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/win32/path_text.h"
#include "platform/win32/plain_file.h"

namespace platform {

struct LineFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;
    std::string shown_path;  // as the program holds it, for the failure
};

namespace {

DWORD handle_id(Stream stream) {
    return stream == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
}

// A file or a pipe the command redirected the stream to.
bool redirected(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

}  // namespace

bool attach_parent_console() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool out_usable = redirected(out) || is_console(out);
    const bool err_usable = redirected(err) || is_console(err);
    if (out_usable && err_usable) return true;
    // Fails when the starting process has no console (a scheduled task, the
    // desktop): nothing is shown then, and nothing needs to be.
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return out_usable;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return out_usable;
    if (!out_usable) SetStdHandle(STD_OUTPUT_HANDLE, console);
    if (!err_usable) SetStdHandle(STD_ERROR_HANDLE, console);
    return true;
}

bool stream_is_terminal(Stream stream) { return is_console(GetStdHandle(handle_id(stream))); }

bool write_stream(Stream stream, const char* text, size_t length) {
    const HANDLE handle = GetStdHandle(handle_id(stream));
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || length == 0) return true;
    const char* name = stream == Stream::out ? "standard output" : "standard error";
    if (is_console(handle)) {
        // A console shows characters, whatever its code page.
        const int count =
            MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
        if (count <= 0) return true;
        std::wstring wide(static_cast<size_t>(count), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide.data(), count);
        DWORD written = 0;
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                          nullptr) != 0)
            return true;
        record_error(name, static_cast<long>(GetLastError()));
        return false;
    }
    if (win32::write_all(handle, text, static_cast<DWORD>(length))) return true;
    record_error(name, static_cast<long>(GetLastError()));
    return false;
}

LineFile* line_file_open(const char* path) {
    std::wstring wide;
    if (path == nullptr || !win32::path_to_wide(path, wide) || wide.empty()) {
        record_error(path, ERROR_INVALID_NAME);
        return nullptr;
    }
    // Appending only: every write lands at the end, also when two runs share
    // a log, which others may read, write or remove meanwhile.
    // Its size can be read, to cut back a line the disk could not take whole.
    const HANDLE handle = CreateFileW(wide.c_str(),
                                      FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        record_error(path, static_cast<long>(GetLastError()));
        return nullptr;
    }
    auto* file = new (std::nothrow) LineFile();
    if (file == nullptr) {
        CloseHandle(handle);
        record_error(path, ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    file->handle = handle;
    file->path = wide;
    file->shown_path = path;
    return file;
}

bool line_file_write(LineFile* file, const char* text, size_t length) {
    if (file == nullptr) return false;
    LARGE_INTEGER before = {};
    const bool plain = GetFileType(file->handle) == FILE_TYPE_DISK &&
                       GetFileSizeEx(file->handle, &before) != 0;
    SetLastError(ERROR_SUCCESS);
    if (win32::write_all(file->handle, text, static_cast<DWORD>(length))) return true;
    DWORD error = GetLastError();
    if (error == ERROR_SUCCESS) error = ERROR_DISK_FULL;  // a write of 0 bytes sets none
    // A full disk took part of the line: cut it off through a handle that
    // may set the file's end (the log's own may only append).
    if (plain) {
        const HANDLE cutter = CreateFileW(file->path.c_str(), FILE_WRITE_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (cutter != INVALID_HANDLE_VALUE) {
            FILE_END_OF_FILE_INFO end = {};
            end.EndOfFile = before;
            SetFileInformationByHandle(cutter, FileEndOfFileInfo, &end, sizeof end);
            CloseHandle(cutter);
        }
    }
    record_error(file->shown_path.c_str(), static_cast<long>(error));
    return false;
}

bool line_file_sync(LineFile* file) {
    return file != nullptr && FlushFileBuffers(file->handle) != 0;
}

void line_file_close(LineFile* file) {
    if (file == nullptr) return;
    CloseHandle(file->handle);
    delete file;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(win32::path_from_wide(wide[i]));
    LocalFree(wide);
    return arguments;
}

void system_description(char* out, size_t capacity) {
    if (capacity == 0) return;
    // GetVersionEx reports what the program's manifest claims to support;
    // ntdll's RtlGetVersion reports the system as it is.
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    using GetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    using WineVersionCall = const char*(CDECL*)();
    const auto get_version = ntdll == nullptr
                                 ? nullptr
                                 : reinterpret_cast<GetVersionCall>(reinterpret_cast<void (*)()>(
                                       GetProcAddress(ntdll, "RtlGetVersion")));
    if (get_version == nullptr || get_version(&version) != 0) version = {};
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    const char* machine = "x86";
    if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) machine = "x64";
    else if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64) machine = "arm64";
    // Wine tells its own version; a support log must say which it was.
    const auto wine_version = ntdll == nullptr
                                  ? nullptr
                                  : reinterpret_cast<WineVersionCall>(reinterpret_cast<void (*)()>(
                                        GetProcAddress(ntdll, "wine_get_version")));
    std::snprintf(out, capacity, "Windows %lu.%lu.%lu %s%s%s", version.dwMajorVersion,
                  version.dwMinorVersion, version.dwBuildNumber, machine,
                  wine_version != nullptr ? " under Wine " : "",
                  wine_version != nullptr ? wine_version() : "");
}

}  // namespace platform
