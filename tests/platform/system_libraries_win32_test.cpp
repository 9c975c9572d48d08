// Windows only: the system DLLs that are not KnownDLLs come from the system
// folder, and a function missing from its DLL becomes a stand-in whose
// result its callers take as a failure (NTSTATUS and Win32 errors count zero
// as success, so the stand-in must not return zero there).
#include "platform/win32/system_libraries.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

using platform::win32::SystemLibrary;
using platform::win32::system_function;
namespace table = platform::win32::system_libraries;

// Windows paths ignore case, so both folders are lowered before they are compared.
std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The folder of the file the address lies in.
std::wstring folder_of(void* address) {
    HMODULE module = nullptr;
    // With FROM_ADDRESS the name argument is an address inside the module, hence the cast.
    // UNCHANGED_REFCOUNT takes no reference, so there is nothing to free.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module))
        return L"";
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A path that does not fit is cut and the buffer's size returned, so a length of MAX_PATH
    // counts as a failure too.
    if (length == 0 || length >= MAX_PATH) return L"";
    const std::wstring file(path, length);
    // Cut before the last '\', which matches GetSystemDirectoryW: it gives its folder without a
    // '\' at the end.
    return lower(file.substr(0, file.find_last_of(L'\\')));
}

TEST(SystemLibraries, ComeFromTheSystemFolder) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring system_folder = lower(std::wstring(system, length));
    struct Case {
        SystemLibrary library;
        const char* function;
    };
    const Case cases[] = {
        {SystemLibrary::bcrypt, "BCryptOpenAlgorithmProvider"},
        {SystemLibrary::crypt32, "CryptDecodeObjectEx"},
        {SystemLibrary::oleacc, "LresultFromObject"},
        {SystemLibrary::rstrtmgr, "RmStartSession"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        void* const address = system_function(c.library, c.function);
        ASSERT_NE(address, nullptr);
        // The folder is that of the module the address really lies in, so a DLL of the same name
        // loaded from elsewhere would fail here.
        EXPECT_EQ(folder_of(address), system_folder);
    }
}

// The functions' types as the system declares them (their names are the
// table's macros here).
using OpenAlgorithm = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR[]);
using ObjectFromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using DecodeObject = BOOL(WINAPI*)(DWORD, LPCSTR, const BYTE*, DWORD, DWORD, PCRYPT_DECODE_PARA,
                                   void*, DWORD*);

TEST(SystemLibraries, AMissingFunctionFailsAsItsKindOfResultSays) {
    using platform::win32::MISSING_BOOL;
    using platform::win32::MISSING_ERROR;
    using platform::win32::MISSING_HRESULT;
    using platform::win32::MISSING_NTSTATUS;
    // Null is what the lookup gives for a missing name. The cases below hand that null to
    // table::function, which must return something callable all the same.
    EXPECT_EQ(system_function(SystemLibrary::bcrypt, "BCryptNoSuchFunction"), nullptr);

    // The last error is cleared before each case, so ERROR_PROC_NOT_FOUND afterwards can only come
    // from the call just made.
    SetLastError(ERROR_SUCCESS);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    const auto open_algorithm = table::function<OpenAlgorithm, MISSING_NTSTATUS>(nullptr);
    // NTSTATUS is signed and its failures are negative, so a plain Win32 error number, being
    // positive, would pass for success here.
    EXPECT_LT(open_algorithm(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0), 0)
        << "an NTSTATUS of zero or more is success";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    SetLastError(ERROR_SUCCESS);
    DWORD session = 0;
    // RmStartSession writes a session key of this length plus a terminator, so the buffer has the
    // size its callers must give.
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    const auto start_session = table::function<StartSession, MISSING_ERROR>(nullptr);
    EXPECT_NE(start_session(&session, 0, key), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    SetLastError(ERROR_SUCCESS);
    void* object = nullptr;
    const auto object_from_window = table::function<ObjectFromWindow, MISSING_HRESULT>(nullptr);
    // FAILED looks at the sign bit: a small positive error number would count as success.
    EXPECT_TRUE(FAILED(object_from_window(nullptr, 0, IID_IUnknown, &object)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    SetLastError(ERROR_SUCCESS);
    DWORD size = 0;
    const auto decode_object = table::function<DecodeObject, MISSING_BOOL>(nullptr);
    // BOOL is the other way round: zero is the failure, and the reason is found only in
    // GetLastError.
    EXPECT_FALSE(decode_object(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, nullptr, 0, 0, nullptr,
                               nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

}  // namespace
