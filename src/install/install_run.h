// The installation run: one entry of the install file table replaced per
// step, then the new version recorded.
#pragma once

#include <cstdint>

#include "install/compose_path.h"
#include "install/file_table.h"
#include "install/package_check.h"
#include "install/package_header.h"
#include "install/run_plan.h"
#include "install/target_checks.h"
#include "platform/platform.h"

enum class StepOutcome : uint8_t {
    progressed,       // the step did its work; the run goes on
    completed,        // every entry replaced and the version recorded
    source_problem,   // a source is missing or the package is damaged
    write_problem,    // a target cannot be written; the run can resume later
    already_running,  // another program is updating that folder; nothing was touched
};

struct StepReport {
    StepOutcome outcome = StepOutcome::progressed;
    // A source problem caused by another program writing the package.
    PackageFault package_fault = PackageFault::none;
    // The steps of the run done: entries copied beside their targets (or
    // moved, or passed over), done / total (progressed only). A copy is not
    // yet on its target: it waits for its group to reach the disk.
    int done = 0;
    int total = INSTALL_FILE_COUNT;
    // The bytes of the images of those steps, of all the package's images;
    // both 0 until the package is open.
    int64_t bytes_done = 0;
    int64_t bytes_total = 0;
    // A write problem found by the checks before the run for want of room:
    // how much; zero otherwise.
    RoomShortfall room;
    // Entries whose target holds the new content, on the disk (replaced()).
    int replaced = 0;
};

// Where a run stands, from its position.
enum class RunPhase : uint8_t {
    start,              // sources checked, the run planned ("editor" made with each plan)
    copying,            // entry position() - 1 is next
    recording_version,  // every entry replaced; the version is stored next
    done,               // the version is stored
};

// A target another program holds open (an indexer, a virus scan) is waited
// for this long, tried again every BUSY_RETRY_MS on the steps meanwhile (the
// page goes on being drawn), before the run stops at it.
constexpr uint64_t BUSY_TARGET_WAIT_MS = 2000;
constexpr uint64_t BUSY_RETRY_MS = 50;
// The package is checked against its checksum file for about this long a
// step: a package of common size (hashed at hundreds of MB a second) is
// checked within the first step, and one on a slow disk still lets the page
// be drawn, and Escape be seen, every second.
constexpr uint64_t PACKAGE_CHECK_STEP_MS = 1000;

class InstallRun {
public:
    explicit InstallRun(const InstallTable& table);
    ~InstallRun();  // finish()
    InstallRun(const InstallRun&) = delete;
    InstallRun& operator=(const InstallRun&) = delete;

    // One step into install_folder; readme_file names the chosen language's
    // readme in the working folder (the source of readme entries).
    // The first step checks the sources, plans the run and checks the
    // targets, and touches nothing when a check fails. With a checksum file
    // beside the package, the first steps hash the whole package (a piece
    // each) and the run goes on only when it matches. A step after a
    // failure plans and checks again for the entries left. Each later step
    // copies one entry beside its target and starts it on its way to the
    // disk; the copies wait in their planned group, which is made durable
    // at once (one flush, on a worker while the next group is copied) and
    // then, once that flush is done, moved over their targets. The folders
    // that received them are flushed before the entries count as done. The
    // last step records the version. Another program's write to the
    // package after it was opened (seen when the check ends and before each
    // group is moved) stops the run for good with a source problem
    // (PackageFault::changed): the copies not yet moved are dropped, those
    // moved before were the checked bytes.
    StepReport step(const char* install_folder, const char* readme_file);

    // 0 before the run, 1..count while entry position - 1 is next, and
    // count + 1 once every entry is replaced. A waiting copy that cannot be
    // committed sets it back to that copy's entry.
    int position() const { return next; }
    // While a target another program holds is waited for, the milliseconds
    // until the next try (0: due now); -1 when the run is not waiting and
    // its next step has work at once.
    int ms_until_next_try() const;
    RunPhase phase() const;

