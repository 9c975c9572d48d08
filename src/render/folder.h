// The working folder captured when the object is made.
#pragma once

#include <cstddef>

constexpr size_t FOLDER_PATH_SIZE = 500;

struct FolderRecord;

class FOLDER {
public:
    FOLDER();
    ~FOLDER();
    FOLDER(const FOLDER&) = delete;
    FOLDER& operator=(const FOLDER&) = delete;

    void close_search();
    // The folder's path without a trailing separator ("" for the root "/",
    // so that "/" + name results); null when the object has no record.
    const char* path() const;

private:
    FolderRecord* record;
};
