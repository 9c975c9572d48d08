// The program's options, each read as a whole argument: "-silent", "-log
// FILE", the usage ("--help", "-h", "/?") and "--version". "-pack" keeps its
// first rule: it counts wherever it occurs, also inside a longer argument.
// The wizard ignores every other argument; a run without a window refuses
// them before it touches anything.
#pragma once

#include <string>

struct ProgramOptions {
    bool pack = false;
    bool silent = false;
    bool help = false;     // "--help", "-h" or "/?": the usage, and nothing else
    bool version = false;  // "--version": the version, and nothing else
    const char* log_file = nullptr;  // null without "-log FILE"
    bool log_without_file = false;   // a "-log" with no file name after it
    // The first argument that is none of the above; null when there is none.
    const char* unknown = nullptr;
};

// Reads the arguments after the program's name (argv[1] to argv[argc - 1]).
ProgramOptions read_options(int argc, const char* const* argv);

// What "--help" prints: the options, the exit codes and where the log is
// (log_path: the program's own log, or null when the system names no place
// for it). Lines end in "\n".
std::string usage_text(const char* log_path);
// What "--version" prints: "updater 1.0.0\n".
std::string version_text();
