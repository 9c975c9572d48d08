// The folder for the program's own state files: the user's local
// application data (%LOCALAPPDATA%, which stays on this machine) and in it a
// folder named for the product.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/win32/path_text.h"

namespace platform {

namespace {

// The product's name as a folder can hold it (its "/" would separate).
constexpr wchar_t PRODUCT_FOLDER[] = L"Stadiora 01-02 Update";

}  // namespace

bool state_folder(char* out, size_t capacity, bool make) {
    if (capacity == 0) return false;
    out[0] = '\0';
    PWSTR base = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData,
                                               make ? KF_FLAG_CREATE : KF_FLAG_DEFAULT, nullptr,
                                               &base);
    if (FAILED(found) || base == nullptr) {
        CoTaskMemFree(base);
        return false;
    }
    std::wstring folder = base;
    CoTaskMemFree(base);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += PRODUCT_FOLDER;
    const DWORD made = !make || CreateDirectoryW(folder.c_str(), nullptr) != 0
                           ? ERROR_SUCCESS
                           : GetLastError();
    const std::string held = win32::path_from_wide(folder.c_str());
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        record_error(held.c_str(), static_cast<long>(made));
        return false;
    }
    if (held.empty() || held.size() >= capacity) return false;
    std::snprintf(out, capacity, "%s", held.c_str());
    return true;
}

}  // namespace platform
