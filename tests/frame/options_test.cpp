// The program's options: whole arguments, "-pack" anywhere, the log's file
// name no option of its own; the usage and the version texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/options.h"
#include "wizard/case_names.h"

namespace {

// Feeds argument lists to read_options and compares each field of the result, then looks for fixed
// pieces in the usage and version texts. A row holds the arguments and the expected fields; the
// parameterized test puts a program name in front before the call. The joined arguments also name
// the row in the test list and in failure messages. The last three expectations default to false,
// so a row spells them out only when it needs one of them.
struct OptionsCase {
    std::vector<const char*> arguments;  // after the program's name
    // Matched anywhere inside an argument: x-packing sets it and is not unknown. Case counts, so
    // -PACK is unknown, and my-pack.log after -log is only a file name.
    bool pack;
    bool silent;
    // Whatever follows -log, even if it looks like an option: "-log -silent" gives the file
    // "-silent" and leaves silent false.
    const char* log_file;
    // The first argument not recognised, or null: of "-SILENT -verbose" it is -SILENT. Help does
    // not hide it, as "/? -x" shows.
    const char* unknown;
    bool log_without_file = false;
    bool help = false;
    bool version = false;
};

std::string joined(const OptionsCase& c) {
    std::string text;
    for (const char* argument : c.arguments)
        text += std::string(text.empty() ? "" : " ") + argument;
    return text;
}

// GoogleTest finds this through the namespace of OptionsCase; without it a failure would print the
// struct's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << '"' << joined(c) << '"'; }

class Options : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(Options, AreReadAsWholeArguments) {
    const OptionsCase& c = GetParam();
    std::vector<const char*> argv{"updater"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // No null pointer ends this array as one does in main, so only the count bounds the reading.
    const ProgramOptions options = read_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.pack, c.pack);
    EXPECT_EQ(options.silent, c.silent);
    // STREQ takes two null pointers as equal and null as different from "", so an absent file is
    // told from an empty name.
    EXPECT_STREQ(options.log_file, c.log_file);
    EXPECT_STREQ(options.unknown, c.unknown);
    EXPECT_EQ(options.log_without_file, c.log_without_file);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(OptionsCase{{}, false, false, nullptr, nullptr},
                      OptionsCase{{"-silent"}, false, true, nullptr, nullptr},
                      OptionsCase{{"-silent", "-log", "u.log"}, false, true, "u.log", nullptr},
                      OptionsCase{{"-log", "my-pack.log"}, false, false, "my-pack.log", nullptr},
                      OptionsCase{{"x-packing", "-silent"}, true, true, nullptr, nullptr},
                      OptionsCase{{"-PACK"}, false, false, nullptr, "-PACK"},
                      OptionsCase{{"-silently"}, false, false, nullptr, "-silently"},
                      OptionsCase{{"-SILENT", "-verbose"}, false, false, nullptr, "-SILENT"},
                      OptionsCase{{"-silent", "-log"}, false, true, nullptr, nullptr, true},
                      OptionsCase{{"-log", "-silent"}, false, false, "-silent", nullptr},
                      OptionsCase{{"--help"}, false, false, nullptr, nullptr, false, true},
                      OptionsCase{{"-silent", "-h"}, false, true, nullptr, nullptr, false, true},
                      OptionsCase{{"/?", "-x"}, false, false, nullptr, "-x", false, true},
                      OptionsCase{{"-HELP"}, false, false, nullptr, "-HELP"},
                      OptionsCase{{"--version"}, false, false, nullptr, nullptr, false, false,
                                  true},
                      OptionsCase{{"-log", "--version"}, false, false, "--version", nullptr}),
    [](const auto& case_info) {
        // GoogleTest needs a non-empty name; the row without arguments joins to nothing, so the
        // prefix supplies one.
        return wizard_test::identifier("args " + joined(case_info.param));
    });

TEST(Usage, NamesTheOptionsEveryExitCodeAndTheLog) {
    const std::string usage = usage_text("/home/p/.local/state/updater/updater.log");
    for (const char* part : {"-silent", "-log FILE", "-pack", "--help, -h, /?", "--version"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // The line break and two blanks tie each code to the start of its own line; a digit elsewhere
    // cannot match.
    for (const char* code : {"\n  0  updated", "\n  1  anything else", "\n  2  no installation",
                             "\n  3  the package", "\n  4  a target"})
        EXPECT_NE(usage.find(code), std::string::npos) << code;
    EXPECT_NE(usage.find("\n  /home/p/.local/state/updater/updater.log\n"), std::string::npos);
    EXPECT_EQ(usage.back(), '\n');
    // Without a default log path the usage must say so instead of printing a path.
    EXPECT_NE(usage_text(nullptr).find("only -log writes one"), std::string::npos);
    EXPECT_EQ(version_text(), std::string("updater ") + UPDATER_PROJECT_VERSION + "\n");
}

}  // namespace
