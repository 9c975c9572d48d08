// The system's SHA-256 (libcrypto; CNG on Windows, here under Wine): the
// published test vectors, whatever pieces the bytes arrive in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace {

// Taking the array by reference keeps its length in the type, so a digest of another size does not
// compile.
std::string hex_of(const unsigned char (&digest)[platform::SHA256_BYTES]) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        // The high half comes first: 0xba gives "ba".
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0x0F];
    }
    return hex;
}

// The digest of text fed piece bytes at a time (all at once for 0).
std::string sha256_of(const std::string& text, size_t piece) {
    platform::Sha256* hash = platform::sha256_create();
    EXPECT_NE(hash, nullptr) << platform::last_failure().text;
    // EXPECT_NE goes on after a failure, and ASSERT_NE cannot be used in a function that returns a
    // value, so the null case leaves here.
    if (hash == nullptr) return "";
    // One more than the size takes the whole text in one step, "abc" as min(4, 3) = 3 bytes, and
    // keeps the step above zero. An empty text gets no sha256_add at all.
    if (piece == 0) piece = text.size() + 1;
    for (size_t at = 0; at < text.size(); at += piece)
        EXPECT_TRUE(platform::sha256_add(hash, text.data() + at, std::min(piece, text.size() - at)));
    unsigned char digest[platform::SHA256_BYTES] = {};
    EXPECT_TRUE(platform::sha256_finish(hash, digest));
    platform::sha256_destroy(hash);
    return hex_of(digest);
}

TEST(Sha256, GivesThePublishedDigestsInAnyPieces) {
    const struct {
        std::string text;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& vector : vectors) {
        // SHA-256 works on blocks of 64 bytes, so pieces of 63 straddle the block borders.
        for (size_t piece : {size_t{0}, size_t{1}, size_t{63}, size_t{65537}}) {
            // The long text would take a million calls.
            if (piece == 1 && vector.text.size() > 1000) continue;
            SCOPED_TRACE(std::to_string(vector.text.size()) + " bytes in pieces of " +
                         std::to_string(piece));
            EXPECT_EQ(sha256_of(vector.text, piece), vector.digest);
        }
    }
}

}  // namespace
