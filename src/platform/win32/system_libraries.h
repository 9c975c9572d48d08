// The system DLLs that are not KnownDLLs (bcrypt, crypt32, oleacc,
// rstrtmgr) are loaded from the system folder only, when first called, not
// imported. The loader looks for an imported DLL in the program's own folder
// first, and players start the program, as administrator, from their
// Downloads folder: a bcrypt.dll that a web page once left there would run
// with those rights. KnownDLLs (kernel32, user32, gdi32, advapi32, shell32,
// ole32, oleaut32, msvcrt) always come from the system and are imported as
// usual.
//
// The build puts this header in front of every source file of this folder.
// After the system's own declarations, each function of those DLLs is made a
// call through a pointer looked up on its first call. To call another one,
// add a line below: the DLL (a SystemLibrary), the function, and what the
// function returns when it fails, which a stand-in returns (after
// SetLastError(ERROR_PROC_NOT_FOUND)) when the DLL or the function is
// missing. Until the line is there the program does not link, since these
// DLLs are not linked.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h leads; these need its types.
#include <bcrypt.h>
#include <oleacc.h>
#include <restartmanager.h>
#include <wincrypt.h>

namespace platform::win32 {

enum class SystemLibrary { bcrypt, crypt32, oleacc, rstrtmgr };

// A function of the DLL, which is loaded from the system folder on the first
// call for any of its functions and stays loaded. Null when the DLL or the
// function is missing.
void* system_function(SystemLibrary library, const char* name);

// What a stand-in returns, by the kind of result of its function.
constexpr NTSTATUS MISSING_NTSTATUS = static_cast<NTSTATUS>(0xC0000139);  // entry point not found
constexpr DWORD MISSING_ERROR = ERROR_PROC_NOT_FOUND;
constexpr HRESULT MISSING_HRESULT = static_cast<HRESULT>(0x8007007F);  // from ERROR_PROC_NOT_FOUND
constexpr BOOL MISSING_BOOL = FALSE;

namespace system_libraries {

template <auto failure, class Function>
struct Absent;
template <auto failure, class Result, class... Arguments>
struct Absent<failure, Result(WINAPI*)(Arguments...)> {
    static Result WINAPI call(Arguments...) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return static_cast<Result>(failure);
    }
};

template <class Function, auto failure>
Function function(void* address) {
    return address != nullptr ? reinterpret_cast<Function>(address)
                              : &Absent<failure, Function>::call;
}

}  // namespace system_libraries

}  // namespace platform::win32

// The type comes from the system's declaration, which decltype does not link
// to; each call site looks its function up once.
#define UPDATER_SYSTEM_FUNCTION(library, name, failure)                                            \
    (::platform::win32::system_libraries::function<decltype(&::name), ::platform::win32::failure>( \
        [] {                                                                                       \
            static void* const address = ::platform::win32::system_function(                       \
                ::platform::win32::SystemLibrary::library, #name);                                 \
            return address;                                                                        \
        }()))

// SHA-256 of the package; the publisher's signature.
#define BCryptCloseAlgorithmProvider \
    UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptCloseAlgorithmProvider, MISSING_NTSTATUS)
#define BCryptCreateHash UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptCreateHash, MISSING_NTSTATUS)
#define BCryptDestroyHash UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptDestroyHash, MISSING_NTSTATUS)
#define BCryptDestroyKey UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptDestroyKey, MISSING_NTSTATUS)
#define BCryptFinishHash UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptFinishHash, MISSING_NTSTATUS)
#define BCryptHashData UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptHashData, MISSING_NTSTATUS)
#define BCryptOpenAlgorithmProvider \
    UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptOpenAlgorithmProvider, MISSING_NTSTATUS)
#define BCryptVerifySignature \
    UPDATER_SYSTEM_FUNCTION(bcrypt, BCryptVerifySignature, MISSING_NTSTATUS)

// The publisher's public key and signature, decoded.
#define CryptDecodeObjectEx UPDATER_SYSTEM_FUNCTION(crypt32, CryptDecodeObjectEx, MISSING_BOOL)
#define CryptImportPublicKeyInfoEx2 \
    UPDATER_SYSTEM_FUNCTION(crypt32, CryptImportPublicKeyInfoEx2, MISSING_BOOL)

// The window's page told to screen readers.
#define AccessibleObjectFromWindow \
    UPDATER_SYSTEM_FUNCTION(oleacc, AccessibleObjectFromWindow, MISSING_HRESULT)
#define LresultFromObject UPDATER_SYSTEM_FUNCTION(oleacc, LresultFromObject, MISSING_HRESULT)

// The programs holding a file open.
#define RmEndSession UPDATER_SYSTEM_FUNCTION(rstrtmgr, RmEndSession, MISSING_ERROR)
#define RmGetList UPDATER_SYSTEM_FUNCTION(rstrtmgr, RmGetList, MISSING_ERROR)
#define RmRegisterResources UPDATER_SYSTEM_FUNCTION(rstrtmgr, RmRegisterResources, MISSING_ERROR)
#define RmStartSession UPDATER_SYSTEM_FUNCTION(rstrtmgr, RmStartSession, MISSING_ERROR)
