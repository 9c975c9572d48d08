/*
 * Turns the state of a run into single lines of text and writes them to the standard streams. The
 * free functions build text in a buffer the caller gives and cut what does not fit; the class adds
 * what must be remembered between lines. The length of the progress line now showing ties its
 * methods together: a redraw uses it to cover old characters, and results and errors end that line
 * before they write their own.
 */
#include "install/silent_output.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

bool write_text(platform::Stream stream, const char* text) {
    return platform::write_stream(stream, text, std::strlen(text));
}

// Tenths of a megabyte as "12.3".
void format_megabytes(char* out, size_t capacity, int64_t bytes) {
    // Dividing by 100,000 gives whole tenths, cut and not rounded: 3,456,789 bytes make 34,
    // printed as "3.4". A negative count prints as "0.0".
    const int64_t tenths = bytes > 0 ? bytes / 100000 : 0;
    std::snprintf(out, capacity, "%" PRId64 ".%" PRId64, tenths / 10, tenths % 10);
}

}  // namespace

void format_progress(char* out, size_t capacity, int files_copied, int files_total,
                     int64_t bytes_copied, int64_t bytes_total, int files_replaced) {
    if (bytes_total <= 0) {
        std::snprintf(out, capacity, "updating: %d of %d files copied, %d replaced", files_copied,
                      files_total, files_replaced);
        return;
    }
    char done[32];
    char total[32];
    format_megabytes(done, sizeof done, bytes_copied);
    format_megabytes(total, sizeof total, bytes_total);
    std::snprintf(out, capacity, "updating: %d of %d files copied (%s of %s MB), %d replaced",
                  files_copied, files_total, done, total, files_replaced);
}

void escape_controls(char* out, size_t capacity, const char* text) {
    if (capacity == 0) return;
    size_t used = 0;
    // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 names, do not compare as negative
    // and pass through unchanged.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        char piece[8] = {static_cast<char>(*p), 0};
        if (*p < 0x20 || *p == 0x7F) std::snprintf(piece, sizeof piece, "\\x%02X", *p);
        const size_t length = std::strlen(piece);
        // A piece goes in whole or the text ends before it, so an escape is never cut in half, and
        // one byte stays free for the terminator.
        if (used + length >= capacity) break;
        std::memcpy(out + used, piece, length);
        used += length;
    }
    out[used] = '\0';
}

void format_stop_outcome(char* out, size_t capacity, int files_replaced, int files_total) {
    if (files_replaced <= 0)
        std::snprintf(out, capacity, "no file changed");
    else
        std::snprintf(out, capacity, "%d of %d files replaced, the other %d unchanged",
                      files_replaced, files_total, files_total - files_replaced);
}

void format_failure(char* out, size_t capacity, const char* what,
                    const platform::Failure& failure) {
    if (failure.path[0] == '\0' && failure.text[0] == '\0') {
        std::snprintf(out, capacity, "updater: %s", what);
        return;
    }
    // One byte becomes at most four characters ("\x0A"), so the escaped path always fits.
    char path[sizeof failure.path * 4];
    escape_controls(path, sizeof path, failure.path);
    std::snprintf(out, capacity, "updater: %s: %s: %s%s%s%s", what,
                  failure.path[0] != '\0' ? path : "-",
                  failure.text[0] != '\0' ? failure.text : "failed",
                  failure.detail[0] != '\0' ? " (" : "", failure.detail,
                  failure.detail[0] != '\0' ? ")" : "");
}

SilentOutput::SilentOutput() : terminal(platform::stream_is_terminal(platform::Stream::out)) {}

void SilentOutput::progress(int files_copied, int files_total, int64_t bytes_copied,
                            int64_t bytes_total, int files_replaced) {
    if (!terminal) return;
    char line[160];
    format_progress(line, sizeof line, files_copied, files_total, bytes_copied, bytes_total,
                    files_replaced);
    // A step that changed nothing (a held target waited for) redraws nothing.
    if (shown > 0 && std::strcmp(line, last_line) == 0) return;
    std::snprintf(last_line, sizeof last_line, "%s", line);
    // Back to the line's start; spaces cover what a longer line left.
    char text[200];
    const size_t length = std::strlen(line);
    // When 60 characters are showing and the new line has 57, three spaces follow it. The padding
    // is not counted in shown, as blanks need no covering next time.
    const int padding = shown > length ? static_cast<int>(shown - length) : 0;
    std::snprintf(text, sizeof text, "\r%s%*s", line, padding, "");
    write_out(text);
    shown = length;
}

void SilentOutput::end_progress_line() {
    if (shown == 0) return;
    // Cleared before the write, so a second call adds no empty line.
    shown = 0;
    write_out("\n");
}

void SilentOutput::write_out(const char* text) {
    if (write_text(platform::Stream::out, text) || out_failed) return;
    out_failed = true;
    const platform::Failure& failure = platform::last_failure();
    char line[400];
    std::snprintf(line, sizeof line,
                  "updater: standard output cannot be written (%s); the run goes on\n",
                  failure.text[0] != '\0' ? failure.text : "write failed");
    // Written directly: error would first end the progress line and so come back into this method.
    write_text(platform::Stream::err, line);
}

void SilentOutput::result(const char* text) {
    end_progress_line();
    char line[1024];
    std::snprintf(line, sizeof line, "%s\n", text);
    // What the line reports is done whether or not anyone reads it.
    const platform::KeptFailure kept;
    write_out(line);
}

void SilentOutput::failure(const char* what, const char* outcome) {
    char line[1400];
    // The failure is put into text before error is called, because ending the progress line there
    // may fail and leave a newer failure in its place.
    format_failure(line, sizeof line - 1, what, platform::last_failure());
    if (outcome != nullptr) {
        const size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof line - 1 - used, "; %s", outcome);
    }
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
    write_text(platform::Stream::err, line);
}
