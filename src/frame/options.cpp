/*
 * Turns the command line into a ProgramOptions and builds the texts for the usage and the version.
 * Reading never fails or prints: a missing file name or an unknown argument is only recorded for
 * the caller to judge.
 */
#include "frame/options.h"

#include <cstring>

#ifndef UPDATER_VERSION
// Used when the build defines no version of its own.
#define UPDATER_VERSION "unknown"
#endif

// The log file and the unknown argument are kept as pointers into argv, not copies, so argv must
// outlive the result. Whatever follows "-log" is taken as its file name: "-log -silent" logs to a
// file called "-silent" and does not set silent.
ProgramOptions read_options(int argc, const char* const* argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-silent") == 0) {
            options.silent = true;
        } else if (std::strcmp(argument, "-log") == 0) {
            // The file name is no option: a log named "my-pack.log" packs nothing.
            if (i + 1 < argc) options.log_file = argv[++i];
            else options.log_without_file = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
                   std::strcmp(argument, "/?") == 0) {
            options.help = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            options.version = true;
        } else if (std::strstr(argument, "-pack") != nullptr) {
            // Tested after the exact options and anywhere in the argument, so "my-package" sets
            // pack too and is not counted as unknown.
            options.pack = true;
        } else if (options.unknown == nullptr) {
            // Later unknown arguments are dropped; the first one is kept.
            options.unknown = argument;
        }
    }
    return options;
}

std::string usage_text(const char* log_path) {
    std::string text =
        "Usage: updater [-silent] [-log FILE] [-pack]\n"
        "Start it in the folder that holds update.dat and the seven fonts.\n"
        "\n"
        "  (no option)     the update wizard, in a window\n"
        "  -silent         the same update with no window; the exit code tells the result\n"
        "  -log FILE       the run's log goes to FILE (appended) instead of the program's own\n"
        "  -pack           builds update.dat from the 46 files in this folder\n"
        "  --help, -h, /?  this text\n"
        "  --version       the program's version\n"
        "\n"
        "Exit codes:\n"
        "  0  updated: all 46 files new, Version recorded (with -pack: packed)\n"
        "  1  anything else: an unknown option with -silent, a failed packing\n"
        "  2  no installation found\n"
        "  3  the package is missing, short or damaged, or another program is writing it\n"
        "  4  a target cannot be written\n"
        "\n";
    // The path goes on an indented line of its own, whatever its length.
    if (log_path != nullptr) {
        text += "Without -log every run writes its log to\n  ";
        text += log_path;
        text += "\n";
    } else {
        text += "This system names no folder for the program's own log: only -log writes one.\n";
    }
    return text;
}

std::string version_text() { return std::string("updater ") + UPDATER_VERSION + "\n"; }
