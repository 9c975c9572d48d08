// The installation run, one step per frame.
#include <cinttypes>
#include <cstdio>

#include "install/compose_path.h"
#include "install/install_run.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "install/target_checks.h"
#include "platform/platform.h"

namespace {

constexpr const char* PACKAGE_NAME = "update.dat";

bool source_present(const char* name) {
    auto* file = static_cast<std::FILE*>(platform::open_plain_file(name));
    if (file == nullptr) {
        log_failure("open source");
        return false;
    }
    std::fclose(file);
    return true;
}

}  // namespace

INSTALL_RUN::INSTALL_RUN(const INSTALL_TABLE& install_table) : table(install_table) {}

INSTALL_RUN::~INSTALL_RUN() {
    finish();
    platform::source_file_close(package);
}

bool INSTALL_RUN::finish() {
    if (waiting_count == 0) return true;
    const int count = waiting_count;
    waiting_count = 0;
    waiting_bytes = 0;
    const bool flushed = platform::pending_files_flush(waiting, count);
    if (flushed) {
        int64_t bytes = 0;
        for (int i = 0; i < count; ++i) bytes += waiting_sizes[i];
        log_event("durable %d files %" PRId64 " bytes", count, bytes);
    } else {
        log_failure("make durable");
    }
    int failed = -1;
    for (int i = 0; i < count; ++i) {
        platform::PendingFile* copy = waiting[i];
        waiting[i] = nullptr;
        const int index = first_waiting + i;
        if (!flushed || failed >= 0) {
            // Not durable, or behind one that failed: kept back, in order.
            platform::pending_file_discard(copy);
            if (failed < 0) failed = index;
        } else if (platform::pending_file_commit(copy, false)) {
            log_replaced(index, waiting_sizes[i]);
        } else {
            log_failure("replace");
            // A "pics.cfg" that cannot be written is passed over.
            if (!is_pics_cfg_entry(table, index)) failed = index;
        }
    }
    log_sync();
    if (failed < 0) return true;
    // That entry and the ones after it are tried again.
    next = failed + 1;
    return false;
}

void INSTALL_RUN::log_replaced(int index, int64_t bytes) const {
    if (!log_active()) return;
    INSTALL_PATH path;
    const INSTALL_FILE& entry = table.entries[index];
    if (compose_path(path, "%s%s%s", folder, entry.subfolder, entry.file_name))
        log_event("replaced %s %" PRId64 " bytes", path, bytes);
}

StepOutcome INSTALL_RUN::start(const char* readme_file) {
    // Every source must be there; the package is opened here once for the
    // whole run, and a short or damaged one is found before anything is touched.
    for (int i = 0; i < table.count; ++i)
        if (is_readme_entry(table.entries[i]) && !source_present(readme_file))
            return StepOutcome::source_problem;
    platform::source_file_close(package);  // a start tried again
    package = platform::source_file_open(PACKAGE_NAME);
    const size_t header_size = static_cast<size_t>(table.count) * 4;
    bool usable = package != nullptr && platform::source_file_read(package, 0, header.bytes, header_size);
    const int64_t size = platform::source_file_size(package);
    if (usable && !header.complete(table, size)) {
        char problem[160];
        std::snprintf(problem, sizeof problem,
                      "the package is %" PRId64 " bytes, its header announces %" PRId64 " (or a negative size)",
                      size, header.image_offset(table, table.count));
        platform::record_failure(PACKAGE_NAME, problem);
        usable = false;
    }
    if (!usable) {
        log_failure("check package");
        platform::source_file_close(package);
        package = nullptr;
        return StepOutcome::source_problem;
    }
    log_event("package %s %" PRId64 " bytes, %d images of %" PRId64 " bytes: complete", PACKAGE_NAME,
              size, table.count, header.image_offset(table, table.count) - static_cast<int64_t>(header_size));
    return StepOutcome::progressed;
}

