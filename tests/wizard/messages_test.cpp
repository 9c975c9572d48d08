// The message tables: complete in every language, and the accented letters
// stored as code page 1252 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "wizard/messages.h"

namespace {

// Checks the wizard's message tables in three ways: the list here against the tables the header
// declares, every text for null and for bytes outside a fixed set, and chosen entries against
// exact strings. ALL_TABLES pairs each table with its name, so a failure can say which table it
// met and the coverage test can compare names. The per-language loop leans on that coverage test,
// since it walks only what ALL_TABLES lists.
struct NamedTable {
    const char* name;
    const char* const* texts;
};
// The # operator turns the argument into a string, so TABLE(MSG_BACK) gives {"MSG_BACK", MSG_BACK}
// and the name cannot drift from the table.
#define TABLE(name) (NamedTable{#name, name})

// clang-format off
const NamedTable ALL_TABLES[] = {
    TABLE(MSG_README_FILE),     TABLE(MSG_LANGUAGE_NAME),       TABLE(MSG_BACK),
    TABLE(MSG_NEXT),            TABLE(MSG_FINISH),              TABLE(MSG_EXIT),
    TABLE(MSG_YES),             TABLE(MSG_NO),                  TABLE(MSG_SOURCE_MISSING),
    TABLE(MSG_CLICK_NEXT_CONTINUE), TABLE(MSG_TITLE),           TABLE(MSG_NOT_INSTALLED),
    TABLE(MSG_REINSTALL),       TABLE(MSG_CURRENT_VERSION),     TABLE(MSG_NEW_VERSION),
    TABLE(MSG_CLICK_NEXT_UPDATE), TABLE(MSG_INCOMPATIBLE),      TABLE(MSG_UPDATING),
    TABLE(MSG_COMPLETED),       TABLE(MSG_INSTALL_CORRUPT),     TABLE(MSG_UPDATE_CORRUPT),
    TABLE(MSG_QUICKSTART_OLD),  TABLE(MSG_QUICKSTART_DELETE),   TABLE(MSG_FOLDER_PROMPT),
    TABLE(MSG_WRITE_ERROR),
};
// clang-format on

// The names of the tables the wizard's header declares.
std::set<std::string> declared_tables() {
    // Read from the source tree while the test runs. If the file cannot be opened, the loop below
    // gets no line and the set stays empty.
    std::ifstream header(std::filesystem::path(UPDATER_SOURCE_DIR) / "src" / "wizard" /
                         "messages.h");
    // Matches one declaration per line, starting in the first column with single spaces: "extern
    // MessageTable MSG_BACK;" yields MSG_BACK. An indented declaration, or two names sharing one
    // extern, would be missed.
    const std::regex declaration(R"(^extern MessageTable (\w+);)");
    std::set<std::string> names;
    std::smatch match;
    for (std::string line; std::getline(header, line);)
        if (std::regex_search(line, match, declaration)) names.insert(match[1]);
    return names;
}

// Every byte above 127 that the texts may hold.
const std::string ALLOWED_HIGH =
    "\xBF\xE0\xE1\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEC\xED\xF1\xF3\xF6\xF8\xFC";

// A table added to the header and not here would go unchecked.
TEST(Messages, TheChecksCoverEveryDeclaredTable) {
    std::set<std::string> checked;
    for (const NamedTable& table : ALL_TABLES) checked.insert(table.name);
    const std::set<std::string> declared = declared_tables();
    // Stops here on an empty set, so an unreadable header is reported as such and not as a long
    // list of differences.
    ASSERT_FALSE(declared.empty()) << "wizard/messages.h was not read";
    // Equality fails in both directions, for a table declared but not listed and for one listed
    // but not found in the header.
    EXPECT_EQ(checked, declared);
}

TEST(Messages, EveryTableHasATextInEveryLanguageAndOnlyKnownLetters) {
    for (const NamedTable& table : ALL_TABLES) {
        for (int language = 0; language < LANGUAGE_COUNT; ++language) {
            // ASSERT ends the test before the loop below would dereference a null text.
            ASSERT_NE(table.texts[language], nullptr) << table.name << "[" << language << "]";
            for (const char* p = table.texts[language]; *p != '\0'; ++p) {
                // Plain char may be signed: \xE9 would then be -23 and fail the lower bound, while
                // the cast gives 233.
                const auto byte = static_cast<unsigned char>(*p);
                // Code 127 fails too, being neither below 127 nor in ALLOWED_HIGH.
                EXPECT_TRUE(byte >= 32 &&
                            (byte < 127 || ALLOWED_HIGH.find(*p) != std::string::npos))
                    << "byte " << int(byte) << " in " << table.name << "[" << language << "]: \""
                    << table.texts[language] << "\"";
            }
        }
    }
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        EXPECT_STREQ(MSG_FOLDER_PROMPT[language], "");
        EXPECT_STREQ(MSG_WRITE_ERROR[language], "");
        EXPECT_EQ(language_enabled[language], 1);
        std::string code = LANGUAGE_CODES[language];
        // Right only for 'A' to 'Z', so the codes must be upper case: 'E' (69) becomes 'e' (101).
        for (char& c : code) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(MSG_README_FILE[language], "readme_" + code + ".txt");
    }
}

