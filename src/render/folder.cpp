// The working folder, captured once.
#include "render/folder.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

struct FolderRecord {
    char path[FOLDER_PATH_SIZE];
};

FOLDER::FOLDER() : record(new (std::nothrow) FolderRecord{}) {
    if (record == nullptr) return;
    if (!platform::working_folder(record->path, sizeof record->path)) {
        record->path[0] = '\0';
        return;
    }
    // No trailing separator, so "%s/%s" composes a name; the root becomes "".
    const size_t length = std::strlen(record->path);
    if (length > 0 && record->path[length - 1] == platform::PATH_SEPARATOR)
        record->path[length - 1] = '\0';
}

FOLDER::~FOLDER() {
    close_search();
    delete record;
}

// No operation opens a directory search, so there is never one to close.
void FOLDER::close_search() {}

const char* FOLDER::path() const { return record != nullptr ? record->path : nullptr; }
