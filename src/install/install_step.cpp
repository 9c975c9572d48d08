// The installation run, one step per frame.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "install/compose_path.h"
#include "install/install_run.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "install/target_checks.h"
#include "platform/output.h"
#include "platform/platform.h"

namespace {

bool source_present(const char* name) {
    auto* file = platform::open_plain_file(name);
    if (file == nullptr) {
        log_failure("open the source");
        return false;
    }
    std::fclose(file);
    return true;
}

void make_editor_folder(const char* install_folder) {
    InstallPath path;
    if (compose_path(path, install_folder, "/editor")) platform::make_folder(path);
}

}  // namespace

InstallRun::InstallRun(const InstallTable& install_table) : table(install_table) {}

InstallRun::~InstallRun() {
    finish();
    platform::source_file_close(package);
    platform::run_lock_release(lock);
    platform::replaced_files_end();
}

RunPhase InstallRun::phase() const {
    if (next == 0) return RunPhase::start;
    if (next <= table.count) return RunPhase::copying;
    return version_recorded ? RunPhase::done : RunPhase::recording_version;
}

StepReport InstallRun::step(const char* install_folder, const char* readme_file) {
    StepReport report = take_step(install_folder, readme_file);
    // A commit refused because the package changed is the package's
    // problem, not the targets'.
    if (package_fault == PackageFault::changed && report.outcome == StepOutcome::write_problem) {
        report.outcome = StepOutcome::source_problem;
        report.room = RoomShortfall();
    }
    if (report.outcome == StepOutcome::source_problem) report.package_fault = package_fault;
    // The bytes come from the header, read once the package is open.
    if (package != nullptr) {
        report.bytes_done = header.images_length(table, report.done);
        report.bytes_total = header.images_length(table, table.count);
    }
    return report;
}

StepReport InstallRun::take_step(const char* install_folder, const char* readme_file) {
    StepReport report;
    report.total = table.count;
    const int n = next;
    // A package written behind the run's back is not read from again: the
    // run ends here, whatever is asked.
    if (package_fault == PackageFault::changed) {
        report.outcome = StepOutcome::source_problem;
        report.done = n > 0 ? n - 1 : 0;
        report.replaced = replaced();
        return report;
    }
    // A target another program held open is tried again before anything
    // else; until it is free (or the wait is over) the step does no more.
    if (waiting_on_busy) {
        report.done = n > 0 ? n - 1 : 0;
        report.replaced = replaced();
        if (platform::monotonic_ms() - busy_tried_ms < BUSY_RETRY_MS) return report;
        const platform::CommitResult commit = commit_waiting(true);
        if (commit == platform::CommitResult::busy) return report;
        if (commit == platform::CommitResult::failed) {
            report.outcome = StepOutcome::write_problem;
            planned = false;
            return report;
        }
    }
    step_deferred = false;
    // Before anything is touched: no second program updates the same
    // installation at the same time.
    if (!planned && !hold_installation(install_folder)) {
        report.outcome = StepOutcome::already_running;
        report.done = n > 0 ? n - 1 : 0;
        return report;
    }
    switch (phase()) {
    case RunPhase::start: report.outcome = start(install_folder, readme_file); break;
    case RunPhase::copying:
        report.outcome = plan_from(n - 1, install_folder, readme_file);
        if (report.outcome == StepOutcome::progressed)
            report.outcome = replace_entry(n - 1, readme_file);
        break;
    case RunPhase::recording_version:
        report.outcome = plan_from(n - 1, install_folder, readme_file);
        if (report.outcome == StepOutcome::progressed) report.outcome = record_version();
        break;
    case RunPhase::done: report.outcome = StepOutcome::completed; break;
    }
    if (report.outcome == StepOutcome::completed) return report;
    if (report.outcome == StepOutcome::write_problem) report.room = room;
    if (report.outcome != StepOutcome::progressed) {
        // Nothing is left half-done while the wizard shows the failure; a
        // copy that cannot be committed is where the run resumes, perhaps
        // in another folder, so the run is planned again.
        finish();
        planned = false;
        return report;
    }
    report.replaced = replaced();
    if (step_deferred) {
        report.done = n > 0 ? n - 1 : 0;
        return report;
    }
    report.done = n;
    ++next;
    return report;
}