struct Bytes {
    const char* text;
    const char* expected;  // the code page 1252 bytes
};

// Some literals are split because a hex escape swallows every hex digit after it: "\xE7" "ais"
// keeps the 'a' out of the escape.
TEST(Messages, AccentedTextsAreCodePage1252Bytes) {
    // clang-format off
    const Bytes cases[] = {
        {MSG_LANGUAGE_NAME[1], "Instalar en Espa\xF1ol"},
        {MSG_LANGUAGE_NAME[2], "Installation en Fran\xE7" "ais"},
        {MSG_LANGUAGE_NAME[4], "Installer p\xE5 norsk"},
        {MSG_LANGUAGE_NAME[5], "Instala\xE7\xE3o em Portugu\xEAs"},
        {MSG_BACK[5], "< Atr\xE1s"},
        {MSG_BACK[7], "< Zur\xFC" "ck"},
        {MSG_NEXT[6], "N\xE4sta >"},
        {MSG_YES[1], "S\xED"},
        {MSG_YES[3], "S\xEC"},
        {MSG_NO[5], "N\xE3o"},
        {MSG_TITLE[2], "Mise \xE0 jour de Stadiora 01/02"},
        {MSG_REINSTALL[4], "Innstaller ST01/02 p\xE5 nytt fra CD og pr\xF8v igjen"},
        {MSG_REINSTALL[6], "Ominstallera ST01/02 fr\xE5n CD:n och f\xF6rs\xF6k igen"},
        {MSG_UPDATE_CORRUPT[3], "Il file di aggiornamento \xE8 alterato"},
        {MSG_QUICKSTART_DELETE[1], "\xBF" "Borrar los ficheros de partidas rapidas (recomendado)?"},
        {MSG_QUICKSTART_DELETE[7], "Schnellstartdateien l\xF6schen (empfohlen)?"},
        {MSG_CURRENT_VERSION[4], "N\xE5v\xE6rende versjon:"},
        {MSG_INCOMPATIBLE[2],
         "Cette mise \xE0 jour n'est pas compatible avec la version de ST01/02 install\xE9"
         "e sur votre ordinateur. Veuillez t\xE9l\xE9" "charger la mise \xE0 jour compl\xE8te."},
    };
    // clang-format on
    for (const Bytes& c : cases) EXPECT_STREQ(c.text, c.expected);
}

TEST(Messages, SharedAndUntranslatedEntries) {
    EXPECT_STREQ(MSG_TITLE[7], MSG_TITLE[0]);
    EXPECT_STREQ(MSG_TITLE[8], MSG_TITLE[0]);
    EXPECT_STREQ(MSG_UPDATING[5], "Actualizando...");
    EXPECT_STREQ(MSG_UPDATING[8], "Updating...");
    EXPECT_STREQ(MSG_FINISH[1], MSG_FINISH[5]);
    EXPECT_STREQ(MSG_FINISH[4], MSG_EXIT[4]);
    EXPECT_STREQ(MSG_FINISH[6], MSG_EXIT[6]);
    // Compares only the last three characters, so the text must have at least three and end in two
    // dots after an 'n'.
    EXPECT_STREQ(MSG_QUICKSTART_OLD[8] + std::strlen(MSG_QUICKSTART_OLD[8]) - 3, "n..");
}

}  // namespace
