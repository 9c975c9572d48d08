// Paths and registry texts as the program holds them on Windows (UTF-8, in
// its WTF-8 form: platform/wtf8.h) and as the wide system calls take them.
// Any name the system gives converts, and converts back to the same name,
// whatever the system's ANSI code page.
#pragma once

#include <cstddef>
#include <string>

namespace platform::win32 {

// The wide form of a path; false (out empty) when the bytes are not
// well-formed WTF-8 (they name nothing the system could hold).
bool path_to_wide(const char* path, std::wstring& out);
// The program's form of a wide path into out (capacity bytes, terminator
// included); false (out empty) when it does not fit.
bool path_from_wide(const wchar_t* path, char* out, size_t capacity);
std::string path_from_wide(const wchar_t* path);

// Path pieces; both '\' and '/' separate, and "C:" ends a drive prefix.
bool is_separator(wchar_t c);
// The last component of a path ("x" for "C:x" and "C:\\x").
std::wstring name_of(const std::wstring& path);

}  // namespace platform::win32
