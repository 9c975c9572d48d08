// The installation run: one entry of the install file table replaced per
// step, then the new version recorded.
#pragma once

#include <cstdint>

#include "install/file_table.h"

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
    INSTALL_RUN(const INSTALL_RUN&) = delete;
    INSTALL_RUN& operator=(const INSTALL_RUN&) = delete;

    // One step into install_folder; readme_file names the chosen language's
    // readme in the working folder (the source of readme entries). The step
    // before the first entry checks the sources; a failed step is tried
    // again by the next call.
    STEP_REPORT step(const char* install_folder, const char* readme_file);

    // 0 before the run, 1..count while entry position - 1 is next, and
    // count + 1 once every entry is replaced.
    int position() const { return next; }

private:
    const INSTALL_TABLE& table;
    int next = 0;
    bool folder_made = false;
};

// Replaces the file at target with the image of entry index, never leaving it
// half-written: the image goes to a new file in the target's folder that is
// flushed to the disk and then moved over the target in one step. On false,
// source_problem tells a fault of the package from a fault of the target,
// and the target is as it was.
bool replace_with_entry(const INSTALL_TABLE& table, int index, const char* target,
                        bool& source_problem);
