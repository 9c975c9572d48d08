// Paths and registry texts as the program holds them on Windows (UTF-8, in
// its WTF-8 form: platform/wtf8.h) and as the wide system calls take them.
// Any name the system gives converts, and converts back to the same name,
// whatever the system's ANSI code page.
#pragma once

#include <cstddef>
#include <string>

namespace platform::win32 {

// The wide form of a path as the file system calls take it, in a form the
// system does not reinterpret: '\' between names, and an absolute path
// ("C:\...", "\\server\share\...") in its "\\?\" form with "." and ".."
// resolved and doubled separators dropped, so that a name reaches the file
// system as it is (one ending in a space or a dot is not trimmed) and long
// paths are not cut at MAX_PATH. A path already in the "\\?\" form keeps it;
// a relative path gets its separators only. False (out empty) when the bytes
// are not well-formed WTF-8 (they name nothing the system could hold).
bool path_to_wide(const char* path, std::wstring& out);
// The same path as a person or the shell reads it: '\' between names, no
// "\\?\" added (the shell's parsing and the Restart Manager want that form).
bool path_to_plain_wide(const char* path, std::wstring& out);
// A text that is no path (a registry key or value, a mode), converted as it is.
bool text_to_wide(const char* text, std::wstring& out);
// The program's form of a wide path into out (capacity bytes, terminator
// included); false (out empty) when it does not fit.
bool path_from_wide(const wchar_t* path, char* out, size_t capacity);
std::string path_from_wide(const wchar_t* path);

// Path pieces; both '\' and '/' separate, and "C:" ends a drive prefix.
bool is_separator(wchar_t c);
// The last component of a path ("x" for "C:x" and "C:\\x").
std::wstring name_of(const std::wstring& path);

}  // namespace platform::win32
