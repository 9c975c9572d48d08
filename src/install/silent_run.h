// The program started with "-silent": the same lookup and the same
// installation run as the wizard's, with no window, no message box and no
// readme opened, ending with an exit code a script can act on.
#pragma once

#include "install/file_table.h"

// The exit codes, the same on every system.
enum SilentExit : int {
    SILENT_UPDATED = 0,         // every file new, Version recorded
    SILENT_OTHER_FAILURE = 1,   // anything else: an unknown option, a failed packing
    SILENT_NOT_INSTALLED = 2,   // no installation found
    SILENT_SOURCE_PROBLEM = 3,  // the package is missing, short or damaged
    SILENT_TARGET_PROBLEM = 4,  // a target cannot be written
    SILENT_ALREADY_RUNNING = 5,  // another updater is updating the installation; nothing touched
};

struct SilentRequest {
    bool pack = false;
    const char* log_file = nullptr;  // "-log FILE"; null: the program's own log
    bool log_without_file = false;   // "-log" with no file name: refused
    const char* unknown = nullptr;   // an argument no option names: refused
    int argc = 0;                    // the whole command line, for the log
    const char* const* argv = nullptr;
    const char* readme_file = nullptr;    // the source of readme entries
    const InstallTable* table = nullptr;  // null: the shipped table
};

// The whole run: refuses an unknown option before anything is touched,
// opens the log (the one named, else the program's own), packs or updates,
// and gives the exit code. A failure's line names the log.
int run_silent(const SilentRequest& request);
