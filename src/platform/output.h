// Where the program's words go when it has no window: the standard streams
// (a terminal or not), the console of the command that started it, a log
// file written line by line; and the name of the system for that log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

enum class Stream { out, err };

// Connects standard output and standard error to the console of the
// command that started the program where they lead nowhere (a Windows
// program built without a console of its own); a stream the command
// redirected to a file or a pipe is kept. Does nothing elsewhere. True when
// standard output leads somewhere now (always, elsewhere).
bool attach_parent_console();
// True when the stream is a terminal (a console on Windows), where a line
// can be rewritten in place.
bool stream_is_terminal(Stream stream);
// Writes UTF-8 text to the stream, unbuffered; a console gets characters.
// False (with the failure recorded) when not all of it could be written: a
// pipe nobody reads any more, a full disk, a terminal that went away.
bool write_stream(Stream stream, const char* text, size_t length);
// One line of the program's own for a person: the text and a line end, in
// one write. A line that cannot be written is lost without a word, and the
// failure recorded before it stays the last one (it may be what the line
// reports).
void write_line(Stream stream, const std::string& text);

// A file that lines are appended to, each reaching the system as written.
struct LineFile;
// Opens path for appending, creating it; null (with the failure recorded)
// when it cannot be. Never waits: a FIFO is taken only when a reader has it
// open, and besides a plain file only a FIFO or a terminal is taken (a
// device such as a disk never is).
LineFile* line_file_open(const char* path);
// Appends the bytes with one write; false (with the failure recorded) when
// not all were written. A plain file is then cut back to its length before
// the write, so a full disk never leaves part of a line in it.
bool line_file_write(LineFile* file, const char* text, size_t length);
// Forces what was written to the disk.
bool line_file_sync(LineFile* file);
void line_file_close(LineFile* file);

// The folder each system keeps a program's own state files in (its log
// when no -log names one): $XDG_STATE_HOME/updater (by default
// ~/.local/state/updater) on Linux, a folder named for the product under
// %LOCALAPPDATA% on Windows. With make, the folders on the way that are
// missing are made (owner-only where the system has modes). False, with
// out empty, when the system names no such place or it cannot be made.
bool state_folder(char* out, size_t capacity, bool make);

// The program's arguments, argv[0] first, as the program holds texts (on
// Windows read from the wide command line, so a log file's name outside the
// code page arrives whole).
std::vector<std::string> program_arguments(int argc, char** argv);

// The system's name, release and machine ("Linux 6.1.0-18-amd64 x86_64",
// "Windows 10.0.19045 x64").
void system_description(char* out, size_t capacity);

}  // namespace platform
