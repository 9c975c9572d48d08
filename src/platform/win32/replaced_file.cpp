#include "platform/win32/replaced_file.h"

#include <windows.h>
#include <aclapi.h>

namespace platform::win32 {

namespace {

// The attributes a replacement keeps; the rest describe the old content
// (compressed, sparse, offline) or are handled apart (read-only, archive).
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool take_over_metadata(const std::wstring& target, const std::wstring& file) {
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL access_list = nullptr;
    // The name itself, never what a link points to; attribute and security
    // reads meet no sharing violation.
    const HANDLE old = CreateFileW(target.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (old != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(old, &info) != 0 &&
            (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ==
                0) {
            attributes |= info.dwFileAttributes & KEPT_ATTRIBUTES;
            if (GetSecurityInfo(old, SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                    DACL_SECURITY_INFORMATION,
                                &owner, &group, &access_list, nullptr,
                                &descriptor) != ERROR_SUCCESS)
                descriptor = nullptr;
        }
        CloseHandle(old);
    }
    // Attributes first: the access list taken over may not let this process
    // write them afterwards.
    bool ok = SetFileAttributesW(file.c_str(), attributes) != 0;
    if (descriptor != nullptr) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        // An access list that inherits from its folder gets the folder's
        // entries anew (the same folder, so the same entries); one that
        // was cut off from its folder stays cut off.
        const SECURITY_INFORMATION list_information =
            DACL_SECURITY_INFORMATION |
            ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                : UNPROTECTED_DACL_SECURITY_INFORMATION);
        std::wstring name = file;  // the call takes a writable string
        if (SetNamedSecurityInfoW(
                name.data(), SE_FILE_OBJECT,
                list_information | OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner,
                group, access_list, nullptr) != ERROR_SUCCESS)
            ok = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, list_information, nullptr,
                                       nullptr, access_list, nullptr) == ERROR_SUCCESS &&
                 ok;
        LocalFree(descriptor);
    }
    return ok;
}

bool held_by_another_program(unsigned long error, const std::wstring& target) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    // Opening for deletion with no sharing conflicts with any other open
    // handle; the open's own answer tells a holder from missing rights.
    const HANDLE probe = CreateFileW(target.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace platform::win32