int InstallRun::replaced() const {
    int count = 0;
    for (const bool entry : entry_replaced) count += entry ? 1 : 0;
    return count;
}

int InstallRun::drop_waiting() {
    const int count = waiting_count;
    if (count == 0) return 0;
    // The worker lets go of the files it flushes first.
    if (flushing > 0) platform::pending_files_flush_wait(false);
    flushing = 0;
    for (int i = 0; i < count; ++i) {
        platform::pending_file_discard(waiting[i]);
        waiting[i] = nullptr;
    }
    waiting_count = 0;
    waiting_on_busy = false;
    next = waiting_entry[0] + 1;
    planned = false;
    log_event("dropped %d copies not yet moved over their targets", count);
    return count;
}

StepOutcome InstallRun::start(const char* install_folder, const char* readme_file) {
    // The "editor" folder is made before anything else, even when the
    // sources then turn out to be missing.
    if (!package_opened) {
        make_editor_folder(install_folder);
        const StepOutcome opened = open_package(readme_file);
        if (opened != StepOutcome::progressed) return opened;
    }
    return check_package(install_folder, readme_file);
}

StepOutcome InstallRun::open_package(const char* readme_file) {
    // Every source must be there; the package is opened here once for the
    // whole run, and a short or damaged one is found before anything is touched.
    for (int i = 0; i < table.count; ++i)
        if (is_readme_entry(table.entries[i]) && !source_present(readme_file))
            return StepOutcome::source_problem;
    platform::source_file_close(package);  // a start tried again
    // Opened so that any later write by another program is seen (or, on
    // Windows, refused): the bytes the run copies are the bytes it checked.
    package = platform::source_file_open(PACKAGE_FILE_NAME, true);
    package_fault = package == nullptr && platform::error_class(platform::last_failure().code) ==
                                              platform::ErrorClass::in_use
                        ? PackageFault::being_written
                        : PackageFault::none;
    bool usable = package != nullptr &&
                  platform::source_file_read(package, 0, header.bytes, PackageHeader::size(table));
    package_size = platform::source_file_size(package);
    const int64_t needed = usable ? header.announced_size(table) : 0;
    if (usable && !header.complete(table, package_size)) {
        char problem[160];
        std::snprintf(problem, sizeof problem,
                      "the package is %" PRId64 " bytes, its header announces %" PRId64
                      " (or a negative size)",
                      package_size, needed);
        platform::record_failure(PACKAGE_FILE_NAME, problem);
        usable = false;
    }
    if (!usable) {
        log_failure("check the package");
        platform::source_file_close(package);
        package = nullptr;
        return StepOutcome::source_problem;
    }
    package_opened = true;
    check.begin(package, package_size);
    return StepOutcome::progressed;
}

StepOutcome InstallRun::check_package(const char* install_folder, const char* readme_file) {
    // The whole package is hashed through the handle the copies read from,
    // so what was checked is what is copied.
    if (check.state() == PackageCheckState::checking &&
        check.advance(PACKAGE_CHECK_STEP_MS) == PackageCheckState::checking) {
        step_deferred = true;
        return StepOutcome::progressed;
    }
    package_opened = false;
    char line[300];
    std::snprintf(
        line, sizeof line, "package %s %" PRId64 " bytes, %d images of %" PRId64 " bytes: complete",
        PACKAGE_FILE_NAME, package_size, table.count, header.images_length(table, table.count));
    // Bytes hashed after a write would prove nothing; and without a
    // checksum file the header read must still be the package's.
    if (check.state() != PackageCheckState::failed && !package_unchanged("checked")) {
        log_event(
            "%s, changed while it was being checked: download the update again and close "
            "the program that is writing it",
            line);
        platform::source_file_close(package);
        package = nullptr;
        return StepOutcome::source_problem;
    }
    switch (check.state()) {
    case PackageCheckState::unchecked:
        log_event("%s, not verified (no %s)", line, CHECKSUM_FILE_NAME);
        break;
    case PackageCheckState::verified:
        log_event("%s, verified against %s", line, CHECKSUM_FILE_NAME);
        break;
    case PackageCheckState::checking:  // not left while checking
    case PackageCheckState::failed:
        log_failure(check.digest_read() ? "verify the package" : "read the checksum file");
        log_event("%s, failed the check against %s: download the update again", line,
                  CHECKSUM_FILE_NAME);
        platform::source_file_close(package);
        package = nullptr;
        return StepOutcome::source_problem;
    }
    return plan_from(0, install_folder, readme_file);
}

