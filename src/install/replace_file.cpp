// Replacing one installed file with its image from the package.
#include <cstdio>

#include "install/install_run.h"
#include "install/package.h"
#include "platform/platform.h"

bool replace_with_entry(const INSTALL_TABLE& table, int index, const char* target,
                        bool& source_problem) {
    int64_t image_size = 0;
    std::FILE* package = open_package_image(table, index, image_size);
    if (package == nullptr) {
        source_problem = true;
        return false;
    }
    platform::PendingFile* pending = platform::pending_file_create(target);
    if (pending == nullptr) {
        std::fclose(package);
        source_problem = false;
        return false;
    }
    auto* stream = static_cast<std::FILE*>(platform::pending_file_stream(pending));
    if (!copy_package_image(package, image_size, stream, source_problem)) {
        platform::pending_file_discard(pending);
        return false;
    }
    if (!platform::pending_file_commit(pending, true)) {
        // The disk refused the data (full, or gone): the target keeps its old content.
        source_problem = false;
        return false;
    }
    return true;
}
