// Copying one image out of the package, and checking the package is whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "install/install_run.h"
#include "platform/platform.h"

namespace {

constexpr size_t COPY_BUFFER_SIZE = 65536;

// Built byte by byte, so the result does not depend on the machine's byte order: 10 27 00 00 (hex)
// reads as 0x2710, which is 10000. A set top bit gives a negative value, which package_is_complete
// refuses.
int32_t slot_value(const uint8_t* header, int index) {
    const uint8_t* p = header + 4 * index;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Opens the package and reads its header; null when either fails.
std::FILE* open_package(const INSTALL_TABLE& table, std::vector<uint8_t>& header) {
    // A relative name, looked up in the working folder. On success the file stands just past the
    // header and the caller must close it.
    std::FILE* package = std::fopen("update.dat", "rb");
    if (package == nullptr) return nullptr;
    header.resize(static_cast<size_t>(table.count) * 4);
    if (std::fread(header.data(), 1, header.size(), package) != header.size()) {
        std::fclose(package);
        return nullptr;
    }
    return package;
}

}  // namespace

// Appends the image at index to target, which stays open. source_problem is written only on
// failure: true when the package is at fault, false when memory or the target is. A failure midway
// leaves part of the image in target, so the caller has to discard it.
bool extract_file_to_stream(const INSTALL_TABLE& table, int index, std::FILE* target,
                            bool& source_problem) {
    std::vector<uint8_t> header;
    std::FILE* package = open_package(table, header);
    if (package == nullptr) {
        source_problem = true;
        return false;
    }
    int64_t offset = 0;
    // A readme entry has a slot in the header but no image in the package, so its slot must not
    // move the offset.
    for (int i = 0; i < index; ++i)
        if (!is_readme_entry(table.entries[i])) offset += slot_value(header.data(), i);
    // Relative to the end of the header, where open_package left the file. A seek past the end can
    // succeed, so a short package shows up at the read below.
    if (std::fseek(package, static_cast<long>(offset), SEEK_CUR) != 0) {
        std::fclose(package);
        source_problem = true;
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(COPY_BUFFER_SIZE));
    if (buffer == nullptr) {
        std::fclose(package);
        source_problem = false;
        return false;
    }
    const int64_t size = slot_value(header.data(), index);
    int64_t copied = 0;
    bool ok = true;
    while (copied < size) {
        // An image of 150000 bytes is copied as 65536, 65536 and 18928.
        const size_t chunk = static_cast<size_t>(
            size - copied < static_cast<int64_t>(COPY_BUFFER_SIZE) ? size - copied : COPY_BUFFER_SIZE);
        if (std::fread(buffer, 1, chunk, package) != chunk) {
            source_problem = true;
            ok = false;
            break;
        }
        if (std::fwrite(buffer, 1, chunk, target) != chunk) {
            source_problem = false;
            ok = false;
            break;
        }
        copied += static_cast<int64_t>(chunk);
    }
    std::free(buffer);
    std::fclose(package);
    return ok;
}

bool package_is_complete(const INSTALL_TABLE& table) {
    std::vector<uint8_t> header;
    std::FILE* package = open_package(table, header);
    if (package == nullptr) return false;
    // The header's own bytes count too: 184 for 46 entries, before the first image.
    int64_t needed = static_cast<int64_t>(header.size());
    bool ok = true;
    for (int i = 0; i < table.count; ++i) {
        if (is_readme_entry(table.entries[i])) continue;
        const int32_t slot = slot_value(header.data(), i);
        if (slot < 0) ok = false;
        needed += slot;
    }
    // Extra bytes after the last image are accepted; a negative slot has already cleared ok,
    // whatever the sum came to.
    ok = ok && std::fseek(package, 0, SEEK_END) == 0 && std::ftell(package) >= needed;
    std::fclose(package);
    return ok;
}

// The image goes to a pending file first, so a failed extraction is discarded without touching the
// target. source_problem has the same meaning as in extract_file_to_stream.
bool replace_with_entry(const INSTALL_TABLE& table, int index, const char* target,
                        bool& source_problem) {
    platform::PendingFile* pending = platform::pending_file_create(target);
    if (pending == nullptr) {
        source_problem = false;
        return false;
    }
    auto* stream = static_cast<std::FILE*>(platform::pending_file_stream(pending));
    if (!extract_file_to_stream(table, index, stream, source_problem)) {
        platform::pending_file_discard(pending);
        return false;
    }
    if (!platform::pending_file_commit(pending)) {
        // The disk refused the data (full, or gone): the target keeps its old content.
        source_problem = false;
        return false;
    }
    return true;
}
