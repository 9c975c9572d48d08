// What a run without a window says: on a terminal a progress line that it
// rewrites in place, then the result; to a pipe or a file only the result.
// Every failure is one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// "updating: 20 of 46 files copied (3.4 of 55.3 MB), 12 replaced" (MB of
// 1,000,000 bytes, one decimal, cut toward zero); without a known byte
// total, files only. A copy waits beside its target until its group is on
// the disk: only "replaced" files are new on the disk.
void format_progress(char* out, size_t capacity, int files_copied, int files_total,
                     int64_t bytes_copied, int64_t bytes_total, int files_replaced);
// "updater: <what>: <path>: <system's text>" from a failure, with its
// detail in brackets when there is one; without a path or text, what alone.
// The path's control characters are written \xNN, so the line stays one.
void format_failure(char* out, size_t capacity, const char* what, const platform::Failure& failure);
// text with its control characters (a newline in a folder's name) as \xNN.
void escape_controls(char* out, size_t capacity, const char* text);
// What a run that stopped left: "no file changed", or "12 of 46 files
// replaced, the other 34 unchanged".
void format_stop_outcome(char* out, size_t capacity, int files_replaced, int files_total);

class SilentOutput {
public:
    SilentOutput();  // looks once whether standard output is a terminal
    void progress(int files_copied, int files_total, int64_t bytes_copied, int64_t bytes_total,
                  int files_replaced);
    // One line on standard output.
    void result(const char* text);
    // The platform's last failure as one line on standard error, naming
    // the run's log when there is one (so it can be handed on); outcome
    // (what the run left), when not null, follows after a "; ".
    void failure(const char* what, const char* outcome = nullptr);
    // The log that failure lines name; null for none.
    void name_log(const char* path) { log = path != nullptr ? path : ""; }
    // A line of the program's own on standard error.
    void error(const char* text);
    // Ends a progress line left on the terminal (the run stops).
    void end_progress_line();

private:
    // Standard output that cannot be written (a pipe nobody reads) is said
    // once on standard error; the run goes on.
    void write_out(const char* text);
    bool terminal = false;
    std::string log;
    bool out_failed = false;
    size_t shown = 0;  // characters of the progress line now on the terminal
    char last_line[160] = {};
};
