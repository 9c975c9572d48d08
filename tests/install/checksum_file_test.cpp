// The checksum file's line: written as sha256sum writes it, and read as
// liberally as sha256sum -c reads one, but only for update.dat.
#include "install/checksum_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// SHA-256 of "abc", in both cases.
const std::string ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string ABC_UPPER = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// Returns the parser's problem text, or null when the line is accepted. hex is filled either way,
// so it means something only after null.
const char* parse(const std::string& bytes, std::string& hex) {
    Sha256Digest digest = {};
    // The size goes along with the bytes, so a NUL inside them reaches the parser instead of
    // ending the text early.
    const char* problem = parse_checksum_file(bytes.data(), bytes.size(), digest);
    // Two digits for each byte and the closing NUL: 65 characters for the 32 bytes of a SHA-256.
    char text[2 * platform::SHA256_BYTES + 1];
    digest_to_hex(digest, text);
    hex = text;
    return problem;
}

TEST(ChecksumFile, TheLineWrittenIsSha256sumsAndReadsBack) {
    Sha256Digest digest;
    // Byte i comes from the two digits at 2 * i: "ba" gives byte 0 the value 0xba, and "ad" at 62
    // gives byte 31.
    for (size_t i = 0; i < sizeof digest; ++i)
        digest[i] = static_cast<unsigned char>(std::stoi(ABC.substr(2 * i, 2), nullptr, 16));
    // Must hold 64 digits, two blanks, the 10 characters of update.dat, the line end and a NUL: 78
    // in all.
    char line[CHECKSUM_LINE_SIZE];
    format_checksum_line(digest, line);
    EXPECT_EQ(std::string(line), ABC + "  update.dat\n");
    std::string hex;
    EXPECT_EQ(parse(line, hex), nullptr);
    EXPECT_EQ(hex, ABC);
}

TEST(ChecksumFile, ReadsTheFormsSha256sumAccepts) {
    // clang-format off
    const char* const forms[] = {
        "%s  update.dat\n",            // sha256sum's own
        "%s *update.dat\n",            // binary mode mark
        "%s  update.dat\r\n",          // written on Windows
        "%s  update.dat",              // no line end
        "%s update.dat\n",             // one blank
        "%s\tupdate.dat\n",            // a tab
        "  \t%s  update.dat\n",        // blanks before
        "# made by hand\n\n%s  update.dat\n\n",  // comments and empty lines
    };
    // clang-format on
    for (const std::string& digits : {ABC, ABC_UPPER}) {
        for (const char* form : forms) {
            char bytes[200];
            // The longest form, the one with a comment line, makes 94 characters, so nothing is
            // cut at 200.
            std::snprintf(bytes, sizeof bytes, form, digits.c_str());
            SCOPED_TRACE(bytes);
            std::string hex;
            EXPECT_EQ(parse(bytes, hex), nullptr);
            // The digits come back in lower case even when the file had them in upper case.
            EXPECT_EQ(hex, ABC);
        }
    }
}

TEST(ChecksumFile, RefusesWhatIsNoChecksumLineForThePackage) {
    // 77 characters long, which the cuts below count on: 40 ends inside the digest, 66 keeps the
    // digest and both blanks but no name.
    const std::string line = ABC + "  update.dat\n";
    const std::string not_a_line =
        "the checksum file is not a SHA-256 checksum line (64 hexadecimal digits, two spaces, "
        "update.dat)";
    // Each row expects one exact text, which also fixes which rule wins: the too long row has
    // extra text after a good line, yet its length is what gets reported. The NUL replaces digit
    // 10, so that line keeps its length.
    const struct {
        const char* name;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"empty", "", "the checksum file holds no checksum line"},
        {"comment only", "# nothing\n\r\n", "the checksum file holds no checksum line"},
        {"cut in the digest", line.substr(0, 40), not_a_line},
        {"cut after the digest", line.substr(0, 66), not_a_line},
        {"digit missing", line.substr(1), not_a_line},
        {"digit too many", "0" + line, not_a_line},
        {"not hex", "g" + line.substr(1), not_a_line},
        {"no blank", ABC + "update.dat\n", not_a_line},
        {"NUL inside", ABC.substr(0, 10) + std::string(1, '\0') + line.substr(11), not_a_line},
        {"another name", ABC + "  update.da\n", "the checksum file names another file than update.dat"},
        {"a folder before the name", ABC + "  ./update.dat\n",
         "the checksum file names another file than update.dat"},
        {"blank after the name", ABC + "  update.dat \n",
         "the checksum file names another file than update.dat"},
        {"two lines", line + line, "the checksum file holds more than one line"},
        {"too long", line + std::string(CHECKSUM_FILE_MAX, '#'),
         "the checksum file is longer than a checksum line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hex;
        const char* problem = parse(c.bytes, hex);
        // Has to stop the test here: building a std::string from a null pointer below is
        // undefined.
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(std::string(problem), c.problem);
    }
}

}  // namespace
