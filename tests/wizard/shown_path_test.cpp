// The folder box's side of a path: what the code page 1252 fonts show of it
// and how typing changes it, for a path held as UTF-8 (Windows) and one held
// as the system's bytes (elsewhere). Both ways are tried on every system.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wizard/shown_path.h"

namespace {

// Łódź, Игры, ゲーム and 𝄞 in UTF-8.
const std::string LODZ =
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA";
// The byte counts matter below: four characters of two bytes here, then three of three bytes, then
// one of four bytes that lies beyond the 16-bit range.
const std::string IGRY = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B";
const std::string GEEMU = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
const std::string CLEF = "\xF0\x9D\x84\x9E";

// The capacity counts the terminator. The '#' filling makes a missing terminator visible as extra
// characters in the result.
std::string shown(const std::string& path, bool utf8, size_t capacity = 200) {
    std::string out(capacity, '#');
    shown_path(path.c_str(), utf8, out.data(), capacity);
    return out.c_str();
}

struct ShownCase {
    const char* label;
    std::string path;
    std::string as_utf8;  // shown when the path is held as UTF-8
};

// GoogleTest finds this by argument lookup and prints the label in place of the raw bytes of the
// struct.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.label; }

class ShownPath : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownPath, ShowsCodePage1252CharactersAndQuestionMarksForTheRest) {
    EXPECT_EQ(shown(GetParam().path, true), GetParam().as_utf8);
    // Held as bytes, the bytes are what the box shows.
    EXPECT_EQ(shown(GetParam().path, false), GetParam().path);
}

// One question mark stands for one character, not one byte: the eight bytes of IGRY show as four
// marks. Of LODZ, the second letter has a place in the code page and becomes F3, while the first
// and last have none. A lone surrogate, three bytes, gives one mark, but FF and a C3 with no
// continuation byte after it give one each. The labels become test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, ShownPath,
    ::testing::Values(ShownCase{"ascii", "C:\\Games\\Stadiora", "C:\\Games\\Stadiora"},
                      ShownCase{"latin1", "C:\\Jeux\\\xC3\xA9t\xC3\xA9", "C:\\Jeux\\\xE9t\xE9"},
                      ShownCase{"cp1252_high", "C\xC5\x93ur \xE2\x82\xAC",
                                "C\x9Cur \x80"},  // Cœur €
                      ShownCase{"polish", "C:\\" + LODZ,
                                "C:\\?\xF3"
                                "d?"},
                      ShownCase{"cyrillic", "C:\\" + IGRY + "\\Stadiora", "C:\\????\\Stadiora"},
                      ShownCase{"japanese", "C:\\" + GEEMU, "C:\\???"},
                      ShownCase{"beyond_bmp", "C:\\" + CLEF + "x", "C:\\?x"},
                      ShownCase{"lone_surrogate",
                                "a\xED\xA0\x80"
                                "b",
                                "a?b"},
                      ShownCase{"malformed_bytes",
                                "a\xFF\xC3"
                                "b",
                                "a??b"}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST(ShownPath, KeepsTheEndWhenTheBoxIsTooSmall) {
    EXPECT_EQ(shown("C:\\" + GEEMU + "\\abc", true, 6), "?\\abc");
    EXPECT_EQ(shown("C:\\abcdef", false, 4), "def");
    // A capacity of one has room for the terminator alone.
    EXPECT_EQ(shown("", true, 1), "");
}

struct TypeCase {
    const char* label;
    bool utf8;
    std::string before;
    // The typed character as a code page 1252 code, whichever form the path is held in.
    uint8_t typed;
    // Size of the whole buffer, terminator included.
    size_t capacity;
    bool appended;
    std::string after;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.label; }

class AppendTyped : public ::testing::TestWithParam<TypeCase> {};

TEST_P(AppendTyped, EntersTheCharacterInThePathsOwnForm) {
    const TypeCase& c = GetParam();
    std::string path = c.before;
    // Gives append_typed a zero-filled buffer of exactly the stated capacity to change in place.
    // The result is then read up to its terminator, since the size of the string stays at the
    // capacity.
    path.resize(c.capacity, '\0');
    EXPECT_EQ(append_typed(path.data(), c.capacity, c.typed, c.utf8), c.appended);
    EXPECT_EQ(std::string(path.c_str()), c.after);
}

// The limit counts the bytes to be stored, not the key pressed. With 198 bytes held, 'a' makes 199
// and fits with the terminator in 200, but E9 becomes two bytes in UTF-8 and would need 201. It is
// then refused as a whole and the path stays as it was, with no half character at its end.
INSTANTIATE_TEST_SUITE_P(
    Characters, AppendTyped,
    ::testing::Values(TypeCase{"ascii_utf8", true, LODZ, 'a', 200, true, LODZ + "a"},
                      TypeCase{"ascii_bytes", false, "/x", 'a', 200, true, "/xa"},
                      TypeCase{"e_acute_utf8", true, "/x", 0xE9, 200, true, "/x\xC3\xA9"},
                      TypeCase{"e_acute_bytes", false, "/x", 0xE9, 200, true, "/x\xE9"},
                      TypeCase{"euro_utf8", true, "", 0x80, 200, true, "\xE2\x82\xAC"},
                      TypeCase{"last_byte_fits", true, std::string(198, 'x'), 'a', 200, true,
                               std::string(198, 'x') + "a"},
                      TypeCase{"full", true, std::string(199, 'x'), 'a', 200, false,
                               std::string(199, 'x')},
                      TypeCase{"two_bytes_do_not_fit", true, std::string(198, 'x'), 0xE9, 200,
                               false, std::string(198, 'x')}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST(RemoveLastCharacter, TakesAllTheBytesOfACharacterHeldAsUtf8) {
    // Each row gives the text left after one removal, first for a path held as UTF-8, then for one
    // held as bytes, where exactly one byte goes. GEEMU has nine bytes, so its byte form keeps
    // eight. In the cut sequence, E3 calls for two continuation bytes and has one, so the bytes do
    // not form a character and only the last is taken. An empty path stays empty.
    const struct {
        std::string before;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"C:\\" + LODZ,
         "C:\\\xC5\x81\xC3\xB3"
         "d",
         "C:\\\xC5\x81\xC3\xB3"
         "d\xC5"},
        {"C:\\" + GEEMU, "C:\\\xE3\x82\xB2\xE3\x83\xBC", "C:\\" + GEEMU.substr(0, 8)},
        {"x" + CLEF, "x", "x\xF0\x9D\x84"},
        {"x\xED\xA0\x80", "x", "x\xED\xA0"},  // a lone surrogate is one character
        {"x\x82", "x", "x"},                  // a stray continuation byte goes alone
        {"x\xE3\x82", "x\xE3", "x\xE3"},      // so does each byte of a cut sequence
        {"ab", "a", "a"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        // Each form works on its own copy, because the removal changes the buffer in place. It
        // moves the terminator but not the size of the string, hence the comparison through
        // c_str().
        std::string utf8 = c.before;
        remove_last_character(utf8.data(), true);
        EXPECT_EQ(std::string(utf8.c_str()), c.utf8);
        std::string bytes = c.before;
        remove_last_character(bytes.data(), false);
        EXPECT_EQ(std::string(bytes.c_str()), c.bytes);
    }
}

}  // namespace
