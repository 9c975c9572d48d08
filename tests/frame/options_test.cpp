// The program's options: whole arguments, "-pack" anywhere, the log's file
// name no option of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/options.h"
#include "wizard/case_names.h"

namespace {

struct OptionsCase {
    std::vector<const char*> arguments;  // after the program's name
    bool pack;
    bool silent;
    const char* log_file;
    const char* unknown;
};

std::string joined(const OptionsCase& c) {
    std::string text;
    for (const char* argument : c.arguments)
        text += std::string(text.empty() ? "" : " ") + argument;
    return text;
}

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << '"' << joined(c) << '"'; }

class Options : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(Options, AreReadAsWholeArguments) {
    const OptionsCase& c = GetParam();
    std::vector<const char*> argv{"updater"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramOptions options = read_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.pack, c.pack);
    EXPECT_EQ(options.silent, c.silent);
    EXPECT_STREQ(options.log_file, c.log_file);
    EXPECT_STREQ(options.unknown, c.unknown);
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
                      OptionsCase{{"-silent", "-log"}, false, true, nullptr, "-log"},
                      OptionsCase{{"-log", "-silent"}, false, false, "-silent", nullptr}),
    [](const auto& case_info) {
        return wizard_test::identifier("args " + joined(case_info.param));
    });

TEST(ArgumentText, JoinsTheArgumentsWithoutTheLogFileName) {
    const char* argv[] = {"updater", "a", "-log", "x-pack.log", "-pack", "-log"};
    EXPECT_EQ(argument_text(6, argv), "a -log -pack -log");
    const char* none[] = {"updater"};
    EXPECT_EQ(argument_text(1, none), "");
}

}  // namespace
