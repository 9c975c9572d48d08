// The run's log file: each line is formatted whole and handed to the system
// with one write, so a crash of the program leaves every line before it.
#include "install/run_log.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "install/silent_output.h"
#include "platform/platform.h"

#ifndef UPDATER_VERSION
#define UPDATER_VERSION "unknown"
#endif

namespace {

platform::LineFile* log_file = nullptr;
std::string open_path;
bool tell = false;
bool told = false;
uint64_t limit = 0;  // the bound of the program's own log; 0: none

// A line's time stamp and the space after it ("2026-12-16T16:40:01.123Z ").
constexpr size_t STAMP_LENGTH = 25;

// The size of the file at path; 0 when there is none (or it is no plain file).
uint64_t file_size(const char* path) {
    platform::PathInfo info;
    if (!platform::path_info(path, info) || info.kind != platform::PathKind::plain_file) return 0;
    return info.size;
}

// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path) {
    size_t end = path.find_last_of(platform::PATH_SEPARATOR == '\\' ? "\\/" : "/");
    if (end == std::string::npos) return ".";
    if (end == 0) return path.substr(0, 1);
    return path.substr(0, end);
}

// True when the line starting at text[at] opens a run ("<time> start ...").
bool opens_run(const std::string& text, size_t at) {
    return at + STAMP_LENGTH + 6 <= text.size() &&
           text.compare(at + STAMP_LENGTH - 1, 7, " start ") == 0;
}

// Rewrites the log at path holding only its newest whole runs that fit in
// keep bytes (the newest whole lines when its last run alone does not): the
// new content is written aside, forced to the disk and moved over the old
// file in one step, so a crash leaves one or the other. False when it could
// not be rewritten (the file is then as it was).
bool keep_newest_runs(const std::string& path, uint64_t keep) {
    platform::SourceFile* source = platform::source_file_open(path.c_str());
    if (source == nullptr) return false;
    const int64_t size = platform::source_file_size(source);
    if (size < 0) {
        platform::source_file_close(source);
        return false;
    }
    const uint64_t length = std::min<uint64_t>(keep, static_cast<uint64_t>(size));
    std::string tail(static_cast<size_t>(length), '\0');
    const bool read = length == 0 || platform::source_file_read(
                                         source, size - static_cast<int64_t>(length),
                                         tail.data(), tail.size());
    platform::source_file_close(source);
    if (!read) return false;
    // Whole lines only: the one the window cut into is dropped, and so is
    // a last one without its end.
    size_t first = 0;
    if (length < static_cast<uint64_t>(size)) {
        const size_t end = tail.find('\n');
        first = end == std::string::npos ? tail.size() : end + 1;
    }
    const size_t last_end = tail.rfind('\n');
    tail.resize(last_end == std::string::npos || last_end < first ? first : last_end + 1);
    // From the oldest run that starts inside, so no run is kept in part.
    for (size_t at = first; at < tail.size();) {
        if (opens_run(tail, at)) {
            first = at;
            break;
        }
        const size_t end = tail.find('\n', at);
        at = end == std::string::npos ? tail.size() : end + 1;
    }
    platform::PendingFile* aside = platform::pending_file_create(path.c_str());
    if (aside == nullptr) return false;
    const size_t kept = tail.size() - first;
    std::FILE* stream = platform::pending_file_stream(aside);
    if (kept > 0 && std::fwrite(tail.data() + first, 1, kept, stream) != kept) {
        platform::pending_file_discard(aside);
        return false;
    }
    if (!platform::pending_file_commit(aside, true)) return false;
    return platform::flush_folder_entries(folder_of(path).c_str());
}

// Makes the program's own log hold at most keep bytes, reopening it when it
// was open (the old file is gone once the new one is moved over it).
void shorten(uint64_t keep) {
    const bool was_open = log_file != nullptr;
    platform::line_file_close(log_file);
    log_file = nullptr;
    keep_newest_runs(open_path, keep);
    if (was_open) log_file = platform::line_file_open(open_path.c_str());
}

void say_problem(const char* what) {
    if (!tell || told) return;
    told = true;
    const platform::Failure& failure = platform::last_failure();
    char line[1200];
    std::snprintf(line, sizeof line,
                  "updater: the log %s cannot be written (%s); the run goes on without it", what,
                  failure.text[0] != '\0' ? failure.text : "write failed");
    platform::write_line(platform::Stream::err, line);
}

