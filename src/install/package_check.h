// The whole package checked against its checksum file before the run
// touches anything, a piece at a time so that the window stays alive.
#pragma once

#include <cstdint>

#include "install/checksum_file.h"
#include "platform/platform.h"

// A source problem that is another program writing the package.
enum class PackageFault : uint8_t {
    none,
    changed,        // written after the run opened it: what was read from it is not trusted
    being_written,  // another program holds it open for writing (or goes on writing it)
};

enum class PackageCheckState : uint8_t {
    unchecked,  // no checksum file beside the package: the run goes on, not verified
    checking,   // the package is being hashed
    verified,   // the package is what the checksum file says
    failed,     // a mismatch, or a checksum file that cannot be read or parsed (recorded)
};

class PackageCheck {
public:
    PackageCheck() = default;
    ~PackageCheck();
    PackageCheck(const PackageCheck&) = delete;
    PackageCheck& operator=(const PackageCheck&) = delete;

    // Reads the checksum file beside the package (in the working folder)
    // and starts hashing the package, open as package and size bytes long.
    // The package must stay open until the check is over.
    PackageCheckState begin(platform::SourceFile* package, int64_t size);
    // Hashes the next pieces of the package, for about budget_ms (at least
    // one piece); the state once done, checking while bytes are left.
    PackageCheckState advance(uint64_t budget_ms);
    PackageCheckState state() const { return current; }
    // The bytes hashed so far, of size().
    int64_t hashed() const { return offset; }
    int64_t size() const { return total; }
    // Whether the checksum file was read: a failure after it is the package's.
    bool digest_read() const { return expected_known; }

private:
    PackageCheckState fail();
    PackageCheckState current = PackageCheckState::unchecked;
    platform::SourceFile* source = nullptr;
    platform::Sha256* hash = nullptr;
    Sha256Digest expected = {};
    bool expected_known = false;
    int64_t offset = 0;
    int64_t total = 0;
};

// Checks "update.dat" in the working folder whole and at once (for the
// benchmarks and tests): the state the check ends in.
PackageCheckState check_whole_package();
