// The wizard's side of the installation: install/ does the work, the wizard
// turns what it reports into pages and draws the progress bar.
#include <cstdio>

#include "install/installation.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

bool UPDATER::find_installation() {
    const InstallationLookup found = look_up_installation();
    // A lookup that fails part-way leaves what it read before the failure.
    if (found.version_read())
        std::snprintf(installed_version, sizeof installed_version, "%s", found.version);
    if (found.folder_read())
        std::snprintf(install_folder, sizeof install_folder, "%s", found.folder);
    return found.result == LookupResult::found;
}

void UPDATER::install_step() {
    if (install_run == nullptr)
        install_run = std::make_unique<InstallRun>(
            install_table != nullptr ? *install_table : shipped_install_table());
    const StepReport report = install_run->step(install_folder, MSG_README_FILE[language]);
    file_counter = static_cast<int16_t>(install_run->position());
    switch (report.outcome) {
    case StepOutcome::progressed: draw_progress_bar(report.done, report.total); break;
    case StepOutcome::completed: go_to(PAGE_COMPLETED); break;
    case StepOutcome::source_problem: go_to(PAGE_SOURCE_ERROR); break;
    case StepOutcome::write_problem: go_to(PAGE_WRITE_ERROR); break;
    }
}

void UPDATER::draw_progress_bar(int n, int total) {
    if (total <= 0) return;
    progress_done = n;
    progress_total = total;
    const int32_t w = n * (bar_width - 20) / total;
    draw_rect(static_cast<int16_t>(bar_x + 10), static_cast<int16_t>(bar_y + 10),
              static_cast<int16_t>(bar_x + 10 + w), static_cast<int16_t>(bar_y + 30), RECT_FILL, 31,
              COLOUR_UNDERNEATH);
}

void UPDATER::open_readme() { open_install_readme(install_folder); }

bool UPDATER::delete_quickstart_files() {
    ::delete_quickstart_files(install_folder);
    return true;
}
