// The form paths and registry texts take on Windows: names the ANSI code
// pages cannot spell, characters beyond U+FFFF and unpaired surrogates all
// go to UTF-16 and back unchanged; what is not WTF-8 is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wtf8.h"

namespace {

struct Name {
    const char* label;
    std::string held;  // WTF-8
    std::u16string units;
};

void PrintTo(const Name& c, std::ostream* os) { *os << c.label; }

class Wtf8RoundTrip : public ::testing::TestWithParam<Name> {};

TEST_P(Wtf8RoundTrip, ConvertsBothWaysUnchanged) {
    std::u16string units;
    ASSERT_TRUE(platform::wtf8_to_utf16(GetParam().held.c_str(), units));
    EXPECT_EQ(units, GetParam().units);
    EXPECT_EQ(platform::utf16_to_wtf8(GetParam().units.data(), GetParam().units.size()),
              GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Wtf8RoundTrip,
    ::testing::Values(
        Name{"ascii", "C:\\Games\\Stadiora", u"C:\\Games\\Stadiora"},
        Name{"in_cp1252", "Cœur de jeux", u"C\u0153ur de jeux"},
        Name{"polish",
             "\xC5\x81\xC3\xB3"
             "d\xC5\xBA",
             u"\u0141\u00F3d\u017A"},  // Łódź
        Name{"cyrillic", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B", u"\u0418\u0433\u0440\u044B"},  // Игры
        Name{"japanese", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", u"\u30B2\u30FC\u30E0"},  // ゲーム
        Name{"beyond_bmp", "\xF0\x9D\x84\x9E!", u"\U0001D11E!"},                          // 𝄞
        Name{"last_character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        Name{"lone_lead_surrogate", "a\xED\xA0\x80z", std::u16string{u'a', 0xD800, u'z'}},
        Name{"lone_trail_surrogate", "\xED\xB0\x80", std::u16string{0xDC00}},
        Name{"trail_before_lead", "\xED\xB0\x80\xED\xA0\x80", std::u16string{0xDC00, 0xD800}},
        Name{"lead_at_end", "x\xED\xAF\xBF", std::u16string{u'x', 0xDBFF}}, Name{"empty", "", u""}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST(Wtf8, RefusesWhatIsNotWellFormed) {
    const char* const malformed[] = {
        "\xFF",                      // no lead byte
        "a\x80",                     // a continuation alone
        "\xC0\xAF",                  // overlong '/'
        "\xE0\x80\xAF",              // overlong '/'
        "\xE3\x82",                  // cut short
        "\xC3(",                     // continuation missing
        "\xF4\x90\x80\x80",          // beyond U+10FFFF
        "\xED\xA0\x80\xED\xB0\x80",  // a pair written as two halves has its own four-byte form
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        std::u16string units = u"left";
        EXPECT_FALSE(platform::wtf8_to_utf16(text, units));
        EXPECT_TRUE(units.empty());
    }
    std::u16string units;
    EXPECT_FALSE(platform::wtf8_to_utf16(nullptr, units));
}

TEST(Wtf8, ReadsOneCharacterAtATimeAndStepsOverOneBadByte) {
    const std::string text = "a\xC3\xA9\xFF\xF0\x9D\x84\x9E\xE3\x82";
    size_t at = 0;
    std::vector<uint32_t> read;
    while (at < text.size()) read.push_back(platform::wtf8_next(text.data(), text.size(), at));
    const uint32_t bad = platform::NOT_A_CHARACTER;
    EXPECT_EQ(read, (std::vector<uint32_t>{'a', 0xE9, bad, 0x1D11E, bad, bad}));
}

}  // namespace
