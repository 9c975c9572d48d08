#include "install/silent_output.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

void write_out(platform::Stream stream, const char* text) {
    platform::write_stream(stream, text, std::strlen(text));
}

// Tenths of a megabyte as "12.3".
void format_megabytes(char* out, size_t capacity, int64_t bytes) {
    const int64_t tenths = bytes > 0 ? bytes / 100000 : 0;
    std::snprintf(out, capacity, "%" PRId64 ".%" PRId64, tenths / 10, tenths % 10);
}

}  // namespace

void format_progress(char* out, size_t capacity, int files_done, int files_total,
                     int64_t bytes_done, int64_t bytes_total) {
    if (bytes_total <= 0) {
        std::snprintf(out, capacity, "updating: %d of %d files", files_done, files_total);
        return;
    }
    char done[32];
    char total[32];
    format_megabytes(done, sizeof done, bytes_done);
    format_megabytes(total, sizeof total, bytes_total);
    std::snprintf(out, capacity, "updating: %d of %d files, %s of %s MB", files_done, files_total,
                  done, total);
}

void format_failure(char* out, size_t capacity, const char* what,
                    const platform::Failure& failure) {
    if (failure.path[0] == '\0' && failure.text[0] == '\0') {
        std::snprintf(out, capacity, "updater: %s", what);
        return;
    }
    std::snprintf(out, capacity, "updater: %s: %s: %s%s%s%s", what,
                  failure.path[0] != '\0' ? failure.path : "-",
                  failure.text[0] != '\0' ? failure.text : "failed",
                  failure.detail[0] != '\0' ? " (" : "", failure.detail,
                  failure.detail[0] != '\0' ? ")" : "");
}

SilentOutput::SilentOutput() : terminal(platform::stream_is_terminal(platform::Stream::out)) {}

void SilentOutput::progress(int files_done, int files_total, int64_t bytes_done,
                            int64_t bytes_total) {
    if (!terminal) return;
    char line[160];
    format_progress(line, sizeof line, files_done, files_total, bytes_done, bytes_total);
    // Back to the line's start; spaces cover what a longer line left.
    char text[200];
    const size_t length = std::strlen(line);
    const int padding = shown > length ? static_cast<int>(shown - length) : 0;
    std::snprintf(text, sizeof text, "\r%s%*s", line, padding, "");
    write_out(platform::Stream::out, text);
    shown = length;
}

void SilentOutput::end_progress_line() {
    if (shown == 0) return;
    write_out(platform::Stream::out, "\n");
    shown = 0;
}

void SilentOutput::result(const char* text) {
    end_progress_line();
    char line[1024];
    std::snprintf(line, sizeof line, "%s\n", text);
    write_out(platform::Stream::out, line);
}

void SilentOutput::failure(const char* what) {
    char line[1400];
    format_failure(line, sizeof line - 1, what, platform::last_failure());
    if (log.empty()) {
        error(line);
        return;
    }
    char named[2500];
    std::snprintf(named, sizeof named, "%s (log: %s)", line, log.c_str());
    error(named);
}

void SilentOutput::error(const char* text) {
    end_progress_line();
    char line[2600];
    std::snprintf(line, sizeof line, "%s\n", text);
    write_out(platform::Stream::err, line);
}
