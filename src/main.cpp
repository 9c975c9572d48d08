// The program: reads its options; answers --help and --version; with
// -silent runs without a window, otherwise picks the backend and runs the
// wizard with the options read. Every run that works keeps a log: the file
// -log names, else the program's own.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "frame/entry.h"
#include "frame/options.h"
#include "install/run_log.h"
#include "install/silent_run.h"
#include "platform/cp1252_text.h"
#include "platform/platform.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

namespace {

// The usage or the version on standard output; a program started with no
// console to write to (from the desktop on Windows) shows it in a box.
int tell(const std::string& text) {
    if (platform::attach_parent_console()) {
        platform::write_stream(platform::Stream::out, text.data(), text.size());
        return 0;
    }
    if (!platform::select_backend(platform::default_backend_name())) return 0;
    // A box shows the program's own code page; a path may hold more.
    const std::string shown =
        platform::PATHS_ARE_UTF8 ? platform::utf8_to_cp1252(text.c_str()) : text;
    platform::backend().message_box("updater", shown.c_str());
    return 0;
}

}  // namespace

int main(int argc_given, char** argv_given) {
    // First of all: from here on no DLL comes from the program's own folder.
    platform::restrict_library_search();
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
    if (options.help) {
        char log[1100];
        return tell(usage_text(default_log_path(log, sizeof log, false) ? log : nullptr));
    }
    if (options.version) return tell(version_text());
    // Ctrl-C, SIGTERM and a hang-up stop an update between two files
    // (packing is left to end as it always has).
    if (!options.pack) platform::catch_interruptions();
    if (options.silent) {
        // No backend at all: nothing can open a window or load a display library.
        SilentRequest request;
        request.pack = options.pack;
        request.log_file = options.log_file;
        request.log_without_file = options.log_without_file;
        request.unknown = options.unknown;
        request.argc = argc;
        request.argv = argv;
        request.readme_file = MSG_README_FILE[0];
        return run_silent(request);
    }
    const char* chosen = std::getenv("UPDATER_BACKEND");
    const char* name =
        (chosen != nullptr && *chosen != '\0') ? chosen : platform::default_backend_name();
    // Open before the frame starts, so a failure before the first page
    // (display, fonts, window, package) is in it too. A log that cannot be
    // written is passed over in silence: the window is where this run speaks.
    if (options.log_file != nullptr) log_open(options.log_file, false);
    else log_open_default();
    log_start(argc, argv);
    if (!platform::select_backend(name)) {
        log_event("failed start the window system: %s: it cannot start here", name);
        log_event("exit 2");
        log_close();
        return 2;
    }
    const int code = frame::run_program(
        options, []() -> QMIO* { return new (std::nothrow) UPDATER(); },
        [](QMIO* app) { delete static_cast<UPDATER*>(app); });
    if (const int signal = platform::interruption())
        log_event("interrupted by %s", platform::interruption_name(signal));
    log_event("exit %d", code);
    log_sync();
    log_close();
    return code;
}
