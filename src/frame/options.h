// The program's options, each read as a whole argument: "-silent" and
// "-log FILE". "-pack" keeps its first rule: it counts wherever it occurs,
// also inside a longer argument. The wizard ignores every other argument;
// a run without a window refuses them before it touches anything.
#pragma once

#include <string>

struct ProgramOptions {
    bool pack = false;
    bool silent = false;
    const char* log_file = nullptr;  // null without "-log FILE"
    // The first argument that is none of the above (or a "-log" with no
    // file name after it); null when there is none.
    const char* unknown = nullptr;
};

// Reads the arguments after the program's name (argv[1] to argv[argc - 1]).
ProgramOptions read_options(int argc, const char* const* argv);

// The argument text the wizard is given: the arguments after the program's
// name joined by spaces, the log's file name left out (so that the "-pack"
// test does not find it there).
std::string argument_text(int argc, const char* const* argv);