bool InstallRun::package_unchanged(const char* seen_while) {
    if (package == nullptr || platform::source_file_unchanged(package)) return true;
    // A system error (the state could not be read) is kept as it is.
    if (platform::last_failure().code == 0) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "it changed while it was being %s: download the update again and close the "
                      "program that is writing it",
                      seen_while);
        platform::record_failure(PACKAGE_FILE_NAME, text);
    }
    log_failure("read the package");
    package_fault = PackageFault::changed;
    return false;
}

StepOutcome InstallRun::plan_from(int first, const char* install_folder, const char* readme_file) {
    room = RoomShortfall();
    if (planned) return StepOutcome::progressed;
    // And in whatever folder the run resumes into (another one may have been
    // typed after a failure).
    make_editor_folder(install_folder);
    if (!make_run_plan(plan, table, first, install_folder, header, readme_file) ||
        !targets_can_be_written(plan, &room)) {
        log_failure("check the targets");
        return StepOutcome::write_problem;
    }
    planned = true;
    return StepOutcome::progressed;
}

StepOutcome InstallRun::replace_entry(int index, const char* readme_file) {
    StepOutcome outcome = StepOutcome::progressed;
    switch (plan.entries[index].action) {
    case PlanAction::copy: outcome = copy_entry(index); break;
    case PlanAction::move: outcome = move_readme(index, readme_file); break;
    case PlanAction::pass_over: break;
    }
    // A "pics.cfg" that cannot be written is passed over; the copies
    // waiting are committed first, so they stay in table order.
    // (A group whose target is held open is finished on the next steps.)
    if (outcome == StepOutcome::write_problem && is_pics_cfg_entry(table, index))
        outcome = commit_waiting(true) != platform::CommitResult::failed
                      ? StepOutcome::progressed
                      : StepOutcome::write_problem;
    // A group is flushed once its last entry is copied, and committed once
    // that flush is done (seen after a copy of the next group, or at its end).
    if (outcome == StepOutcome::progressed && flushing > 0 && !waiting_on_busy &&
        platform::pending_files_flush_ready() &&
        commit_first(true, flushing) == platform::CommitResult::failed)
        outcome = StepOutcome::write_problem;
    if (outcome == StepOutcome::progressed && plan.ends_group(index) && !waiting_on_busy &&
        commit_group() == platform::CommitResult::failed)
        outcome = StepOutcome::write_problem;
    return outcome;
}

StepOutcome InstallRun::copy_entry(int index) {
    // The plan commits a group before it outgrows the table of waiting copies.
    if (waiting_count == WAITING_COPIES_MAX && !finish()) return StepOutcome::write_problem;
    const char* target = plan.entries[index].target;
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
    waiting[waiting_count] = copy;
    waiting_entry[waiting_count++] = index;
    return StepOutcome::progressed;
}

StepOutcome InstallRun::move_readme(int index, const char* readme_file) {
    // Moved, not copied: the copies waiting go first, in table order.
    const platform::CommitResult commit = commit_waiting(true);
    if (commit == platform::CommitResult::failed) return StepOutcome::write_problem;
    step_deferred = commit == platform::CommitResult::busy;
    if (step_deferred) return StepOutcome::progressed;
    const PlannedEntry& entry = plan.entries[index];
    platform::make_writable(entry.target);
    platform::remove_file(entry.target);
    platform::make_writable(readme_file);
    if (!platform::move_no_replace(readme_file, entry.target)) {
        log_failure("move the readme onto");
        return StepOutcome::write_problem;
    }
    log_event("replaced %s (moved from %s)", entry.target, readme_file);
    entry_replaced[index] = true;
    // Done once the move is on the disk.
    if (!platform::flush_folder_entries(plan.folders[entry.folder].path)) {
        log_failure("make durable the folder");
        return StepOutcome::write_problem;
    }
    platform::PathInfo moved;
    platform::path_info(entry.target, moved);
    log_event("durable 1 files %" PRIu64 " bytes", moved.size);
    log_sync();
    return StepOutcome::progressed;
}

