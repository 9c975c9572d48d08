// What a run without a window says: on a terminal a progress line that it
// rewrites in place, then the result; to a pipe or a file only the result.
// Every failure is one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// "updating: 12 of 46 files, 3.4 of 55.3 MB" (MB of 1,000,000 bytes, one
// decimal, cut toward zero); without a known byte total, files only.
void format_progress(char* out, size_t capacity, int files_done, int files_total,
                     int64_t bytes_done, int64_t bytes_total);
// "updater: <what>: <path>: <system's text>" from a failure, with its
// detail in brackets when there is one; without a path or text, what alone.
void format_failure(char* out, size_t capacity, const char* what, const platform::Failure& failure);

class SilentOutput {
public:
    SilentOutput();  // looks once whether standard output is a terminal
    void progress(int files_done, int files_total, int64_t bytes_done, int64_t bytes_total);
    // One line on standard output.
    void result(const char* text);
    // The platform's last failure as one line on standard error, naming
    // the run's log when there is one (so it can be handed on).
    void failure(const char* what);
    // The log that failure lines name; null for none.
    void name_log(const char* path) { log = path != nullptr ? path : ""; }
    // A line of the program's own on standard error.
    void error(const char* text);

private:
    void end_progress_line();
    bool terminal = false;
    std::string log;
    size_t shown = 0;  // characters of the progress line now on the terminal
};
