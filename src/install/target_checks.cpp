// Checks of the targets before the run touches the first of them.
#include "install/target_checks.h"

#include <algorithm>
#include <cinttypes>

#include "install/run_log.h"

namespace {

bool replaceable(platform::PathKind kind) {
    return kind == platform::PathKind::missing || kind == platform::PathKind::plain_file ||
           kind == platform::PathKind::link;
}

// What the run needs on one file system, group by group as the plan commits them.
struct Need {
    int64_t used = 0;           // by the replacements committed so far
    int64_t peak = 0;           // the most the run needs at any moment
    int64_t waiting_new = 0;    // copies made, old files not yet freed
    int64_t waiting_delta = 0;  // what those copies add once committed
    int64_t waiting_old = 0;    // the old files those copies replace
    int64_t held_old = 0;       // old files the last two groups replaced, not yet freed
    int64_t held_last = 0;      // of those, the last group's
};

}  // namespace

bool targets_can_be_written(const RunPlan& plan, RoomShortfall* short_of) {
    Need needs[INSTALL_FILE_COUNT];
    bool group_copies = false;
    for (int i = plan.first; i < plan.count; ++i) {
        const PlannedEntry& entry = plan.entries[i];
        if (entry.action == PlanAction::pass_over) continue;
        if (!replaceable(entry.old_kind)) {
            platform::record_failure(entry.target,
                                     entry.old_kind == platform::PathKind::folder
                                         ? "a folder stands where the file goes"
                                         : "something that is no file stands where the file goes");
            return false;
        }
        Need& need = needs[plan.folders[entry.folder].volume];
        const auto fresh = static_cast<int64_t>(entry.new_bytes);
        const auto old = static_cast<int64_t>(entry.old_bytes);
        if (entry.action == PlanAction::move) {
            // Moved in place on its own, after the group before it.
            need.peak = std::max(need.peak, need.used + need.held_old + fresh);
            need.used += fresh - old;
        } else {
            need.waiting_new += fresh;
            need.waiting_delta += fresh - old;
            need.waiting_old += old;
            group_copies = true;
            need.peak = std::max(need.peak, need.used + need.held_old + need.waiting_new);
        }
        if (plan.ends_group(i)) {
            // The commit of a group of copies first waits until the old files
            // of the group before the last are freed; its own and the last
            // group's are freed while the next groups are copied.
            for (Need& each : needs) {
                each.used += each.waiting_delta;
                if (group_copies) {
                    each.held_old = each.held_last + each.waiting_old;
                    each.held_last = each.waiting_old;
                }
                each.waiting_new = each.waiting_delta = each.waiting_old = 0;
            }
            group_copies = false;
        }
    }
    bool room = true;
    for (int v = 0; v < plan.volume_count; ++v) {
        // Named by the first target folder on it.
        int f = 0;
        while (f + 1 < plan.folder_count && plan.folders[f].volume != v) ++f;
        const char* folder = plan.folders[f].path;
        const int64_t needed = needs[v].peak > 0 ? needs[v].peak : 0;
        log_event("free-space %s: %" PRIu64 " bytes free, the run needs %" PRId64, folder,
                  plan.volumes[v].free_bytes, needed);
        if (room && static_cast<uint64_t>(needed) > plan.volumes[v].free_bytes) {
            platform::record_no_space(folder);
            if (short_of != nullptr) {
                short_of->needed = static_cast<uint64_t>(needed);
                short_of->free = plan.volumes[v].free_bytes;
            }
            room = false;
        }
    }
    return room;
}
