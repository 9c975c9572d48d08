// The start-up and shut-down sequences of the application object.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/input.h"
#include "render/font.h"
#include "support/program.h"

namespace {

using testing_support::TempFolder;
using testing_support::TestProgram;
using testing_support::WorkingFolder;

// Graphics that cannot be opened: the box, one frame, and an exit code that
// tells the caller the program failed.
struct GraphicsFault {
    const char* name;
    bool refuse_window;
    int font;      // the font file to spoil; -1 for none
    bool damaged;  // cut short rather than removed
};

void PrintTo(const GraphicsFault& fault, std::ostream* out) { *out << fault.name; }

class GraphicsFailure : public ::testing::TestWithParam<GraphicsFault> {};

TEST_P(GraphicsFailure, IsReportedAndTheProgramEndsWithOne) {
    const GraphicsFault& fault = GetParam();
    TempFolder folder;
    testing_support::copy_fonts(folder.path());
    if (fault.font >= 0) {
        const std::filesystem::path font = folder / FONT_FILE_NAMES[fault.font];
        if (fault.damaged) std::filesystem::resize_file(font, 6);  // the height, then a cut glyph
        else std::filesystem::remove(font);
    }
    WorkingFolder cwd(folder.path());
    TestProgram program;
    program.backend().refuse_window = fault.refuse_window;
    program.start();
    EXPECT_FALSE(program.frame());
    ASSERT_EQ(program.backend().message_boxes.size(), 1u);
    EXPECT_EQ(program.backend().message_boxes[0].first, "Error");
    EXPECT_EQ(program.backend().message_boxes[0].second, "Unable to open graphics");
    EXPECT_TRUE(program.backend().presents.empty());
    EXPECT_EQ(program.finish(), 1);
}

INSTANTIATE_TEST_SUITE_P(Startup, GraphicsFailure,
                         ::testing::Values(GraphicsFault{"WindowRefused", true, -1, false},
                                           GraphicsFault{"FirstFontMissing", false, 0, false},
                                           GraphicsFault{"LastFontMissing", false, 6, false},
                                           GraphicsFault{"TitleFontDamaged", false, 5, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Startup, MouseShowsTheNormalCursorAndShutDownReleasesEverything) {
    TempFolder folder;
    testing_support::copy_fonts(folder.path());
    WorkingFolder cwd(folder.path());
    TestProgram program;
    program.start();
    EXPECT_EQ(program.updater().mouse->get_mode(), CURSOR_NORMAL);
    EXPECT_STREQ(program.updater().install_folder, "c:\\st01demo");
    EXPECT_EQ(program.backend().title, "Stadiora 01/02 Update");
    program.backend().push_close();
    EXPECT_TRUE(program.frame());
    EXPECT_FALSE(program.frame());
    EXPECT_EQ(program.finish(), 0);
    EXPECT_FALSE(program.backend().window_exists);
    EXPECT_EQ(frame::context().app.active_qmio, nullptr);
    EXPECT_EQ(frame::context().mouse, nullptr);
    EXPECT_EQ(frame::context().keyboard, nullptr);
    EXPECT_EQ(frame::context().surface.back_buffer, nullptr);
    EXPECT_FALSE(frame::context().fonts.has_table());
}

}  // namespace
