// Checks of the targets before the run touches the first of them.
#include "install/target_checks.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "install/compose_path.h"
#include "install/install_run.h"
#include "install/run_log.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Files take whole blocks; 4 KiB is the common block and the safe guess.
uint64_t in_blocks(uint64_t bytes) { return (bytes + 4095) / 4096 * 4096; }

// The bytes a target now holds that its replacement frees; a link or
// anything but a plain file frees nothing of the installation.
uint64_t old_bytes(const char* path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error))) return 0;
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : in_blocks(size);
}

uint64_t new_bytes(const INSTALL_TABLE& table, int index, const PACKAGE_HEADER& header,
                   const char* readme_file) {
    if (!is_readme_entry(table.entries[index])) {
        const int32_t size = header.slot(index);
        return size > 0 ? in_blocks(static_cast<uint64_t>(size)) : 0;
    }
    std::error_code error;
    const uintmax_t size = fs::file_size(readme_file, error);
    return error ? 0 : in_blocks(size);
}

struct Folder {
    INSTALL_PATH path;
    uint64_t volume = 0;
    uint64_t free_bytes = 0;
};

struct Volume {
    uint64_t id = 0;
    size_t first_folder = 0;  // the first target folder found on it, for the log
    uint64_t free_bytes = 0;
    int64_t used = 0;           // by the replacements committed so far
    int64_t peak = 0;           // the most the run needs at any moment
    int64_t waiting_new = 0;    // copies made, old files not yet freed
    int64_t waiting_delta = 0;  // what those copies add once committed
};

}  // namespace

bool targets_can_be_written(const INSTALL_TABLE& table, int first, const char* install_folder,
                            const PACKAGE_HEADER& header, const char* readme_file) {
    INSTALL_PATH path;
    if (!compose_path(path, "%s/readme.txt", install_folder)) {
        platform::record_failure(install_folder, "the folder's name is too long for its files");
        return false;
    }

    std::vector<Folder> folders;
    std::vector<Volume> volumes;
    // The copies wait in groups as the run makes them (install_run.h).
    int waiting_count = 0;
    int64_t waiting_bytes = 0;
    auto commit_group = [&] {
        for (Volume& volume : volumes) {
            volume.used += volume.waiting_delta;
            volume.waiting_new = volume.waiting_delta = 0;
        }
        waiting_count = 0;
        waiting_bytes = 0;
    };
    for (int i = std::max(first, 0); i < table.count; ++i) {
        const INSTALL_FILE& entry = table.entries[i];
        if (!compose_path(path, "%s%s%s", install_folder, entry.subfolder, entry.file_name)) {
            platform::record_failure(install_folder, "the folder's name is too long for its files");
            return false;
        }

        // The folder of this target: checked once, with a copy that is
        // made and dropped, the one sure test that new files can be made.
        INSTALL_PATH folder_path;
        compose_path(folder_path, "%s%s", install_folder, entry.subfolder);
        const size_t length = std::strlen(folder_path);
        if (length > 1 && folder_path[length - 1] == platform::PATH_SEPARATOR)
            folder_path[length - 1] = '\0';
        auto folder = std::find_if(folders.begin(), folders.end(), [&](const Folder& known) {
            return std::strcmp(known.path, folder_path) == 0;
        });
        if (folder == folders.end()) {
            std::error_code error;
            if (!fs::is_directory(folder_path, error)) {
                if (!error && fs::exists(folder_path, error)) platform::record_failure(folder_path, "not a folder");
                else platform::record_failure(folder_path, "the folder does not exist");
                return false;
            }
            platform::PendingFile* probe = platform::pending_file_create(path);
            if (probe == nullptr) return false;
            platform::pending_file_discard(probe);
            Folder known;
            std::memcpy(known.path, folder_path, sizeof known.path);
            if (!platform::volume_free_space(folder_path, known.volume, known.free_bytes))
                return false;
            folders.push_back(known);
            folder = folders.end() - 1;
        }
        auto volume = std::find_if(volumes.begin(), volumes.end(),
                                   [&](const Volume& known) { return known.id == folder->volume; });
        if (volume == volumes.end()) {
            volumes.push_back(Volume{folder->volume, static_cast<size_t>(folder - folders.begin()),
                                   folder->free_bytes});
            volume = volumes.end() - 1;
        }

        const auto fresh = static_cast<int64_t>(new_bytes(table, i, header, readme_file));
        const auto old = static_cast<int64_t>(old_bytes(path));
        if (is_readme_entry(entry)) {
            // Moved in place once the copies before it are committed.
            commit_group();
            volume->peak = std::max(volume->peak, volume->used + fresh);
            volume->used += fresh - old;
            continue;
        }
        volume->waiting_new += fresh;
        volume->waiting_delta += fresh - old;
        volume->peak = std::max(volume->peak, volume->used + volume->waiting_new);
        ++waiting_count;
        waiting_bytes += std::max<int32_t>(header.slot(i), 0);
        if (waiting_group_full(waiting_count, waiting_bytes)) commit_group();
    }
    bool room = true;
    for (const Volume& volume : volumes) {
        const char* folder = folders[volume.first_folder].path;
        log_event("free-space %s: %" PRIu64 " bytes free, the run needs %" PRId64, folder,
                  volume.free_bytes, volume.peak > 0 ? volume.peak : int64_t{0});
        if (room && volume.peak > 0 && static_cast<uint64_t>(volume.peak) > volume.free_bytes) {
            platform::record_no_space(folder);
            room = false;
        }
    }
    return room;
}
