// Hands a file to the shell's "open" verb, for the window backend.
#pragma once

namespace platform::win32 {

// Who was asked to open the document.
enum class OpenedBy { desktop_shell, this_process, nobody };

// Opens path with the program the system associates with it, without
// waiting for it and without a command interpreter. The program runs
// elevated, and a viewer it started would too (and, after over-the-shoulder
// elevation, as the administrator's account, not the player's): the
// desktop's own shell is asked to start it, as the player. Where there is
// no desktop shell to ask, this process's shell call does it (the only way
// when desktop_first is false, for tests of it).
OpenedBy open_document(const char* path, bool desktop_first = true);

}  // namespace platform::win32
