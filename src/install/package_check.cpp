// Hashing the package through the system's SHA-256 and comparing it with
// the digest in its checksum file.
#include "install/package_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/package_hash.h"

namespace {

// The checksum file's bytes, at most CHECKSUM_FILE_MAX + 1 of them (one
// more says it is too long); -1 when it cannot be read (recorded).
long read_checksum_file(char* out, size_t capacity) {
    // A null return goes back as -1 with nothing recorded here; only a read error after a
    // successful open is recorded below.
    std::FILE* file = platform::open_plain_file(CHECKSUM_FILE_NAME);
    if (file == nullptr) return -1;
    const size_t got = std::fread(out, 1, capacity, file);
    const bool failed = std::ferror(file) != 0;
    // Recorded before fclose, which could overwrite the system's error code.
    if (failed) platform::record_system_error(CHECKSUM_FILE_NAME);
    std::fclose(file);
    return failed ? -1 : static_cast<long>(got);
}

}  // namespace

// Only the hash is owned; the package handle is borrowed and stays the caller's to close.
PackageCheck::~PackageCheck() { platform::sha256_destroy(hash); }

// Leaves offset, total and expected_known as they are, so digest_read() and hashed() still
// describe the check that failed.
PackageCheckState PackageCheck::fail() {
    platform::sha256_destroy(hash);
    hash = nullptr;
    source = nullptr;
    return current = PackageCheckState::failed;
}

PackageCheckState PackageCheck::begin(platform::SourceFile* package, int64_t size) {
    platform::sha256_destroy(hash);
    hash = nullptr;
    source = package;
    offset = 0;
    total = size;
    expected_known = false;
    platform::PathInfo info;
    if (!platform::path_info(CHECKSUM_FILE_NAME, info)) return fail();
    // Decided before the package is looked at, so even a null package ends unchecked when there is
    // no checksum file.
    if (info.kind == platform::PathKind::missing) {
        source = nullptr;
        return current = PackageCheckState::unchecked;
    }
    char bytes[CHECKSUM_FILE_MAX + 1];
    const long length = read_checksum_file(bytes, sizeof bytes);
    if (length < 0) return fail();
    if (const char* problem = parse_checksum_file(bytes, static_cast<size_t>(length), expected)) {
        platform::record_failure(CHECKSUM_FILE_NAME, problem);
        return fail();
    }
    // Set before the hash is created, so every failure from here on counts as the package's and
    // not the checksum file's.
    expected_known = true;
    hash = platform::sha256_create();
    if (hash == nullptr) {
        // The hash's failure names no file, so its text is recorded again under the package's
        // name.
        platform::record_failure(PACKAGE_FILE_NAME, platform::last_failure().text);
        return fail();
    }
    if (package == nullptr || size < 0) {
        platform::record_failure(PACKAGE_FILE_NAME, "the package's size cannot be told");
        return fail();
    }
    return current = PackageCheckState::checking;
}

// Call repeatedly until the state is no longer checking; later calls just return the final state.
// With a budget of 0, a package of 2.5 MiB takes three calls (1, 1 and 0.5 MiB), the third also
// comparing the digests. An empty package is finished by the first call.
PackageCheckState PackageCheck::advance(uint64_t budget_ms) {
    if (current != PackageCheckState::checking) return current;
    switch (hash_pieces(source, offset, total, hash, budget_ms)) {
    case HashedPieces::added: break;
    // The failed read has already been recorded with the file's name.
    case HashedPieces::unreadable: return fail();
    case HashedPieces::unhashed:
        platform::record_failure(PACKAGE_FILE_NAME, platform::last_failure().text);
        return fail();
    }
    if (offset < total) return current;

    Sha256Digest actual;
    const bool finished = platform::sha256_finish(hash, actual);
    if (!finished) {
        platform::record_failure(PACKAGE_FILE_NAME, platform::last_failure().text);
        return fail();
    }
    platform::sha256_destroy(hash);
    hash = nullptr;
    // The check no longer needs the package, so the caller may close it.
    source = nullptr;
    const PackageCheckState ends = std::memcmp(actual, expected, sizeof actual) == 0
                                       ? PackageCheckState::verified
                                       : PackageCheckState::failed;
    if (ends == PackageCheckState::failed) {
        char text[160];
        std::snprintf(text, sizeof text, "the package does not match its checksum file %s",
                      CHECKSUM_FILE_NAME);
        platform::record_failure(PACKAGE_FILE_NAME, text);
        // Two hex digits a byte and the terminator: 65 characters for 32 bytes.
        char actual_hex[2 * platform::SHA256_BYTES + 1];
        char expected_hex[2 * platform::SHA256_BYTES + 1];
        digest_to_hex(actual, actual_hex);
        digest_to_hex(expected, expected_hex);
        // The fixed text and both digests take 168 characters, so nothing is cut off.
        char detail[200];
        std::snprintf(detail, sizeof detail, "its SHA-256 is %s, the checksum file says %s",
                      actual_hex, expected_hex);
        platform::add_failure_detail(detail);
    }
    return current = ends;
}

PackageCheckState check_whole_package() {
    platform::SourceFile* package = platform::source_file_open(PACKAGE_FILE_NAME);
    if (package == nullptr) return PackageCheckState::failed;
    PackageCheck check;
    // The budget is never used up, so one advance hashes everything.
    PackageCheckState state = check.begin(package, platform::source_file_size(package));
    while (state == PackageCheckState::checking) state = check.advance(UINT64_MAX);
    platform::source_file_close(package);
    return state;
}
