// The plan of an installation run, made before the first target is touched:
// what each entry does, which group of copies it is committed with, and which
// folder and file system it lands on. The checks before the run and the run
// itself both read it, so they cannot disagree about the grouping.
#pragma once

#include <cstdint>

#include "install/compose_path.h"
#include "install/file_table.h"
#include "install/package_header.h"
#include "platform/platform.h"

// How many copies, and how many bytes of them, wait for one flush together:
// flushes are rare (each costs a commit of the file system's journal), and a
// stop between two groups redoes little. Each copy is already on its way to
// the disk while it waits.
constexpr int WAITING_COPIES_MAX = INSTALL_FILE_COUNT;
constexpr int64_t WAITING_BYTES_MAX = int64_t{64} << 20;

enum class PlanAction : uint8_t {
    copy,       // the package's image, copied beside the target and moved over it with its group
    move,       // the language's readme, moved onto the target in a group of its own
    pass_over,  // a "pics.cfg" whose target is no plain file: left as it is
};

struct PlannedEntry {
    PlanAction action = PlanAction::copy;
    int group = 0;   // entries of one group are committed together, after its last
    int folder = 0;  // index into RunPlan::folders
    platform::PathKind old_kind = platform::PathKind::missing;
    uint64_t old_bytes = 0;  // on the disk (whole blocks) now, freed once it is replaced
    uint64_t new_bytes = 0;  // on the disk (whole blocks) once it is replaced
    InstallPath target = {};
};

struct PlannedFolder {
    InstallPath path = {};
    int volume = 0;  // index into RunPlan::volumes
};

struct PlannedVolume {
    uint64_t id = 0;
    uint64_t free_bytes = 0;  // read once every stale copy of an earlier run is gone
};

struct RunPlan {
    int first = 0;  // the entry the run starts (or resumes) with; those before it are not planned
    int count = 0;  // entries in the table
    PlannedEntry entries[INSTALL_FILE_COUNT];
    PlannedFolder folders[INSTALL_FILE_COUNT];
    int folder_count = 0;
    PlannedVolume volumes[INSTALL_FILE_COUNT];
    int volume_count = 0;

    // True when entry index is the last of its group: the group is
    // committed once it is done.
    bool ends_group(int index) const {
        return index + 1 >= count || entries[index + 1].group != entries[index].group;
    }
};

// Plans entries first.. of the table for install_folder; readme_file names the
// working folder's readme that readme entries move. Each target folder is
// tried with a copy that is made and dropped (the one sure test that new files
// can be made there; it also removes what an earlier run left). False, with
// nothing touched, when a path does not fit its buffer, a target folder is
// missing or takes no new file, or a path cannot be looked at.
bool make_run_plan(RunPlan& plan, const InstallTable& table, int first, const char* install_folder,
                   const PackageHeader& header, const char* readme_file);
