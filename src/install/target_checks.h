// What can be known about the targets before the first one is touched.
#pragma once

#include <cstdint>

#include "install/run_plan.h"

// A file system without room enough for the run: what the run needs on it
// at its fullest moment and what is free there, in bytes.
struct RoomShortfall {
    uint64_t needed = 0;
    uint64_t free = 0;
};

// True when the planned run can write every target it plans to write: each
// is missing, a plain file or a link (a folder, a FIFO or a device in its
// place would stop the run half-way), and every file system holding targets
// has room for the run at its fullest moment (the new bytes less the old
// bytes they replace, with a whole group of copies waiting at once). Reads
// only the plan. When room is what is missing, short_of (if given) tells
// how much for the first file system that lacks it.
bool targets_can_be_written(const RunPlan& plan, RoomShortfall* short_of = nullptr);
