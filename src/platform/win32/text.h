// The program's 8-bit texts and the system's wide ones. Paths and registry
// texts are in the ANSI code page, the one the C runtime's fopen uses, so a
// name made here and a name opened there are the same file.
#pragma once

#include <cstddef>
#include <string>

namespace platform::win32 {

// The wide form of an 8-bit text; false (out empty) when a byte sequence has
// no meaning in the code page.
bool widen(const char* text, std::wstring& out);
// The 8-bit form of a wide text into out (capacity bytes, terminator
// included); false when a character has no byte in the code page or the
// text does not fit.
bool narrow(const wchar_t* text, char* out, size_t capacity);
bool narrow(const wchar_t* text, std::string& out);

// Path pieces; both '\' and '/' separate, and "C:" ends a drive prefix.
bool is_separator(wchar_t c);
// The last component of a path ("x" for "C:x" and "C:\\x").
std::wstring name_of(const std::wstring& path);

}  // namespace platform::win32
