// One step of the installation run.
#include <cstdio>

#include "install/compose_path.h"
#include "install/install_run.h"
#include "install/package.h"
#include "install/registry.h"
#include "platform/platform.h"

namespace {

bool source_present(const char* name) {
    std::FILE* file = std::fopen(name, "r");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

INSTALL_RUN::INSTALL_RUN(const INSTALL_TABLE& install_table) : table(install_table) {}

STEP_REPORT INSTALL_RUN::step(const char* install_folder, const char* readme_file) {
    STEP_REPORT report;
    report.total = table.count;
    const int n = next;
    INSTALL_PATH path;

    // The "editor" folder is made once per run, before anything else.
    if (n == 0 && !folder_made) {
        folder_made = true;
        if (compose_path(path, "%s/editor", install_folder)) platform::make_folder(path);
    }

    if (n > table.count) {
        // A version that could not be stored is a failed run, not a success.
        report.outcome = registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT)
                             ? StepOutcome::completed
                             : StepOutcome::write_problem;
        return report;
    }

    if (n == 0) {
        for (int i = 0; i < table.count; ++i) {
            const char* source = is_readme_entry(table.entries[i]) ? readme_file : "update.dat";
            if (!source_present(source)) {
                report.outcome = StepOutcome::source_problem;
                return report;
            }
        }
        // A short or damaged package is found before anything is touched.
        if (!package_is_complete(table)) {
            report.outcome = StepOutcome::source_problem;
            return report;
        }
    } else {
        const int e = n - 1;
        const INSTALL_FILE& entry = table.entries[e];
        if (!compose_path(path, "%s%s%s", install_folder, entry.subfolder, entry.file_name)) {
            report.outcome = StepOutcome::write_problem;
            return report;
        }
        if (is_readme_entry(entry)) {
            platform::make_writable(path);
            platform::remove_file(path);
            platform::make_writable(readme_file);
            if (!platform::move_no_replace(readme_file, path)) {
                report.outcome = StepOutcome::write_problem;
                return report;
            }
        } else {
            platform::make_writable(path);
            bool source_problem = false;
            if (!replace_with_entry(table, e, path, source_problem)) {
                if (source_problem) {
                    report.outcome = StepOutcome::source_problem;
                    return report;
                }
                // A "pics.cfg" that cannot be written is passed over.
                if (!is_pics_cfg_entry(entry)) {
                    report.outcome = StepOutcome::write_problem;
                    return report;
                }
            }
        }
    }

    report.outcome = StepOutcome::progressed;
    report.done = n;
    ++next;
    return report;
}
