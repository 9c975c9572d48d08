// The program opens its window only with all seven fonts beside it.
#include <filesystem>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "render/font.h"
#include "screen_fixture.h"
#include "support/program.h"

using testing_support::TempFolder;
using testing_support::TestProgram;
using testing_support::WorkingFolder;

namespace {

// Calling rfind with position 0 tests only the start of the text, so whatever follows the blank
// line may vary.
bool showed_graphics_error(TestProgram& program) {
    for (const auto& box : program.backend().message_boxes)
        if (box.first == "Error" && box.second.rfind("Unable to open graphics\n\n", 0) == 0)
            return true;
    return false;
}

TEST(StartUpFonts, AllSevenLoad) {
    TempFolder folder;
    if (!render_test::datafile_reads(folder.path()))
        GTEST_SKIP() << "the data file helper cannot read files yet";
    testing_support::copy_fonts(folder.path());
    WorkingFolder working(folder.path());
    TestProgram program;
    program.start();
    EXPECT_FALSE(showed_graphics_error(program));
    // Read before finish(), while the program is still running with its fonts.
    const render::FontSet& fonts = frame::context().fonts;
    ASSERT_TRUE(fonts.has_table());
    for (int slot = 0; slot < render::FONT_SLOT_COUNT; ++slot)
        EXPECT_NE(fonts.font(slot), nullptr) << FONT_FILE_NAMES[slot];
    EXPECT_EQ(program.finish(), 0);
}

TEST(StartUpFonts, OneMissingFontEndsWithAMessage) {
    // Takes away the first and then the last font, so a check that stops short at either end of
    // the table is caught. Each round has its own folder and program.
    for (int missing : {0, 6}) {
        TempFolder folder;
        testing_support::copy_fonts(folder.path());
        std::filesystem::remove(folder / FONT_FILE_NAMES[missing]);
        WorkingFolder working(folder.path());
        TestProgram program;
        program.start();
        // The program has to end by itself; the limit keeps the test from waiting forever, and the
        // exit status of 1 below tells this end from a normal one.
        program.run_until([&] { return program.finished(); }, 5);
        EXPECT_TRUE(showed_graphics_error(program)) << FONT_FILE_NAMES[missing];
        EXPECT_EQ(program.finish(), 1);
    }
}

}  // namespace
