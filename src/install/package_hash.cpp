#include "install/package_hash.h"

#include <cstddef>

namespace {

// Large reads keep the hashing close to what the system's disk and hash
// can do, with little cost per call.
constexpr size_t PIECE_BYTES = size_t{1} << 20;

}  // namespace

HashedPieces hash_pieces(platform::SourceFile* file, int64_t& offset, int64_t size,
                         platform::Sha256* hash, uint64_t budget_ms) {
    static unsigned char piece[PIECE_BYTES];
    const uint64_t started = platform::monotonic_ms();
    do {
        if (offset >= size) break;
        const size_t length = size - offset < static_cast<int64_t>(PIECE_BYTES)
                                  ? static_cast<size_t>(size - offset)
                                  : PIECE_BYTES;
        if (!platform::source_file_read(file, offset, piece, length))
            return HashedPieces::unreadable;
        if (!platform::sha256_add(hash, piece, length)) return HashedPieces::unhashed;
        offset += static_cast<int64_t>(length);
    } while (platform::monotonic_ms() - started < budget_ms);
    return HashedPieces::added;
}
