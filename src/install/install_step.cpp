// One step of the installation run per frame.
#include <cstdio>

#include "frame/frame_state.h"
#include "install/install_run.h"
#include "install/package.h"
#include "install/registry.h"
#include "platform/platform.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

namespace {

constexpr int PATH_SIZE = 200;

// A path that does not fit its buffer is a failed step, never a cut path.
template <typename... Args>
bool compose(char (&buffer)[PATH_SIZE], const char* format, Args... args) {
    const int length = std::snprintf(buffer, PATH_SIZE, format, args...);
    return length >= 0 && length < PATH_SIZE;
}

bool source_present(const char* name) {
    auto* file = static_cast<std::FILE*>(platform::open_plain_file(name));
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

void UPDATER::draw_progress_bar(int n) {
    const int32_t w = n * (bar_width - 20) / INSTALL_FILE_COUNT;
    draw_rect(static_cast<int16_t>(bar_x + 10), static_cast<int16_t>(bar_y + 10),
              static_cast<int16_t>(bar_x + 10 + w), static_cast<int16_t>(bar_y + 30), RECT_FILL, 31,
              COLOUR_UNDERNEATH);
}

void UPDATER::install_step() {
    const INSTALL_TABLE& table = install_table != nullptr ? *install_table : shipped_install_table();
    const int n = file_counter;
    char path[PATH_SIZE];

    if (n == 0 && compose(path, "%s/editor", install_folder)) platform::make_folder(path);

    if (n > table.count) {
        // A version that could not be stored is a failed run, not a success.
        if (registry_write(PRODUCT_KEY_NAME, "Version", NEW_VERSION_TEXT))
            go_to(PAGE_COMPLETED);
        else
            go_to(PAGE_WRITE_ERROR);
        return;
    }

    if (n == 0) {
        for (int i = 0; i < table.count; ++i) {
            const char* source =
                is_readme_entry(table.entries[i]) ? MSG_README_FILE[language] : "update.dat";
            if (!source_present(source)) {
                go_to(PAGE_SOURCE_ERROR);
                break;
            }
        }
        // A short or damaged package is found before anything is touched.
        if (page == PAGE_UPDATING && !package_is_complete(table)) go_to(PAGE_SOURCE_ERROR);
    } else {
        const int e = n - 1;
        const INSTALL_FILE& entry = table.entries[e];
        if (!compose(path, "%s%s%s", install_folder, entry.subfolder, entry.file_name)) {
            go_to(PAGE_WRITE_ERROR);
        } else if (is_readme_entry(entry)) {
            const char* readme = MSG_README_FILE[language];
            platform::make_writable(path);
            platform::remove_file(path);
            platform::make_writable(readme);
            if (!platform::move_no_replace(readme, path)) go_to(PAGE_WRITE_ERROR);
        } else {
            platform::make_writable(path);
            bool source_problem = false;
            if (!replace_with_entry(table, e, path, source_problem)) {
                if (source_problem)
                    go_to(PAGE_SOURCE_ERROR);
                else if (!is_pics_cfg_entry(entry))
                    go_to(PAGE_WRITE_ERROR);
            }
        }
    }

    if (page == PAGE_UPDATING) {
        draw_progress_bar(n);
        ++file_counter;
    }
}

void UPDATER::open_readme() {
    char path[PATH_SIZE];
    if (compose(path, "%s/readme.txt", install_folder)) platform::backend().open_document(path);
}

namespace {

struct QuickstartSearch {
    const char* install_folder;
};

void delete_found(const char* name, void* context) {
    const auto* search = static_cast<const QuickstartSearch*>(context);
    char path[PATH_SIZE];
    if (!compose(path, "%s/qstart/%s", search->install_folder, name)) return;
    platform::make_writable(path);
    platform::remove_file(path);
}

}  // namespace

bool UPDATER::delete_quickstart_files() {
    char folder[PATH_SIZE];
    if (!compose(folder, "%s/qstart", install_folder)) return true;
    QuickstartSearch search{install_folder};
    platform::find_files_with_extension(folder, "qst", delete_found, &search);
    return true;
}
