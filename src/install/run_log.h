// The log a run keeps when started with "-log FILE": one line per event,
// "<time> <event> <details>", appended to the file as each happens. The
// time is UTC, ISO 8601 with milliseconds ("2026-12-16T16:40:01.123Z").
// Without an open log every call does nothing.
#pragma once

#include <cstdint>

// Opens the log for appending (creating it). A log that cannot be opened or
// written never stops the program; with tell_problems the first such
// problem is said once on standard error, otherwise nothing is said.
void log_open(const char* path, bool tell_problems);
void log_close();
bool log_active();
// The path of the open log as given to log_open (UTF-8), or null when no
// log is open: pages and messages name it so a player can hand it on.
const char* log_path();

// One event line; the text is made with the printf format. Bytes that are
// no UTF-8, and control characters, are written as \xNN.
void log_event(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// "failed <what>: <path>: error <code>: <system's text>" from the
// platform's last failure and what was being done ("failed <what>: <path>:
// <text>" for a failure that is no system error).
void log_failure(const char* what);

// Forces the lines so far to the disk: at the run's durable points and at
// the end, so that a power cut loses no line older than the last of these.
void log_sync();

// The lines every log starts with: the program and the system, the command
// line, the working folder.
void log_start(int argc, const char* const* argv);