    // Commits the copies still waiting, if any (the run stops here: the
    // program ends or the page changes). False when one could not be
    // committed; its target and those after it keep their old content (a
    // "pics.cfg" is passed over) and position() is set back to it. After a
    // stop asked for by a signal (platform::interruption) the copies are
    // dropped instead (drop_waiting).
    bool finish();
    // Drops the copies not yet committed: their targets keep their old
    // content, and the run resumes with the first of them. The number dropped.
    int drop_waiting();
    // Entries of the table whose target holds the new content on the disk,
    // replaced (or the readme moved) by this run.
    int replaced() const;

private:
    StepReport take_step(const char* install_folder, const char* readme_file);
    StepOutcome start(const char* install_folder, const char* readme_file);
    StepOutcome open_package(const char* readme_file);
    StepOutcome check_package(const char* install_folder, const char* readme_file);
    StepOutcome plan_from(int first, const char* install_folder, const char* readme_file);
    StepOutcome replace_entry(int index, const char* readme_file);
    StepOutcome copy_entry(int index);
    StepOutcome move_readme(int index, const char* readme_file);
    StepOutcome record_version();
    // Whether the package is as it was when opened, so that every byte read
    // from it is one it held then; when it is not, says so (recorded and
    // logged, with when it was seen) and the run stops for good.
    bool package_unchanged(const char* seen_while);
    // finish(), but with may_wait a copy whose target is held open stays
    // waiting, with those after it, until BUSY_TARGET_WAIT_MS have passed:
    // committed when no copy waits any more, busy while one waits for its
    // target, failed when one could not be committed.
    platform::CommitResult commit_waiting(bool may_wait);
    // A group's last copy is made: the group before it, flushed meanwhile,
    // is committed if it is not yet, and this one's flush started, to be
    // committed once done (seen after a later copy, at the next group's end
    // or at any commit of all that waits).
    platform::CommitResult commit_group();
    // Commits the first count waiting copies, flushed by now when they are
    // the ones whose flush was started; those after them go on waiting.
    platform::CommitResult commit_first(bool may_wait, int count);
    // A target is held open: whether to go on waiting for it (a hold met
    // after other copies were committed is a new one).
    bool keep_waiting(bool new_hold);
    // The run stops at entry index: says on standard error which program
    // holds its target, when the system can tell.
    void name_holders(int index) const;

public:
    // Where the run's own lines for a person go (the holder of a target it
    // stops at), without their line end: by default straight to standard
    // error through the program's output; a run without a window passes
    // them to its output, which keeps its progress line apart.
    void set_notice_sink(void (*sink)(const char* line, void* context), void* context) {
        notice_sink = sink;
        notice_context = context;
    }

private:
    void (*notice_sink)(const char* line, void* context) = nullptr;
    void* notice_context = nullptr;
    // Holds the installation in install_folder for this run (let go of the
    // one held before when the folder changed); false when another program
    // holds it.
    bool hold_installation(const char* install_folder);

    const InstallTable& table;
    platform::RunLock* lock = nullptr;
    InstallPath locked_folder = {};  // the folder whose lock the run holds
    int next = 0;
    bool version_recorded = false;
    bool planned = false;  // false again after a failure: the run may resume elsewhere
    RunPlan plan;
    RoomShortfall room;  // what the last checks found missing, if room was
    platform::SourceFile* package = nullptr;
    PackageHeader header;
    // The package is open and its header read; it is being checked.
    bool package_opened = false;
    int64_t package_size = 0;
    PackageCheck check;
    // Another program wrote the package, or holds it open for writing.
    PackageFault package_fault = PackageFault::none;
    // Copies made but not yet committed, in table order, and their entries.
    platform::PendingFile* waiting[WAITING_COPIES_MAX] = {};
    int waiting_entry[WAITING_COPIES_MAX] = {};
    int waiting_count = 0;
    // Of those, the first ones whose flush runs while the next group is
    // copied (0: none).
    int flushing = 0;
    bool entry_replaced[INSTALL_FILE_COUNT] = {};
    // The first waiting copy's target is held open: since when, and the
    // last try. A step that could not go on while it waits is done again.
    bool waiting_on_busy = false;
    bool step_deferred = false;
    uint64_t busy_since_ms = 0;
    uint64_t busy_tried_ms = 0;
};
