// The package's checksum file "update.dat.sha256" beside it: one line as
// sha256sum writes it, "<64 hex digits>  update.dat", so that the tools
// people already have (sha256sum -c, Get-FileHash) confirm the package.
#pragma once

#include <cstddef>
#include <string>

#include "install/package_header.h"
#include "platform/platform.h"

// A checksum file longer than this is no checksum line for the package.
constexpr size_t CHECKSUM_FILE_MAX = 1024;

using Sha256Digest = unsigned char[platform::SHA256_BYTES];

// The digest as 64 lower-case hex digits and a terminator.
void digest_to_hex(const Sha256Digest& digest, char (&out)[2 * platform::SHA256_BYTES + 1]);

// The checksum file's one line for the package, "<hex>  update.dat\n",
// with a terminator.
constexpr size_t CHECKSUM_LINE_SIZE =
    2 * platform::SHA256_BYTES + 2 + std::char_traits<char>::length(PACKAGE_FILE_NAME) + 1 + 1;
void format_checksum_line(const Sha256Digest& digest, char (&out)[CHECKSUM_LINE_SIZE]);

// Reads the digest of the package from the bytes of a checksum file, as
// sha256sum -c reads such a line: blanks before the digest, its hex digits
// in either case, a blank and then a space or '*' (binary) or nothing before
// the name, the line ending in LF, CRLF or nothing; empty lines and lines
// starting with '#' are passed over. Exactly one line must remain, and it
// must name update.dat. Null when it does, else what is wrong with it (a
// text for a person, starting "the checksum file").
const char* parse_checksum_file(const char* bytes, size_t length, Sha256Digest& digest);
