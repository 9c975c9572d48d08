#include "platform/win32/open_document.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/win32/path_text.h"

namespace platform::win32 {

bool open_document(const char* path) {
    std::wstring wide;
    if (!path_to_wide(path, wide) || wide.empty()) return false;
    // Paths may be composed with '/'; the shell's parsing wants '\'.
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    // The shell may start COM servers for the association.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) CoUninitialize();
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform::win32
