// "-pack" on the command line: the program packs, reports in a "Setup" box
// and ends after its one frame, with an exit code a script can test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "install/package.h"
#include "package_files.h"
#include "support/program.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::TestProgram;
using testing_support::WorkingFolder;

namespace {

using Box = std::pair<std::string, std::string>;
using Arguments = std::vector<const char*>;

// The arguments as one line, for the trace.
std::string joined(const Arguments& arguments) {
    std::string text;
    for (const char* argument : arguments) text += std::string(text.empty() ? "" : " ") + argument;
    return text;
}

class PackCommandTest : public testing::Test {
protected:
    TempFolder folder;
    WorkingFolder working{folder.path()};
    void SetUp() override { testing_support::copy_fonts(folder.path()); }
    void write_sources() {
        package_files::write_sources(folder.path(), shipped_install_table(),
                                     package_files::typical_lengths());
    }
};

TEST_F(PackCommandTest, PackWordAnywhereInTheArgumentsPacksAndEndsAfterOneFrame) {
    write_sources();
    for (const Arguments& arguments :
         std::vector<Arguments>{{"-pack"}, {"x-packing"}, {"--pack"}, {"a", "b", "-pack", "c"}}) {
        SCOPED_TRACE(joined(arguments));
        fs::remove(folder / "update.dat");
        TestProgram program;
        program.start(arguments);
        EXPECT_TRUE(program.updater().done);
        EXPECT_FALSE(program.frame());  // the first frame already ended the loop
        EXPECT_EQ(program.finish(), 0);
        ASSERT_FALSE(program.backend().message_boxes.empty());
        EXPECT_EQ(program.backend().message_boxes.front(),
                  Box("Setup", "Packed files successfully !"));
        EXPECT_TRUE(fs::exists(folder / "update.dat"));
    }
}

TEST_F(PackCommandTest, FailedPackingSaysSoAndExitsWithOne) {
    // No source files in the folder.
    TestProgram program;
    program.start({"-pack"});
    EXPECT_FALSE(program.frame());
    EXPECT_EQ(program.finish(), 1);
    ASSERT_FALSE(program.backend().message_boxes.empty());
    EXPECT_EQ(program.backend().message_boxes.front(), Box("Setup", "Unable to pack files"));
    EXPECT_FALSE(fs::exists(folder / "update.dat"));
}

// Without a display the window cannot open: packing needs none, and its
// result is the only thing said.
TEST_F(PackCommandTest, WithoutAWindowThePackingResultStandsAlone) {
    write_sources();
    TestProgram program;
    program.backend().refuse_window = true;
    program.start({"-pack"});
    EXPECT_FALSE(program.frame());
    EXPECT_EQ(program.finish(), 0);
    EXPECT_EQ(program.backend().message_boxes,
              std::vector<Box>{Box("Setup", "Packed files successfully !")});
    EXPECT_TRUE(fs::exists(folder / "update.dat"));
}

TEST_F(PackCommandTest, OtherArgumentsDoNotPack) {
    write_sources();
    // The log's file name is no argument of its own: it packs nothing.
    for (const Arguments& arguments : std::vector<Arguments>{
             {}, {"-PACK"}, {"-Pack"}, {"pack"}, {"-", "pack"}, {"-log", "x-pack.log"}}) {
        SCOPED_TRACE(joined(arguments));
        TestProgram program;
        program.start(arguments);
        EXPECT_FALSE(program.updater().done);
        EXPECT_EQ(program.finish(), 0);
        for (const Box& box : program.backend().message_boxes) EXPECT_NE(box.first, "Setup");
        EXPECT_FALSE(fs::exists(folder / "update.dat"));
    }
}

}  // namespace