StepOutcome INSTALL_RUN::copy_entry(int index, const char* target) {
    // A read-only mark would stop the replacement (the platform leaves
    // links alone and skips a target that is already writable).
    platform::make_writable(target);
    platform::PendingFile* copy = platform::pending_file_create(target);
    if (copy == nullptr) {
        log_failure("create the copy of");
        return StepOutcome::write_problem;
    }
    const int32_t size = header.slot(index);
    bool source_fault = false;
    if (size > 0 && !platform::pending_file_append(copy, package, header.image_offset(table, index),
                                                   size, source_fault)) {
        log_failure(source_fault ? "read the package for" : "write the copy of");
        platform::pending_file_discard(copy);
        return source_fault ? StepOutcome::source_problem : StepOutcome::write_problem;
    }
    platform::pending_file_start_write_back(copy);
    if (waiting_count == 0) first_waiting = index;
    waiting_sizes[waiting_count] = size > 0 ? size : 0;
    waiting[waiting_count++] = copy;
    waiting_bytes += size > 0 ? size : 0;
    return StepOutcome::progressed;
}

STEP_REPORT INSTALL_RUN::step(const char* install_folder, const char* readme_file) {
    STEP_REPORT report;
    report.total = table.count;
    const int n = next;
    INSTALL_PATH path;

    std::snprintf(folder, sizeof folder, "%s", install_folder);
    // The "editor" folder is made once per run, before anything else.
    if (n == 0 && !folder_made) {
        folder_made = true;
        if (compose_path(path, "%s/editor", install_folder)) platform::make_folder(path);
    }
    if (n == 0) {
        report.outcome = start(readme_file);
        if (report.outcome != StepOutcome::progressed) return report;
    }
    // The targets are checked before the first of them is touched, and
    // again after a failure, for the folder the run resumes in.
    if (!targets_checked) {
        if (!targets_can_be_written(table, n - 1, install_folder, header, readme_file)) {
            log_failure("check targets");
            report.outcome = StepOutcome::write_problem;
            return report;
        }
        targets_checked = true;
    }

    if (n > table.count) {
        // The version is recorded only once the last copy is durable; a
        // version that could not be stored is a failed run, not a success.
        if (!finish())
            report.outcome = StepOutcome::write_problem;
        else if (!registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT))
            report.outcome = StepOutcome::write_problem;
        else
            report.outcome = StepOutcome::completed;
        if (report.outcome == StepOutcome::completed) log_event("version-recorded %s", NEW_VERSION_TEXT);
        else log_failure("record Version");
        if (report.outcome != StepOutcome::completed) targets_checked = false;
        return report;
    }

    if (n > 0) {
        const int e = n - 1;
        const INSTALL_FILE& entry = table.entries[e];
        if (!compose_path(path, "%s%s%s", install_folder, entry.subfolder, entry.file_name)) {
            report.outcome = StepOutcome::write_problem;
        } else if (is_readme_entry(entry)) {
            // Moved, not copied: the copies waiting go first, in table order.
            if (!finish()) {
                report.outcome = StepOutcome::write_problem;
            } else {
                platform::make_writable(path);
                platform::remove_file(path);
                platform::make_writable(readme_file);
                if (platform::move_no_replace(readme_file, path)) {
                    log_event("replaced %s (moved from %s)", path, readme_file);
                } else {
                    log_failure("move the readme onto");
                    report.outcome = StepOutcome::write_problem;
                }
            }
        } else {
            report.outcome = copy_entry(e, path);
            // A "pics.cfg" that cannot be written is passed over; the copies
            // waiting are committed first, so a group holds no gap.
            if (report.outcome == StepOutcome::write_problem && is_pics_cfg_entry(entry))
                report.outcome = finish() ? StepOutcome::progressed : StepOutcome::write_problem;
            if (report.outcome == StepOutcome::progressed &&
                waiting_group_full(waiting_count, waiting_bytes) && !finish())
                report.outcome = StepOutcome::write_problem;
        }
        if (report.outcome != StepOutcome::progressed) {
            // Nothing is left half-done while the wizard shows the failure;
            // a copy that cannot be committed is where the run resumes.
            finish();
            targets_checked = false;
            return report;
        }
    }

    report.outcome = StepOutcome::progressed;
    report.done = n;
    ++next;
    return report;
}
