// The update package: its name, its checksum file's name, and its size
// header (one signed 32-bit little-endian slot an entry of the install file
// table, then the images back to back in table order; a readme entry has a
// slot but no image). Every reader and writer of the package takes these
// facts from here: pure arithmetic on at most 184 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "install/file_table.h"

// The package in the working folder, and its checksum file beside it,
// named after it (install/checksum_file.h).
constexpr const char* PACKAGE_FILE_NAME = "update.dat";
constexpr const char* CHECKSUM_FILE_NAME = "update.dat.sha256";

struct PackageHeader {
    unsigned char bytes[PACKAGE_HEADER_SIZE] = {};

    // The header's length for table: one 4-byte slot an entry.
    static size_t size(const InstallTable& table);

    // Slot index as the signed length of that entry's image.
    int32_t slot(int index) const;
    void set_slot(int index, uint32_t length);
    // Where the image of entry index starts in the package: behind the
    // header and the images of the entries before it (readme entries have
    // none; a negative slot moves the later images back).
    int64_t image_offset(const InstallTable& table, int index) const;
    // The bytes entry index's image brings: its slot, but none for a readme
    // entry or a negative slot.
    int64_t image_length(const InstallTable& table, int index) const;
    // The bytes the images of entries 0 to count - 1 bring together.
    int64_t images_length(const InstallTable& table, int count) const;
    // The package's length its slots announce: behind the last image.
    int64_t announced_size(const InstallTable& table) const {
        return image_offset(table, table.count);
    }
    // True when a package of package_size bytes holds every image its slots
    // announce and no slot is negative: no read of it can come up short.
    bool complete(const InstallTable& table, int64_t package_size) const;
};
