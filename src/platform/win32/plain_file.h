// Handle-level pieces shared by the Windows file services.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Opens a plain disk file for reading; INVALID_HANDLE_VALUE for anything
// else. Opening never waits: a pipe that is busy fails at once, and pipes,
// consoles and devices are refused before anything is read. The sharing
// asked for by default lets other programs go on reading, writing or
// renaming it. flags are CreateFileW's (FILE_FLAG_SEQUENTIAL_SCAN and the
// like).
HANDLE open_plain_handle(const char* path, DWORD flags = FILE_ATTRIBUTE_NORMAL,
                         DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

// Writes every byte, going on after short writes.
bool write_all(HANDLE handle, const void* data, DWORD length);

}  // namespace platform::win32
