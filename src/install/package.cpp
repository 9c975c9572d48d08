// The update package: packing the table's files into "update.dat" and
// copying one file image back out of it.
#include "install/package.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "install/checksum_file.h"
#include "install/package_hash.h"
#include "install/package_header.h"
#include "install/run_log.h"
#include "platform/platform.h"

void (*pack_between_passes)(void* context) = nullptr;
void* pack_between_passes_context = nullptr;

namespace {

constexpr size_t COPY_BUFFER_SIZE = 65536;

bool usable(const InstallTable& table) {
    return table.entries != nullptr && table.count >= 1 && table.count <= INSTALL_FILE_COUNT;
}

// The length of a plain file, or -1 when it cannot be opened or measured.
int64_t measure(const char* name) {
    auto* file = platform::open_plain_file(name);
    if (file == nullptr) return -1;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::fclose(file);
    return length;
}

// The package's bytes as they now are on the disk through the system's
// SHA-256, with large reads; false (recorded) when any cannot be read.
bool hash_package(int64_t expected_size, Sha256Digest& digest) {
    platform::SourceFile* package = platform::source_file_open(PACKAGE_FILE_NAME);
    if (package == nullptr) return false;
    bool hashed = platform::source_file_size(package) == expected_size;
    if (!hashed)
        platform::record_failure(PACKAGE_FILE_NAME, "the package changed while it was packed");
    platform::Sha256* hash = hashed ? platform::sha256_create() : nullptr;
    int64_t at = 0;
    hashed = hash != nullptr &&
             hash_pieces(package, at, expected_size, hash, UINT64_MAX) == HashedPieces::added &&
             platform::sha256_finish(hash, digest);
    platform::sha256_destroy(hash);
    platform::source_file_close(package);
    return hashed;
}

// Writes the checksum file of a package just made durable: aside, then
// moved over the old one in one step, and on the disk before true.
bool write_checksum_file(const Sha256Digest& digest) {
    char line[CHECKSUM_LINE_SIZE];
    format_checksum_line(digest, line);
    platform::PendingFile* pending = platform::pending_file_create(CHECKSUM_FILE_NAME);
    if (pending == nullptr) return false;
    const size_t length = std::strlen(line);
    if (std::fwrite(line, 1, length, platform::pending_file_stream(pending)) != length) {
        platform::record_system_error(CHECKSUM_FILE_NAME);
        platform::pending_file_discard(pending);
        return false;
    }
    return platform::pending_file_commit(pending, true) && platform::flush_folder_entries(".");
}

// An older checksum file describes the older package: it goes, durably,
// before the new package takes the name, so that no moment (not even after
// a power cut) pairs the new package with it.
bool remove_old_checksum_file() {
    platform::PathInfo info;
    if (!platform::path_info(CHECKSUM_FILE_NAME, info)) return false;
    if (info.kind == platform::PathKind::missing) return true;
    if (!platform::remove_file(CHECKSUM_FILE_NAME)) {
        platform::record_system_error(CHECKSUM_FILE_NAME);
        return false;
    }
    return platform::flush_folder_entries(".");
}

}  // namespace

bool pack_update_package() { return pack_update_package(shipped_install_table()); }

