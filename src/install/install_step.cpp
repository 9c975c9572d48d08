// The installation run, one step per frame.
#include <algorithm>
#include <cstdio>

#include "install/compose_path.h"
#include "install/install_run.h"
#include "install/registry.h"
#include "install/target_checks.h"
#include "platform/platform.h"

namespace {

constexpr const char* PACKAGE_NAME = "update.dat";

bool source_present(const char* name) {
    auto* file = static_cast<std::FILE*>(platform::open_plain_file(name));
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

INSTALL_RUN::INSTALL_RUN(const INSTALL_TABLE& install_table) : table(install_table) {}

INSTALL_RUN::~INSTALL_RUN() {
    finish();
    platform::source_file_close(package);
}

bool INSTALL_RUN::finish() { return commit_waiting(false) == Commit::done; }

INSTALL_RUN::Commit INSTALL_RUN::commit_waiting(bool may_wait) {
    if (waiting_count == 0) return Commit::done;
    const int count = waiting_count;
    const bool flushed = platform::pending_files_flush(waiting, count);
    int failed = -1;
    for (int i = 0; i < count; ++i) {
        platform::PendingFile* copy = waiting[i];
        const int index = first_waiting + i;
        if (!flushed || failed >= 0) {
            // Not durable, or behind one that failed: kept back, in order.
            waiting[i] = nullptr;
            platform::pending_file_discard(copy);
            if (failed < 0) failed = index;
            continue;
        }
        const platform::CommitResult result = platform::pending_file_try_commit(copy, false);
        if (result == platform::CommitResult::busy) {
            const uint64_t now = platform::monotonic_ms();
            // A hold met after others were committed is a new one.
            if (!waiting_on_busy || i > 0) busy_since_ms = now;
            waiting_on_busy = true;
            busy_tried_ms = now;
            if (may_wait && now - busy_since_ms < BUSY_TARGET_WAIT_MS) {
                // This copy and those after it wait for the next try.
                waiting_count = count - i;
                first_waiting = index;
                waiting_bytes = 0;
                for (int k = 0; k < count; ++k) {
                    waiting[k] = k < waiting_count ? waiting[i + k] : nullptr;
                    if (k < waiting_count) waiting_bytes += std::max(header.slot(index + k), 0);
                }
                return Commit::busy;
            }
            platform::pending_file_discard(copy);
        }
        waiting[i] = nullptr;
        // A "pics.cfg" that cannot be written is passed over.
        if (result != platform::CommitResult::committed && !is_pics_cfg_entry(table, index)) {
            failed = index;
            if (result == platform::CommitResult::busy) name_holders(index);
        }
    }
    waiting_count = 0;
    waiting_bytes = 0;
    waiting_on_busy = false;
    if (failed < 0) return Commit::done;
    // That entry and the ones after it are tried again.
    next = failed + 1;
    return Commit::failed;
}

void INSTALL_RUN::name_holders(int index) const {
    const INSTALL_FILE& entry = table.entries[index];
    INSTALL_PATH path;
    if (!compose_path(path, "%s%s%s", folder, entry.subfolder, entry.file_name)) return;
    for (char& c : path)
        if (c == '/') c = platform::PATH_SEPARATOR;
    char holders[512];
    if (!platform::file_holders(path, holders, sizeof holders))
        std::snprintf(holders, sizeof holders, "another program");
    std::fprintf(stderr, "updater: %s is in use by %s\n", path, holders);
}

StepOutcome INSTALL_RUN::start(const char* readme_file) {
    // Every source must be there; the package is opened here once for the
    // whole run, and a short or damaged one is found before anything is touched.
    for (int i = 0; i < table.count; ++i)
        if (is_readme_entry(table.entries[i]) && !source_present(readme_file))
            return StepOutcome::source_problem;
    platform::source_file_close(package);  // a start tried again
    package = platform::source_file_open(PACKAGE_NAME);
    if (package == nullptr ||
        !platform::source_file_read(package, 0, header.bytes, static_cast<size_t>(table.count) * 4) ||
        !header.complete(table, platform::source_file_size(package))) {
        platform::source_file_close(package);
        package = nullptr;
        return StepOutcome::source_problem;
    }
    return StepOutcome::progressed;
}

StepOutcome INSTALL_RUN::copy_entry(int index, const char* target) {
    // A read-only mark would stop the replacement (the platform leaves
    // links alone and skips a target that is already writable).
    platform::make_writable(target);
    platform::PendingFile* copy = platform::pending_file_create(target);
    if (copy == nullptr) return StepOutcome::write_problem;
    const int32_t size = header.slot(index);
    bool source_fault = false;
    if (size > 0 && !platform::pending_file_append(copy, package, header.image_offset(table, index),
                                                   size, source_fault)) {
        platform::pending_file_discard(copy);
        return source_fault ? StepOutcome::source_problem : StepOutcome::write_problem;
    }
    platform::pending_file_start_write_back(copy);
    if (waiting_count == 0) first_waiting = index;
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

    // A target another program held open is tried again before anything
    // else; until it is free (or the wait is over) the step does nothing.
    if (waiting_on_busy) {
        if (platform::monotonic_ms() - busy_tried_ms < BUSY_RETRY_MS) {
            report.done = n - 1;
            return report;
        }
        const Commit commit = commit_waiting(true);
        if (commit == Commit::busy) {
            report.done = n - 1;
            return report;
        }
        if (commit == Commit::failed) {
            report.outcome = StepOutcome::write_problem;
            targets_checked = false;
            return report;
        }
    }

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
            report.outcome = StepOutcome::write_problem;
            return report;
        }
        targets_checked = true;
    }

    if (n > table.count) {
        // The version is recorded only once the last copy is durable; a
        // version that could not be stored is a failed run, not a success.
        const Commit commit = commit_waiting(true);
        if (commit == Commit::busy) {
            report.done = n - 1;
            return report;
        }
        if (commit == Commit::failed)
            report.outcome = StepOutcome::write_problem;
        else if (!registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT))
            report.outcome = StepOutcome::write_problem;
        else
            report.outcome = StepOutcome::completed;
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
            const Commit commit = commit_waiting(true);
            if (commit == Commit::busy) {
                report.done = n - 1;
                return report;
            }
            if (commit == Commit::failed) {
                report.outcome = StepOutcome::write_problem;
            } else {
                platform::make_writable(path);
                platform::remove_file(path);
                platform::make_writable(readme_file);
                if (!platform::move_no_replace(readme_file, path))
                    report.outcome = StepOutcome::write_problem;
            }
        } else {
            report.outcome = copy_entry(e, path);
            // A "pics.cfg" that cannot be written is passed over; the copies
            // waiting are committed first, so a group holds no gap.
            if (report.outcome == StepOutcome::write_problem && is_pics_cfg_entry(entry))
                report.outcome = commit_waiting(true) != Commit::failed ? StepOutcome::progressed
                                                                        : StepOutcome::write_problem;
            if (report.outcome == StepOutcome::progressed && !waiting_on_busy &&
                waiting_group_full(waiting_count, waiting_bytes) && commit_waiting(true) == Commit::failed)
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
