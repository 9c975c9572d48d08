// The last failure of a system call made for the program's work: the path it
// was about, the system's error code and the system's own text for it. The
// file, package and registry services record it where they fail; whoever
// reports the failure (the log, the run without a window) reads it after a
// step has failed. Failures whose results are not examined (a folder that
// may exist, a target that may be missing) are not recorded.
#pragma once

#include <cstddef>

namespace platform {

struct Failure {
    char path[520] = {};
    // errno, or GetLastError's (or a registry call's) code on Windows; 0 when
    // the failure is no system error (a package shorter than its header).
    long code = 0;
    char text[256] = {};
    // What else the system can tell, such as which program holds the file;
    // empty when nothing.
    char detail[256] = {};
};

// The failure recorded last, or an empty one (no path, no text) when none
// has been since clear_failure.
const Failure& last_failure();
void clear_failure();
// Puts back a failure kept earlier: a report that failed on its own way out
// (a log nobody reads) must not take the place of what it reported.
void restore_failure(const Failure& failure);
// Keeps the last failure for its lifetime and puts it back at its end,
// around a write whose own failure must not replace it.
class KeptFailure {
public:
    KeptFailure() : saved(last_failure()) {}
    ~KeptFailure() { restore_failure(saved); }
    KeptFailure(const KeptFailure&) = delete;
    KeptFailure& operator=(const KeptFailure&) = delete;

private:
    const Failure saved;
};

// Records the system error code for path, with the system's text for it.
void record_error(const char* path, long code);
// Records the error the system reported last (errno; GetLastError on
// Windows), for a call the logic made itself through the C library.
void record_system_error(const char* path);
// Records a failure that is no system error, with a text of the program's own.
void record_failure(const char* path, const char* text);
// Records for path the system's own "the disk is full" error: what a
// check before the run finds when there is not room enough.
void record_no_space(const char* path);
// Records for path the system's own "the file is in use" error: a target
// another program holds open.
void record_in_use(const char* path);
// Adds what else is known to the failure just recorded (the program that
// holds the file, when the system can tell).
void add_failure_detail(const char* text);

// The system's text for an error code (UTF-8, no line end) into out.
void error_text(long code, char* out, size_t capacity);

// What an error code means for the person who has to fix it: the next step
// differs for each of these (0 and codes not named here are other).
enum class ErrorClass : unsigned char {
    other,
    not_found,  // no such file, folder or key
    denied,     // this user may not do it
    no_space,   // the disk (or the user's quota) is full
    in_use,     // another program holds the file
};
ErrorClass error_class(long code);

}  // namespace platform
