// Reading the package's size header: pure arithmetic on its 184 bytes.
#pragma once

#include <cstdint>

#include "install/file_table.h"

struct PackageHeader {
    unsigned char bytes[PACKAGE_HEADER_SIZE] = {};

    // Slot index as the signed length of that entry's image.
    int32_t slot(int index) const;
    // Where the image of entry index starts in the package: behind the
    // header and the images of the entries before it (readme entries have none).
    int64_t image_offset(const InstallTable& table, int index) const;
    // True when a package of package_size bytes holds every image its slots
    // announce and no slot is negative: no read of it can come up short.
    bool complete(const InstallTable& table, int64_t package_size) const;
};
