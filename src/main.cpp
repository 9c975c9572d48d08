// The program: reads its options; with -silent runs without a window,
// otherwise picks the backend, joins the arguments into one argument text
// and runs the wizard.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "frame/entry.h"
#include "frame/options.h"
#include "install/run_log.h"
#include "install/silent_run.h"
#include "platform/platform.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

int main(int argc_given, char** argv_given) {
    // A closed pipe (the log, standard output) fails a write instead of
    // ending the program.
    platform::ignore_broken_pipes();
    // The arguments as the program holds texts (UTF-8 on Windows too).
    const std::vector<std::string> held = platform::program_arguments(argc_given, argv_given);
    std::vector<const char*> pointers;
    for (const std::string& argument : held) pointers.push_back(argument.c_str());
    const int argc = static_cast<int>(pointers.size());
    const char* const* argv = pointers.data();
    const ProgramOptions options = read_options(argc, argv);
    // Ctrl-C, SIGTERM and a hang-up stop an update between two files
    // (packing is left to end as it always has).
    if (!options.pack) platform::catch_interruptions();
    if (options.silent) {
        // No backend at all: nothing can open a window or load a display library.
        SilentRequest request;
        request.pack = options.pack;
        request.log_file = options.log_file;
        request.unknown = options.unknown;
        request.argc = argc;
        request.argv = argv;
        request.readme_file = MSG_README_FILE[0];
        return run_silent(request);
    }
    const char* chosen = std::getenv("UPDATER_BACKEND");
    const char* name =
        (chosen != nullptr && *chosen != '\0') ? chosen : platform::default_backend_name();
    if (!platform::select_backend(name)) return 2;
    // A log that cannot be written is passed over in silence: the window is
    // where this run speaks.
    if (options.log_file != nullptr) log_open(options.log_file, false);
    log_start(argc, argv);
    const std::string arguments = argument_text(argc, argv);
    const int code = frame::run_program(
        arguments.c_str(), []() -> QMIO* { return new (std::nothrow) UPDATER(); },
        [](QMIO* app) { delete static_cast<UPDATER*>(app); });
    if (const int signal = platform::interruption())
        log_event("interrupted by %s", platform::interruption_name(signal));
    log_event("exit %d", code);
    log_sync();
    log_close();
    return code;
}
