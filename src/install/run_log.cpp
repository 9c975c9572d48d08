// The run's log file: each line is formatted whole and handed to the system
// with one write, so a crash of the program leaves every line before it.
#include "install/run_log.h"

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

void say_problem(const char* what) {
    if (!tell || told) return;
    told = true;
    const platform::Failure& failure = platform::last_failure();
    char line[1200];
    std::snprintf(line, sizeof line,
                  "updater: the log %s cannot be written (%s); the run goes on without it\n", what,
                  failure.text[0] != '\0' ? failure.text : "write failed");
    platform::write_stream(platform::Stream::err, line, std::strlen(line));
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
    // The run's own failure, which this line may report, outlives a failed write.
    const platform::Failure kept = platform::last_failure();
    if (!platform::line_file_write(log_file, line.data(), line.size())) {
        say_problem("file");
        platform::restore_failure(kept);
    }
}

}  // namespace

void log_open(const char* path, bool tell_problems) {
    log_close();
    tell = tell_problems;
    told = false;
    log_file = platform::line_file_open(path);
    if (log_file != nullptr) open_path = path;
    if (log_file == nullptr) {
        // The failure names the file; said once, then the run goes on.
        char what[800];
        escape_controls(what, sizeof what, path);
        say_problem(what);
    }
}

void log_close() {
    platform::line_file_close(log_file);
    log_file = nullptr;
    open_path.clear();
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
