// SHA-256 from the system's libcrypto (OpenSSL), through its digest interface.
#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdio>
#include <new>

#include "platform/platform.h"

namespace platform {

struct Sha256 {
    // Null once sha256_finish has run, which is how a later add or finish on the same hash comes
    // to return false.
    EVP_MD_CTX* context = nullptr;
};

namespace {

// The library's own text for what went wrong last, with what was being done.
void record_library_failure(const char* doing) {
    char reason[160] = "no reason given";
    const unsigned long code = ERR_get_error();
    if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
    // Empties what is left of this thread's error queue, so a later failure does not report an
    // entry left over from this one.
    ERR_clear_error();
    char text[256];
    std::snprintf(text, sizeof text, "libcrypto cannot %s SHA-256: %s", doing, reason);
    record_failure("", text);
}

}  // namespace

Sha256* sha256_create() {
    auto* hash = new (std::nothrow) Sha256();
    if (hash == nullptr) {
        record_failure("", "no memory for a SHA-256 hash");
        return nullptr;
    }
    hash->context = EVP_MD_CTX_new();
    if (hash->context == nullptr ||
        EVP_DigestInit_ex(hash->context, EVP_sha256(), nullptr) != 1) {
        record_library_failure("start");
        // Works for both failures: when no context could be made, freeing the null pointer does
        // nothing.
        sha256_destroy(hash);
        return nullptr;
    }
    return hash;
}

// Data may come in pieces of any length: the digest depends on the bytes in their order, not on
// where the calls divide them.
bool sha256_add(Sha256* hash, const void* data, size_t length) {
    if (hash == nullptr || hash->context == nullptr) return false;
    if (EVP_DigestUpdate(hash->context, data, length) == 1) return true;
    record_library_failure("compute");
    return false;
}

bool sha256_finish(Sha256* hash, unsigned char (&digest)[SHA256_BYTES]) {
    if (hash == nullptr || hash->context == nullptr) return false;
    unsigned int length = 0;
    const bool done = EVP_DigestFinal_ex(hash->context, digest, &length) == 1 &&
                      length == SHA256_BYTES;
    if (!done) record_library_failure("finish");
    // Freed after a failure too, so a hash gives one digest at most. The Sha256 itself stays
    // allocated until sha256_destroy, which then finds a null context.
    EVP_MD_CTX_free(hash->context);
    hash->context = nullptr;
    return done;
}

void sha256_destroy(Sha256* hash) {
    if (hash == nullptr) return;
    EVP_MD_CTX_free(hash->context);
    delete hash;
}

}  // namespace platform
