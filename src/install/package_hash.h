// Reading a package into the system's SHA-256 a piece at a time: the one
// reading loop of the run's check (install/package_check.h) and of the
// checksum that -pack writes (install/package.h).
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum class HashedPieces : uint8_t {
    added,       // every piece read went into the hash (bytes may be left)
    unreadable,  // a read failed (recorded, naming the file)
    unhashed,    // the hash failed (recorded, naming no file)
};

// Adds the bytes of file from offset on to hash, a large read at a time,
// until offset reaches size or budget_ms has passed (at least one piece is
// read while bytes are left); offset ends past the last byte added. One
// buffer serves every call: one package is hashed at a time.
HashedPieces hash_pieces(platform::SourceFile* file, int64_t& offset, int64_t size,
                         platform::Sha256* hash, uint64_t budget_ms);
