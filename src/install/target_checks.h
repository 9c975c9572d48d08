// What can be known about the targets before the first one is touched.
#pragma once

#include "install/run_plan.h"

// True when the planned run can write every target it plans to write: each
// is missing, a plain file or a link (a folder, a FIFO or a device in its
// place would stop the run half-way), and every file system holding targets
// has room for the run at its fullest moment (the new bytes less the old
// bytes they replace, with a whole group of copies waiting at once). Reads
// only the plan.
bool targets_can_be_written(const RunPlan& plan);
