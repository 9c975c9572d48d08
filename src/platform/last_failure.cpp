// The one record of the last failure; the system's texts come from
// posix/error_text.cpp or win32/error_text.cpp.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

namespace {

Failure last;

}  // namespace

// Gives a reference to the live record, so a later failure changes what the caller sees; copy it
// to keep it, as KeptFailure does.
const Failure& last_failure() { return last; }

void clear_failure() { last = Failure(); }

void restore_failure(const Failure& failure) { last = failure; }

void record_error(const char* path, long code) {
    // Starting from an empty record drops the detail of an earlier failure. path must not point
    // into the record, which is emptied before path is read.
    last = Failure();
    std::snprintf(last.path, sizeof last.path, "%s", path != nullptr ? path : "");
    last.code = code;
    error_text(code, last.text, sizeof last.text);
}

void record_failure(const char* path, const char* text) {
    last = Failure();
    std::snprintf(last.path, sizeof last.path, "%s", path != nullptr ? path : "");
    std::snprintf(last.text, sizeof last.text, "%s", text != nullptr ? text : "");
}

void add_failure_detail(const char* text) {
    std::snprintf(last.detail, sizeof last.detail, "%s", text != nullptr ? text : "");
}

}  // namespace platform