StepOutcome InstallRun::record_version() {
    // The version is recorded only once the last copy is durable, and the
    // run is complete only once the version is: a version that could not be
    // stored is a failed run, not a success.
    const platform::CommitResult commit = commit_waiting(true);
    step_deferred = commit == platform::CommitResult::busy;
    if (step_deferred) return StepOutcome::progressed;
    if (commit == platform::CommitResult::failed) return StepOutcome::write_problem;
    if (!registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT)) {
        log_failure("record Version");
        return StepOutcome::write_problem;
    }
    log_event("version-recorded %s", NEW_VERSION_TEXT);
    version_recorded = true;
    return StepOutcome::completed;
}

bool InstallRun::finish() {
    // Stopped from outside: what is not on its target yet stays off it.
    if (platform::interruption() != 0) {
        drop_waiting();
        return waiting_count == 0;
    }
    return commit_waiting(false) == platform::CommitResult::committed;
}

platform::CommitResult InstallRun::commit_waiting(bool may_wait) {
    // The group flushed meanwhile goes first, in table order.
    const platform::CommitResult first = commit_first(may_wait, flushing);
    if (first != platform::CommitResult::committed) return first;
    return commit_first(may_wait, waiting_count);
}

platform::CommitResult InstallRun::commit_group() {
    const platform::CommitResult before = commit_first(true, flushing);
    if (before != platform::CommitResult::committed || waiting_count == 0) return before;
    platform::pending_files_flush_start(waiting, waiting_count);
    flushing = waiting_count;
    return platform::CommitResult::committed;
}

platform::CommitResult InstallRun::commit_first(bool may_wait, int count) {
    if (count <= 0 || waiting_count == 0) return platform::CommitResult::committed;
    // Every copy waiting has been read from the package by now: none is
    // moved over its target unless the package is still as it was checked,
    // so a copy that may hold bytes written since never replaces a file.
    if (!package_unchanged("installed")) {
        drop_waiting();
        return platform::CommitResult::failed;
    }
    // The old files this group replaces are freed on a worker while the
    // next groups are copied; those of the group before the last are freed
    // by now (the free space checked before the run counts two groups' old
    // files held).
    platform::replaced_files_begin_group();
    // Copies made after these (the next group's) wait on, behind them.
    const int later = waiting_count - count;
    const bool flushed = flushing > 0 ? platform::pending_files_flush_wait(true)
                                      : platform::pending_files_flush(waiting, count);
    flushing = 0;
    // A stop asked for while the flush ran (it may take seconds): nothing
    // more is moved; the copies wait to be dropped between two steps.
    if (platform::interruption() != 0) return platform::CommitResult::busy;
    waiting_count = 0;
    if (!flushed) log_failure("make durable the copy of");
    int failed = -1;
    int committed = 0;
    int64_t bytes = 0;
    int kept = count;                        // copies from here on wait for a held target
    bool received[INSTALL_FILE_COUNT] = {};  // by folder of the plan
    for (int i = 0; i < count; ++i) {
        platform::PendingFile* copy = waiting[i];
        const int index = waiting_entry[i];
        if (!flushed || failed >= 0) {
            // Not durable, or behind one that failed: kept back, in order.
            waiting[i] = nullptr;
            platform::pending_file_discard(copy);
            if (failed < 0) failed = index;
            continue;
        }
        const platform::CommitResult result = platform::pending_file_try_commit(copy, false);
        if (result == platform::CommitResult::busy && may_wait && keep_waiting(i > 0)) {
            kept = i;
            break;
        }
        waiting[i] = nullptr;
        if (result == platform::CommitResult::committed) {
            received[plan.entries[index].folder] = true;
            entry_replaced[index] = true;
            const int64_t size = header.image_length(table, index);
            log_event("replaced %s %" PRId64 " bytes", plan.entries[index].target, size);
            bytes += size;
            ++committed;
            continue;
        }
        if (result == platform::CommitResult::busy) platform::pending_file_discard(copy);
        // A "pics.cfg" that cannot be written is passed over.
        if (!is_pics_cfg_entry(table, index)) {
            failed = index;
            if (result == platform::CommitResult::busy) name_holders(index);
        }
        log_failure("replace");
    }
    // The moves count only once the folders that received them are on the
    // disk; until then a power cut may undo them, so a folder that cannot
    // be flushed sends the run back to the group's first entry.
    for (int f = 0; f < plan.folder_count; ++f) {
        if (received[f] && !platform::flush_folder_entries(plan.folders[f].path)) {
            log_failure("make durable the folder");
            failed = waiting_entry[0];
            break;
        }
    }
    if (failed < 0 && committed > 0)
        log_event("durable %d files %" PRId64 " bytes", committed, bytes);
    log_sync();
    if (failed < 0) {
        // The held copy and those after it wait for the next try; the
        // next group's copies wait for their own commit.
        const int first_left = kept < count ? kept : count;
        const int left = count + later - first_left;
        for (int i = 0; i < left; ++i) {
            waiting[i] = waiting[first_left + i];
            waiting_entry[i] = waiting_entry[first_left + i];
        }
        for (int i = left; i < count + later; ++i) waiting[i] = nullptr;
        waiting_count = left;
        if (kept < count) return platform::CommitResult::busy;
        waiting_on_busy = false;
        return platform::CommitResult::committed;
    }
    // Nothing after the failed entry reaches its target, the next group's
    // copies neither: the run goes back to it.
    for (int i = kept; i < count + later; ++i) {
        platform::pending_file_discard(waiting[i]);
        waiting[i] = nullptr;
    }
    if (later > 0) log_event("dropped %d copies not yet moved over their targets", later);
    waiting_on_busy = false;
    // That entry and the ones after it are tried again.
    next = failed + 1;
    return platform::CommitResult::failed;
}