bool pack_update_package(const InstallTable& table) {
    if (!usable(table)) return false;

    // Sizing pass: every file must be there and fit a slot before the
    // package is touched.
    PackageHeader header;
    for (int i = 0; i < table.count; ++i) {
        if (is_readme_entry(table.entries[i])) continue;  // its slot stays 0
        const int64_t length = measure(table.entries[i].file_name);
        if (length > std::numeric_limits<int32_t>::max())
            platform::record_failure(table.entries[i].file_name,
                                     "longer than a package slot can say");
        if (length < 0 || length > std::numeric_limits<int32_t>::max()) {
            log_failure("measure");
            return false;
        }
        header.set_slot(i, static_cast<uint32_t>(length));
    }
    if (pack_between_passes != nullptr) pack_between_passes(pack_between_passes_context);

    // The package is built aside and replaces "update.dat" in one step only
    // once it is complete, so a failure keeps the old one.
    platform::PendingFile* pending = platform::pending_file_create(PACKAGE_FILE_NAME);
    if (pending == nullptr) {
        log_failure("create");
        return false;
    }
    auto* package = platform::pending_file_stream(pending);
    const size_t size = PackageHeader::size(table);
    bool written = std::fwrite(header.bytes, 1, size, package) == size;
    if (!written) platform::record_system_error(PACKAGE_FILE_NAME);
    // Each file is copied whole, through the system, never held in memory;
    // one whose length is no longer what its slot says (it grew or shrank
    // since it was measured) fails the packing.
    int64_t total = static_cast<int64_t>(size);
    for (int i = 0; written && i < table.count; ++i) {
        if (is_readme_entry(table.entries[i])) continue;
        const int64_t appended = platform::append_file(package, table.entries[i].file_name);
        written = appended == header.slot(i);
        if (appended >= 0 && !written)
            platform::record_failure(table.entries[i].file_name,
                                     "its length changed while it was packed");
        // A write that failed names the package, which the platform cannot.
        if (!written && platform::last_failure().path[0] == '\0')
            platform::record_error(PACKAGE_FILE_NAME, platform::last_failure().code);
        if (written) {
            log_event("packed %s %" PRId64 " bytes", table.entries[i].file_name, appended);
            total += appended;
        }
    }
    if (!written) {
        log_failure("pack");
        platform::pending_file_discard(pending);
        return false;
    }
    // Reported as packed only once the package and its name are on the disk,
    // and its checksum file after it: a power cut after the message keeps
    // both. A cut before leaves the old pair, or a package without one.
    platform::PendingFile* const written_package[] = {pending};
    if (!platform::pending_files_flush(written_package, 1)) {
        log_failure("write");
        platform::pending_file_discard(pending);
        return false;
    }
    if (!remove_old_checksum_file()) {
        log_failure("remove the old checksum file");
        platform::pending_file_discard(pending);
        return false;
    }
    if (!platform::pending_file_commit(pending, false) || !platform::flush_folder_entries(".")) {
        log_failure("write");
        return false;
    }
    // The checksum describes the bytes the package holds on the disk, read
    // back from it, whatever the sources did meanwhile.
    Sha256Digest digest;
    if (!hash_package(total, digest) || !write_checksum_file(digest)) {
        log_failure("write the checksum file");
        return false;
    }
    char hex[2 * platform::SHA256_BYTES + 1];
    digest_to_hex(digest, hex);
    log_event("package %s written, %" PRId64 " bytes, SHA-256 %s in %s", PACKAGE_FILE_NAME, total,
              hex, CHECKSUM_FILE_NAME);
    return true;
}

namespace {

// Opens "update.dat" at the image of entry index and gives its length; null
// when the package is at fault.
std::FILE* open_package_image(const InstallTable& table, int index, int64_t& image_size) {
    // An index the table does not have names no image in the package.
    if (!usable(table) || index < 0 || index >= table.count) return nullptr;
    auto* package = platform::open_plain_file(PACKAGE_FILE_NAME);
    if (package == nullptr) return nullptr;
    PackageHeader header;
    const size_t size = PackageHeader::size(table);
    if (std::fread(header.bytes, 1, size, package) != size) {
        std::fclose(package);
        return nullptr;
    }
    const int64_t offset = header.image_offset(table, index);
    if (offset < 0 || offset > std::numeric_limits<long>::max() ||
        std::fseek(package, static_cast<long>(offset), SEEK_SET) != 0) {
        std::fclose(package);
        return nullptr;
    }
    image_size = header.slot(index);
    return package;
}

// Copies image_size bytes from the package to target and closes the package.
bool copy_package_image(std::FILE* package, int64_t image_size, std::FILE* target,
                        bool& source_problem) {
    auto* buffer = static_cast<unsigned char*>(std::malloc(COPY_BUFFER_SIZE));
    bool failed = buffer == nullptr;
    bool package_at_fault = false;
    for (int64_t copied = 0; !failed && copied < image_size;) {
        const size_t chunk = static_cast<size_t>(image_size - copied < int64_t{COPY_BUFFER_SIZE}
                                                     ? image_size - copied
                                                     : int64_t{COPY_BUFFER_SIZE});
        if (std::fread(buffer, 1, chunk, package) != chunk) {
            failed = package_at_fault = true;
        } else if (std::fwrite(buffer, 1, chunk, target) != chunk) {
            failed = true;
        }
        copied += static_cast<int64_t>(chunk);
    }
    std::free(buffer);
    std::fclose(package);
    if (failed) source_problem = package_at_fault;
    return !failed;
}

}  // namespace

bool extract_file(int index, const char* target_path, bool& source_problem) {
    return extract_file(shipped_install_table(), index, target_path, source_problem);
}

bool extract_file(const InstallTable& table, int index, const char* target_path,
                  bool& source_problem) {
    int64_t image_size = 0;
    std::FILE* package = open_package_image(table, index, image_size);
    if (package == nullptr) {
        source_problem = true;
        return false;
    }
    auto* target = platform::open_file(target_path, "wb");
    if (target == nullptr) {
        std::fclose(package);
        source_problem = false;
        return false;
    }
    // The chunks stay 65,536 bytes; the stream gathers four of them into one
    // system write, which halves the per-write cost of the file system. The
    // stream is closed before this call returns, so one buffer serves all.
    static char stream_buffer[4 * COPY_BUFFER_SIZE];
    std::setvbuf(target, stream_buffer, _IOFBF, sizeof stream_buffer);
    const bool copied = copy_package_image(package, image_size, target, source_problem);
    // Buffered bytes that cannot be written show only when the target closes.
    const bool closed = std::fclose(target) == 0;
    if (copied && !closed) source_problem = false;
    return copied && closed;
}
