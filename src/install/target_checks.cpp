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

// What the run needs on one file system, group by group as the plan commits
// them: a group's copies are flushed while the next group is copied, and
// committed at that group's end.
struct Copies {
    int64_t fresh = 0;  // the copies' bytes
    int64_t delta = 0;  // what they add once committed
    int64_t old = 0;    // the old files they replace
    bool any = false;
};

struct Need {
    int64_t used = 0;       // by the replacements committed so far
    int64_t peak = 0;       // the most the run needs at any moment
    Copies waiting;         // copies of the group being copied
    Copies flushing;        // the group before, not yet committed
    int64_t held_old = 0;   // old files the last two groups replaced, not yet freed
    int64_t held_last = 0;  // of those, the last group's

    // The commit of a group of copies first waits until the old files of
    // the group before the last are freed; its own and the last group's
    // are freed while the next groups are copied.
    void commit(Copies& group) {
        used += group.delta;
        if (group.any) {
            held_old = held_last + group.old;
            held_last = group.old;
        }
        group = Copies();
    }
};

}  // namespace

bool targets_can_be_written(const RunPlan& plan, RoomShortfall* short_of) {
    Need needs[INSTALL_FILE_COUNT];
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
            // Moved in place on its own, after every copy before it.
            for (Need& each : needs) each.commit(each.flushing);
            need.peak = std::max(need.peak, need.used + need.held_old + fresh);
            need.used += fresh - old;
        } else {
            need.waiting.fresh += fresh;
            need.waiting.delta += fresh - old;
            need.waiting.old += old;
            need.waiting.any = true;
            need.peak = std::max(
                need.peak, need.used + need.held_old + need.flushing.fresh + need.waiting.fresh);
        }
        if (plan.ends_group(i)) {
            for (Need& each : needs) {
                each.commit(each.flushing);
                each.flushing = each.waiting;
                each.waiting = Copies();
            }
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
