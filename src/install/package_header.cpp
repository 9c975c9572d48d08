// The package's size header.
#include "install/package_header.h"

namespace {

constexpr size_t SLOT_BYTES = 4;

}  // namespace

size_t PackageHeader::size(const InstallTable& table) {
    return static_cast<size_t>(table.count) * SLOT_BYTES;
}

// Built from unsigned bytes, so the host's byte order and alignment do not matter: 00 01 00 00
// gives 256, FF FF FF FF gives -1. The index is not checked here.
int32_t PackageHeader::slot(int index) const {
    const unsigned char* p = bytes + static_cast<size_t>(index) * SLOT_BYTES;
    const uint32_t value =
        uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return static_cast<int32_t>(value);
}

void PackageHeader::set_slot(int index, uint32_t length) {
    unsigned char* p = bytes + static_cast<size_t>(index) * SLOT_BYTES;
    p[0] = static_cast<unsigned char>(length);
    p[1] = static_cast<unsigned char>(length >> 8);
    p[2] = static_cast<unsigned char>(length >> 16);
    p[3] = static_cast<unsigned char>(length >> 24);
}

// An index equal to table.count is allowed and gives the end of the last image. With slots 100, 50
// (a readme) and 30, the header takes 12 bytes, entry 2 starts at 112 and index 3 gives 142.
int64_t PackageHeader::image_offset(const InstallTable& table, int index) const {
    int64_t offset = static_cast<int64_t>(size(table));
    for (int i = 0; i < index; ++i)
        if (!is_readme_entry(table.entries[i])) offset += slot(i);
    return offset;
}

int64_t PackageHeader::image_length(const InstallTable& table, int index) const {
    if (is_readme_entry(table.entries[index])) return 0;
    return slot(index) > 0 ? slot(index) : 0;
}

int64_t PackageHeader::images_length(const InstallTable& table, int count) const {
    int64_t length = 0;
    for (int i = 0; i < count && i < table.count; ++i) length += image_length(table, i);
    return length;
}

bool PackageHeader::complete(const InstallTable& table, int64_t package_size) const {
    // Negative slots are refused first because they would lower the announced size and let a short
    // package pass; extra bytes at the end are accepted.
    for (int i = 0; i < table.count; ++i)
        if (!is_readme_entry(table.entries[i]) && slot(i) < 0) return false;
    return package_size >= announced_size(table);
}
