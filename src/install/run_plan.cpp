// Making the plan of a run: looking at every target and its folder once.
#include "install/run_plan.h"

#include <cstring>

namespace {

// Files take whole blocks; 4 KiB is the common block and the safe guess.
uint64_t in_blocks(uint64_t bytes) { return (bytes + 4095) / 4096 * 4096; }

// The folder of a target with no separator at its end.
bool folder_of_target(InstallPath& folder, const char* install_folder, const InstallFile& entry) {
    if (!compose_path(folder, install_folder, "%s", entry.subfolder)) return false;
    const size_t length = std::strlen(folder);
    if (length > 1 && (folder[length - 1] == '/' || folder[length - 1] == platform::PATH_SEPARATOR))
        folder[length - 1] = '\0';
    return true;
}

// The folder's index in the plan, added (and tried) when new; -1 when it is
// no folder or takes no new file.
int plan_folder(RunPlan& plan, const InstallPath& folder, const char* target) {
    for (int i = 0; i < plan.folder_count; ++i)
        if (std::strcmp(plan.folders[i].path, folder) == 0) return i;
    platform::PathInfo info;
    if (!platform::path_info(folder, info)) return -1;
    if (info.kind != platform::PathKind::folder) {
        platform::record_failure(folder, info.kind == platform::PathKind::missing
                                             ? "the folder does not exist"
                                             : "not a folder");
        return -1;
    }
    platform::PendingFile* probe = platform::pending_file_create(target);
    if (probe == nullptr) return -1;
    platform::pending_file_discard(probe);
    PlannedFolder& planned = plan.folders[plan.folder_count];
    std::memcpy(planned.path, folder, sizeof planned.path);
    return plan.folder_count++;
}

// Each folder's file system and its free space, read after every folder was
// tried: trying a folder removes the stale copies an earlier run left there,
// which would otherwise count as used.
bool plan_volumes(RunPlan& plan) {
    for (int f = 0; f < plan.folder_count; ++f) {
        PlannedVolume found;
        if (!platform::volume_free_space(plan.folders[f].path, found.id, found.free_bytes))
            return false;
        int v = 0;
        while (v < plan.volume_count && plan.volumes[v].id != found.id) ++v;
        if (v == plan.volume_count) plan.volumes[plan.volume_count++] = found;
        plan.folders[f].volume = v;
    }
    return true;
}

// The copies wait in groups until WAITING_COPIES_MAX copies or
// WAITING_BYTES_MAX bytes wait; a move commits the group before it and
// forms a group of its own.
void plan_groups(RunPlan& plan, const InstallTable& table, const PackageHeader& header) {
    int group = 0;
    int waiting_count = 0;
    int64_t waiting_bytes = 0;
    for (int i = plan.first; i < plan.count; ++i) {
        PlannedEntry& entry = plan.entries[i];
        if (entry.action == PlanAction::move) {
            if (waiting_count > 0) ++group;
            entry.group = group++;
            waiting_count = 0;
            waiting_bytes = 0;
            continue;
        }
        entry.group = group;
        if (entry.action != PlanAction::copy) continue;
        ++waiting_count;
        waiting_bytes += header.image_length(table, i);
        if (waiting_count >= WAITING_COPIES_MAX || waiting_bytes >= WAITING_BYTES_MAX) {
            ++group;
            waiting_count = 0;
            waiting_bytes = 0;
        }
    }
}

}  // namespace

bool make_run_plan(RunPlan& plan, const InstallTable& table, int first, const char* install_folder,
                   const PackageHeader& header, const char* readme_file) {
    plan.first = first > 0 ? first : 0;
    plan.count = table.count;
    plan.folder_count = 0;
    plan.volume_count = 0;
    // The readme opened at the end must fit its buffer too.
    InstallPath path;
    if (!compose_path(path, install_folder, "/readme.txt")) {
        platform::record_failure(install_folder,
                                 "the folder's name is too long for the paths in it");
        return false;
    }

    for (int i = plan.first; i < table.count; ++i) {
        const InstallFile& file = table.entries[i];
        PlannedEntry& entry = plan.entries[i];
        entry = PlannedEntry();
        InstallPath folder;
        if (!compose_path(entry.target, install_folder, "%s%s", file.subfolder, file.file_name) ||
            !folder_of_target(folder, install_folder, file)) {
            platform::record_failure(install_folder,
                                     "the folder's name is too long for the paths in it");
            return false;
        }
        entry.folder = plan_folder(plan, folder, entry.target);
        if (entry.folder < 0) return false;

        platform::PathInfo old;
        if (!platform::path_info(entry.target, old)) return false;
        entry.old_kind = old.kind;
        // A link is replaced itself and frees nothing of the installation.
        entry.old_bytes = old.kind == platform::PathKind::plain_file ? in_blocks(old.size) : 0;
        if (is_readme_entry(file)) {
            entry.action = PlanAction::move;
            platform::PathInfo source;
            if (!platform::path_info(readme_file, source)) return false;
            entry.new_bytes = in_blocks(source.size);
        } else {
            const bool replaceable = old.kind == platform::PathKind::missing ||
                                     old.kind == platform::PathKind::plain_file ||
                                     old.kind == platform::PathKind::link;
            // A write problem on "pics.cfg" is passed over; one known now
            // leaves that target alone.
            entry.action =
                !replaceable && is_pics_cfg_entry(file) ? PlanAction::pass_over : PlanAction::copy;
            entry.new_bytes = entry.action == PlanAction::copy
                                  ? in_blocks(static_cast<uint64_t>(header.image_length(table, i)))
                                  : 0;
        }
    }
    if (!plan_volumes(plan)) return false;
    plan_groups(plan, table, header);
    return true;
}
