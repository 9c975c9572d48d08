// Loads the system DLLs that are not KnownDLLs from the system folder only
// (see system_libraries.h), and keeps every later load there too.
#include "platform/win32/system_libraries.h"

#include <string>

#include "platform/platform.h"

namespace platform {

void restrict_library_search() {
    // Looked up, not imported: Windows 7 without KB2533623 lacks it, and an
    // import the loader cannot bind would stop the program from starting.
    // There the loads below fall back to full paths.
    using SetDefault = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    const auto set_default = reinterpret_cast<SetDefault>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    // DLLs that the system's DLLs load later by name (version.dll,
    // uxtheme.dll, ...) then come from the system folder too, never from the
    // program's folder or the current one.
    if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

namespace win32 {

namespace {

HMODULE load_from_system_folder(const wchar_t* file) {
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    // A system without the search flags (Windows 7 without KB2533623): the
    // file by its full path in the system folder, the DLLs it imports looked
    // for beside it rather than beside the program.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + file;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE library_module(SystemLibrary library) {
    // Each DLL is tried once; a missing one stays missing for this run.
    switch (library) {
    case SystemLibrary::bcrypt: {
        static const HMODULE module = load_from_system_folder(L"bcrypt.dll");
        return module;
    }
    case SystemLibrary::crypt32: {
        static const HMODULE module = load_from_system_folder(L"crypt32.dll");
        return module;
    }
    case SystemLibrary::oleacc: {
        static const HMODULE module = load_from_system_folder(L"oleacc.dll");
        return module;
    }
    case SystemLibrary::rstrtmgr: {
        static const HMODULE module = load_from_system_folder(L"rstrtmgr.dll");
        return module;
    }
    }
    return nullptr;
}

}  // namespace

void* system_function(SystemLibrary library, const char* name) {
    const HMODULE module = library_module(library);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace win32

}  // namespace platform
