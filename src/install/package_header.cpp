// The package's size header.
#include "install/package_header.h"

int32_t PackageHeader::slot(int index) const {
    const unsigned char* p = bytes + static_cast<size_t>(index) * 4;
    const uint32_t value =
        uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return static_cast<int32_t>(value);
}

int64_t PackageHeader::image_offset(const InstallTable& table, int index) const {
    int64_t offset = static_cast<int64_t>(table.count) * 4;
    for (int i = 0; i < index; ++i)
        if (!is_readme_entry(table.entries[i])) offset += slot(i);
    return offset;
}

bool PackageHeader::complete(const InstallTable& table, int64_t package_size) const {
    int64_t needed = static_cast<int64_t>(table.count) * 4;
    for (int i = 0; i < table.count; ++i) {
        if (is_readme_entry(table.entries[i])) continue;
        if (slot(i) < 0) return false;
        needed += slot(i);
    }
    return package_size >= needed;
}
