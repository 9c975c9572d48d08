// The installation run: one entry of the install file table replaced per
// step, then the new version recorded.
#pragma once

#include <cstdint>

#include "install/file_table.h"
#include "install/package_header.h"

namespace platform {
struct PendingFile;
struct SourceFile;
}  // namespace platform

enum class StepOutcome : uint8_t {
    progressed,      // the step did its work; the run goes on
    completed,       // every entry replaced and the version recorded
    source_problem,  // a source is missing or the package is damaged
    write_problem,   // a target cannot be written; the run can resume later
};

struct STEP_REPORT {
    StepOutcome outcome = StepOutcome::progressed;
    // The part of the run done before this step: done / total (progressed only).
    int done = 0;
    int total = INSTALL_FILE_COUNT;
};

class INSTALL_RUN {
public:
    explicit INSTALL_RUN(const INSTALL_TABLE& table);
    ~INSTALL_RUN();  // finish()
    INSTALL_RUN(const INSTALL_RUN&) = delete;
    INSTALL_RUN& operator=(const INSTALL_RUN&) = delete;

    // One step into install_folder; readme_file names the chosen language's
    // readme in the working folder (the source of readme entries).
    // The first step checks the sources and the targets and touches nothing
    // when a check fails; a step after a failure checks the targets again
    // for the entries left. Each later step copies one entry beside its
    // target and starts it on its way to the disk, and moves the copy of the
    // step before over its target once that copy is durable: the disk writes
    // one file while the next is copied. The last step waits for the last
    // copy and records the version.
    STEP_REPORT step(const char* install_folder, const char* readme_file);

    // 0 before the run, 1..count while entry position - 1 is next, and
    // count + 1 once every entry is replaced. A copy that cannot be
    // committed sets it back to that copy's entry.
    int position() const { return next; }

    // Commits the copy still waiting, if any (the run stops here: the
    // program ends or the page changes). False when that commit failed; the
    // target then keeps its old content (a "pics.cfg" is passed over).
    bool finish();

private:
    StepOutcome start(const char* readme_file);
    StepOutcome copy_entry(int index, const char* target);

    const INSTALL_TABLE& table;
    int next = 0;
    bool folder_made = false;
    bool targets_checked = false;
    platform::SourceFile* package = nullptr;
    PACKAGE_HEADER header;
    platform::PendingFile* waiting = nullptr;  // the copy of entry next - 2
    int waiting_index = -1;
};
