// SHA-256 from the system's cryptography (CNG, bcrypt.dll).
#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <new>

#include "platform/platform.h"

namespace platform {

// Both handles start null, so sha256_destroy can tell what was opened and clean up a half-built
// object.
struct Sha256 {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

namespace {

void record_status(const char* doing, NTSTATUS status) {
    char text[256];
    std::snprintf(text, sizeof text, "CNG cannot %s SHA-256: status 0x%08lX", doing,
                  static_cast<unsigned long>(status));
    record_failure("", text);
}

// NTSTATUS is signed and failures are negative: 0xC0000139, returned when bcrypt.dll or the
// function is missing, counts as failed.
bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

// The caller owns the result and frees it with sha256_destroy; null means failure, already
// recorded.
Sha256* sha256_create() {
    auto* hash = new (std::nothrow) Sha256();
    if (hash == nullptr) {
        record_failure("", "no memory for a SHA-256 hash");
        return nullptr;
    }
    NTSTATUS status =
        BCryptOpenAlgorithmProvider(&hash->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    // The system keeps the hash's working memory itself (Windows 7 and later).
    if (succeeded(status))
        status = BCryptCreateHash(hash->algorithm, &hash->hash, nullptr, 0, nullptr, 0, 0);
    if (!succeeded(status)) {
        record_status("start", status);
        sha256_destroy(hash);
        return nullptr;
    }
    return hash;
}

// A false return can come after earlier chunks went in, so the hash is then of no use.
bool sha256_add(Sha256* hash, const void* data, size_t length) {
    if (hash == nullptr || hash->hash == nullptr) return false;
    auto* bytes = static_cast<UCHAR*>(const_cast<void*>(data));
    while (length > 0) {
        // CNG takes a 32-bit length, so larger data goes in pieces of at most 1 GiB: 2.5 GiB takes
        // three calls.
        const ULONG chunk = length < (size_t{1} << 30) ? static_cast<ULONG>(length) : ULONG{1} << 30;
        const NTSTATUS status = BCryptHashData(hash->hash, bytes, chunk, 0);
        if (!succeeded(status)) {
            record_status("compute", status);
            return false;
        }
        bytes += chunk;
        length -= chunk;
    }
    return true;
}

// Ends the hash whether or not it succeeds: the handle is cleared, so a later add or finish
// returns false and sha256_destroy does not release it twice.
bool sha256_finish(Sha256* hash, unsigned char (&digest)[SHA256_BYTES]) {
    if (hash == nullptr || hash->hash == nullptr) return false;
    const NTSTATUS status = BCryptFinishHash(hash->hash, digest, SHA256_BYTES, 0);
    if (!succeeded(status)) record_status("finish", status);
    BCryptDestroyHash(hash->hash);
    hash->hash = nullptr;
    return succeeded(status);
}

// The hash goes before the algorithm provider it was created from.
void sha256_destroy(Sha256* hash) {
    if (hash == nullptr) return;
    if (hash->hash != nullptr) BCryptDestroyHash(hash->hash);
    if (hash->algorithm != nullptr) BCryptCloseAlgorithmProvider(hash->algorithm, 0);
    delete hash;
}

}  // namespace platform
