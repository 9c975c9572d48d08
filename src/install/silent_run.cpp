// The run without a window: the wizard's lookup and installation run, one
// step after the other, with the outcome turned into an exit code.
#include "install/silent_run.h"

#include <cstdio>

#include "install/install_run.h"
#include "install/installation.h"
#include "install/package.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "install/silent_output.h"
#include "platform/platform.h"

namespace {

// The exit code of a run stopped by a signal, as a shell gives it to a
// program the signal ended.
int interrupted_exit(int signal) { return 128 + signal; }

// The run stops between two files: the copies not yet moved over their
// targets are dropped, so each target is old or new and Version is untouched.
int stop_interrupted(InstallRun* run, int total, SilentOutput& output) {
    const int signal = platform::interruption();
    if (run != nullptr) run->drop_waiting();
    char outcome[160];
    format_stop_outcome(outcome, sizeof outcome, run != nullptr ? run->replaced() : 0, total);
    log_event("interrupted by %s: %s", platform::interruption_name(signal), outcome);
    output.end_progress_line();
    char line[300];
    std::snprintf(line, sizeof line, "updater: interrupted by %s; %s",
                  platform::interruption_name(signal), outcome);
    output.error(line);
    return interrupted_exit(signal);
}

const char* source_problem_text(PackageFault fault) {
    switch (fault) {
    case PackageFault::changed: return "the update package changed";
    case PackageFault::being_written:
        return "another program is writing the update package: close it";
    case PackageFault::none: break;
    }
    return "the package is missing, short or damaged";
}

int update(const InstallTable& table, const char* readme_file, SilentOutput& output) {
    platform::clear_failure();
    const InstallationLookup found = look_up_installation();
    if (platform::interruption() != 0) return stop_interrupted(nullptr, table.count, output);
    if (found.result != LookupResult::found) {
        output.failure("no installation found");
        return SILENT_NOT_INSTALLED;
    }

    InstallRun run(table);
    run.set_notice_sink(
        [](const char* line, void* context) { static_cast<SilentOutput*>(context)->error(line); },
        &output);
    char outcome[160];
    for (;;) {
        // A target another program holds is tried again at its time, not
        // in a loop meanwhile.
        platform::sleep_ms(run.ms_until_next_try());
        // Between two files: a stop asked for by a signal is answered here.
        if (platform::interruption() != 0) return stop_interrupted(&run, table.count, output);
        platform::clear_failure();
        const StepReport report = run.step(found.folder, readme_file);
        switch (report.outcome) {
        case StepOutcome::progressed:
            if (report.done > 0)
                output.progress(report.done, report.total, report.bytes_done, report.bytes_total,
                                report.replaced);
            break;
        case StepOutcome::completed: {
            char folder[INSTALL_TEXT_SIZE * 4];
            escape_controls(folder, sizeof folder, found.folder);
            char line[1000];
            std::snprintf(line, sizeof line, "updated %s: %d files, %s recorded", folder,
                          table.count, NEW_VERSION_TEXT);
            output.result(line);
            return SILENT_UPDATED;
        }
        case StepOutcome::source_problem:
            format_stop_outcome(outcome, sizeof outcome, run.replaced(), table.count);
            output.failure(source_problem_text(report.package_fault), outcome);
            return SILENT_SOURCE_PROBLEM;
        case StepOutcome::write_problem:
            format_stop_outcome(outcome, sizeof outcome, run.replaced(), table.count);
            output.failure("a target cannot be written", outcome);
            return SILENT_TARGET_PROBLEM;
        case StepOutcome::already_running:
            output.failure("an update is already running");
            return SILENT_ALREADY_RUNNING;
        }
    }
}

}  // namespace

int run_silent(const SilentRequest& request) {
    // A program without a console of its own speaks through its caller's.
    platform::attach_parent_console();
    SilentOutput output;
    if (request.unknown != nullptr) {
        char option[1200];
        escape_controls(option, sizeof option, request.unknown);
        char line[1400];
        std::snprintf(line, sizeof line,
                      "updater: unknown option '%s' (with -silent: -log FILE and -pack)", option);
        output.error(line);
        return SILENT_OTHER_FAILURE;
    }
    if (request.log_without_file) {
        output.error("updater: -log needs a file name: -log FILE");
        return SILENT_OTHER_FAILURE;
    }
    if (request.log_file != nullptr) log_open(request.log_file, true);
    else log_open_default();
    log_start(request.argc, request.argv);
    output.name_log(log_path());
    int code = SILENT_OTHER_FAILURE;
    if (request.pack) {
        platform::clear_failure();
        code = pack_update_package() ? SILENT_UPDATED : SILENT_OTHER_FAILURE;
        if (code != SILENT_UPDATED) output.failure("packing failed");
    } else {
        code = update(request.table != nullptr ? *request.table : shipped_install_table(),
                      request.readme_file != nullptr ? request.readme_file : "", output);
    }
    log_event("exit %d", code);
    log_sync();
    log_close();
    return code;
}
