// The wizard's side of the installation: install/ does the work, the wizard
// turns what it reports into pages and draws the progress bar.
#include <cstdio>

#include "install/installation.h"
#include "install/silent_run.h"
#include "platform/platform.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

// Turns what the install code reports into wizard state. find_installation fills the version and
// folder texts, and install_step passes that folder to the run, one step per call, then moves the
// progress bar, changes page or ends the program. On a failure the details are captured before
// go_to, because go_to redraws at once and the error page explains what was captured.
bool UPDATER::find_installation() {
    const InstallationLookup found = look_up_installation();
    // A lookup that fails part-way leaves what it read before the failure.
    if (found.version_read())
        std::snprintf(installed_version, sizeof installed_version, "%s", found.version);
    if (found.folder_read())
        std::snprintf(install_folder, sizeof install_folder, "%s", found.folder);
    if (found.result != LookupResult::found)
        capture_failure(FailurePage::not_installed, found.problem);
    return found.result == LookupResult::found;
}

void UPDATER::install_step() {
    // The run is made on the first step and kept, so later calls carry on from its position; a
    // table set after that has no effect on it.
    if (install_run == nullptr)
        install_run = std::make_unique<InstallRun>(
            install_table != nullptr ? *install_table : shipped_install_table());
    const StepReport report = install_run->step(install_folder, MSG_README_FILE[language]);
    file_counter = static_cast<int16_t>(install_run->position());
    switch (report.outcome) {
    case StepOutcome::progressed:
        // Drawn when it changes (a frame that draws nothing new may sleep).
        if (report.done != bar_shown) draw_progress_bar(report.done, report.total);
        bar_shown = report.done;
        break;
    case StepOutcome::completed: go_to(PAGE_COMPLETED); break;
    case StepOutcome::source_problem:
        capture_failure(FailurePage::source_error);
        // Must come after capture_failure, which resets package_fault to none, and before go_to,
        // which draws the page.
        captured_failure.package_fault = report.package_fault;
        go_to(PAGE_SOURCE_ERROR);
        break;
    case StepOutcome::write_problem:
        capture_failure(FailurePage::write_error, LookupProblem::none, report.room);
        go_to(PAGE_WRITE_ERROR);
        break;
    case StepOutcome::already_running: {
        // The other program's run goes on; this one ends, nothing touched.
        message_box("Error",
                    "An update of this game is already running: another updater was started "
                    "on it. This one ends without changing anything.");
        set_exit_code(SILENT_ALREADY_RUNNING);
        done = true;
        break;
    }
    }
}

void UPDATER::capture_failure(FailurePage failure_page, LookupProblem lookup,
                              const RoomShortfall& room) {
    captured_failure.page = failure_page;
    captured_failure.lookup = lookup;
    // Takes whatever failure was recorded last, so the capture belongs ahead of further work that
    // might record another.
    captured_failure.failure = platform::last_failure();
    captured_failure.error_class = platform::error_class(captured_failure.failure.code);
    captured_failure.room = room;
    captured_failure.package_fault = PackageFault::none;
}

int16_t page_of(FailurePage failure_page) {
    switch (failure_page) {
    case FailurePage::not_installed: return PAGE_NOT_INSTALLED;
    case FailurePage::source_error: return PAGE_SOURCE_ERROR;
    case FailurePage::write_error: return PAGE_WRITE_ERROR;
    case FailurePage::none: break;
    }
    return -1;
}

void UPDATER::draw_progress_bar(int n, int total) {
    // A total of zero would divide by zero below; the recorded progress is left as it was.
    if (total <= 0) return;
    progress_done = n;
    progress_total = total;
    const PlacedBox& frame = progress_frame;
    // The 20 is a margin of 10 on either side. Multiplying first keeps the fraction: with a frame
    // 320 wide, 3 files of 12 give 3 * 300 / 12 = 75 pixels, where 3 / 12 alone would give 0.
    const int32_t w = n * (frame.width - 20) / total;
    draw_rect(static_cast<int16_t>(frame.x + 10), static_cast<int16_t>(frame.y + 10),
              static_cast<int16_t>(frame.x + 10 + w), static_cast<int16_t>(frame.y + 30), RECT_FILL,
              31, COLOUR_UNDERNEATH);
}

void UPDATER::open_readme() { open_install_readme(install_folder); }

bool UPDATER::delete_quickstart_files() {
    ::delete_quickstart_files(install_folder);
    return true;
}
