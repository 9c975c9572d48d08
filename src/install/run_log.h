// The log a run keeps: one line per event, "<time> <event> <details>",
// appended to the file as each happens. The time is UTC, ISO 8601 with
// milliseconds ("2026-12-16T16:40:01.123Z"). The file is the one "-log FILE"
// names, else the program's own log in the system's folder for state files,
// which is kept under a bound by dropping its oldest runs whole. Without an
// open log every call does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the log for appending (creating it). A log that cannot be opened or
// written never stops the program; with tell_problems the first such
// problem is said once on standard error, otherwise nothing is said.
void log_open(const char* path, bool tell_problems);

// The most bytes the program's own log holds.
constexpr uint64_t DEFAULT_LOG_BOUND = 1024 * 1024;
// Opens path as a log that never grows past bound bytes: when a run starts
// with the file near the bound, and whenever a line would pass it, the
// file is rewritten aside and moved over itself holding only its newest
// whole runs (its newest whole lines when the current run alone is too
// long), at most half the bound. Problems are never said.
void log_open_bounded(const char* path, uint64_t bound);
// The path of the program's own log ("updater.log" in the system's folder
// for state files) into out; false when the system names no such folder.
// With make the folder is made when missing.
bool default_log_path(char* out, size_t capacity, bool make);
// Opens the program's own log, bounded by DEFAULT_LOG_BOUND. When its
// folder cannot be made or written, the run goes on without a log and
// says nothing.
void log_open_default();
void log_close();
bool log_active();
// The path of the open log as given to log_open (UTF-8) or the program's
// own log's path, or null when no log is open: pages and messages name it
// so a player can hand it on.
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