// Length of the UTF-8 sequence starting at text, or 0 when it is none.
size_t utf8_length(const unsigned char* text) {
    const unsigned char lead = text[0];
    size_t length = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000;
    else return 0;
    uint32_t code = lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (text[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The text as a log can hold it: valid UTF-8 with no control characters.
void append_clean(std::string& out, const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        if (*p >= 0x20 && *p < 0x7F) {
            out += static_cast<char>(*p++);
            continue;
        }
        const size_t length = *p >= 0x80 ? utf8_length(p) : 0;
        if (length > 0) {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", *p++);
        out += escaped;
    }
}

void append_time(std::string& out) {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{now - day};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    out += text;
}

void write_line(const char* text) {
    if (log_file == nullptr) return;
    std::string line;
    append_time(line);
    line += ' ';
    append_clean(line, text);
    line += '\n';
    // The log's own failures must not take the place of the failure the run
    // is reporting (which a failed line is often about).
    const platform::KeptFailure kept;
    if (limit != 0) {
        // Others may write the file too: its size is read, not counted.
        if (file_size(open_path.c_str()) + line.size() > limit) shorten(limit / 2);
        if (log_file == nullptr || file_size(open_path.c_str()) + line.size() > limit) return;
    }
    if (!platform::line_file_write(log_file, line.data(), line.size())) say_problem("file");
}

}  // namespace

void log_open(const char* path, bool tell_problems) {
    log_close();
    tell = tell_problems;
    told = false;
    limit = 0;
    log_file = platform::line_file_open(path);
    if (log_file != nullptr) open_path = path;
    if (log_file == nullptr) {
        // The failure names the file; said once, then the run goes on.
        char what[800];
        escape_controls(what, sizeof what, path);
        say_problem(what);
    }
}

void log_open_bounded(const char* path, uint64_t bound) {
    log_close();
    tell = false;
    told = false;
    open_path = path;
    // A run writes a few kilobytes (a line per file): one that starts with
    // this much room seldom has to shorten the file while it runs.
    if (file_size(path) + bound / 16 > bound) shorten(bound / 2);
    log_file = platform::line_file_open(path);
    if (log_file == nullptr) {
        open_path.clear();
        return;
    }
    limit = bound;
}

bool default_log_path(char* out, size_t capacity, bool make) {
    char folder[1024];
    if (!platform::state_folder(folder, sizeof folder, make)) return false;
    const int length =
        std::snprintf(out, capacity, "%s%cupdater.log", folder, platform::PATH_SEPARATOR);
    return length > 0 && static_cast<size_t>(length) < capacity;
}

void log_open_default() {
    char path[1100];
    log_close();
    if (default_log_path(path, sizeof path, true)) log_open_bounded(path, DEFAULT_LOG_BOUND);
}

void log_close() {
    platform::line_file_close(log_file);
    log_file = nullptr;
    open_path.clear();
    limit = 0;
}

bool log_active() { return log_file != nullptr; }

const char* log_path() { return log_file != nullptr ? open_path.c_str() : nullptr; }

void log_event(const char* format, ...) {
    if (log_file == nullptr) return;
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    write_line(text);
}

void log_failure(const char* what) {
    if (log_file == nullptr) return;
    const platform::Failure& failure = platform::last_failure();
    char cause[600];
    if (failure.code != 0)
        std::snprintf(cause, sizeof cause, "error %ld: %s", failure.code, failure.text);
    else
        std::snprintf(cause, sizeof cause, "%s",
                      failure.text[0] != '\0' ? failure.text : "no cause known");
    log_event("failed %s: %s: %s%s%s%s", what, failure.path[0] != '\0' ? failure.path : "-", cause,
              failure.detail[0] != '\0' ? " (" : "", failure.detail,
              failure.detail[0] != '\0' ? ")" : "");
}

void log_sync() {
    if (log_file != nullptr) platform::line_file_sync(log_file);
}

void log_start(int argc, const char* const* argv) {
    if (log_file == nullptr) return;
    char system[200];
    platform::system_description(system, sizeof system);
    log_event("start updater %s on %s", UPDATER_VERSION, system);
    // Each argument as given; one holding a space or a quote is quoted.
    std::string line = "command-line";
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        line += ' ';
        const bool quote = *argument == '\0' || std::strpbrk(argument, " \t\"") != nullptr;
        if (!quote) {
            line += argument;
            continue;
        }
        line += '"';
        for (const char* p = argument; *p != '\0'; ++p) {
            if (*p == '"' || *p == '\\') line += '\\';
            line += *p;
        }
        line += '"';
    }
    write_line(line.c_str());
    char folder[1024];
    if (platform::working_folder(folder, sizeof folder)) log_event("working-folder %s", folder);
    else log_event("working-folder (unknown)");
}