int InstallRun::ms_until_next_try() const {
    if (!waiting_on_busy) return -1;
    const uint64_t since = platform::monotonic_ms() - busy_tried_ms;
    return since >= BUSY_RETRY_MS ? 0 : static_cast<int>(BUSY_RETRY_MS - since);
}

bool InstallRun::keep_waiting(bool new_hold) {
    const uint64_t now = platform::monotonic_ms();
    if (!waiting_on_busy || new_hold) busy_since_ms = now;
    waiting_on_busy = true;
    busy_tried_ms = now;
    return now - busy_since_ms < BUSY_TARGET_WAIT_MS;
}

void InstallRun::name_holders(int index) const {
    InstallPath path;
    std::snprintf(path, sizeof path, "%s", plan.entries[index].target);
    for (char& c : path)
        if (c == '/') c = platform::PATH_SEPARATOR;
    char holders[512];
    if (!platform::file_holders(path, holders, sizeof holders))
        std::snprintf(holders, sizeof holders, "another program");
    // The failure reported for this target names its holder.
    platform::record_in_use(plan.entries[index].target);
    char detail[600];
    std::snprintf(detail, sizeof detail, "in use by %s", holders);
    platform::add_failure_detail(detail);
    char line[1100];
    std::snprintf(line, sizeof line, "updater: %s is in use by %s", path, holders);
    if (notice_sink != nullptr) {
        notice_sink(line, notice_context);
        return;
    }
    platform::write_line(platform::Stream::err, line);
}

bool InstallRun::hold_installation(const char* install_folder) {
    if (lock != nullptr && std::strcmp(locked_folder, install_folder) == 0) return true;
    platform::run_lock_release(lock);
    lock = nullptr;
    locked_folder[0] = '\0';
    platform::LockResult result = platform::LockResult::not_possible;
    lock = platform::run_lock_take(install_folder, result);
    if (result == platform::LockResult::held_elsewhere) {
        platform::record_failure(install_folder, "another updater is updating it");
        log_failure("start the update in");
        return false;
    }
    // A folder that takes no lock file takes no new file either: the run's
    // checks say so (and the next plan tries the lock again).
    std::snprintf(locked_folder, sizeof locked_folder, "%s", install_folder);
    return true;
}
