// The start-up and shut-down sequences of the application object.
#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/input.h"
#include "support/program.h"

namespace {

using testing_support::TempFolder;
using testing_support::TestProgram;
using testing_support::WorkingFolder;

TEST(Startup, WindowThatCannotOpenIsReportedAndTheProgramEndsWithZero) {
    TempFolder folder;
    WorkingFolder cwd(folder.path());
    TestProgram program;
    program.backend().refuse_window = true;
    program.start();
    EXPECT_FALSE(program.frame());
    ASSERT_EQ(program.backend().message_boxes.size(), 1u);
    EXPECT_EQ(program.backend().message_boxes[0].first, "Error");
    EXPECT_EQ(program.backend().message_boxes[0].second, "Unable to open graphics");
    EXPECT_TRUE(program.backend().presents.empty());
    EXPECT_EQ(program.finish(), 0);
}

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
    EXPECT_EQ(frame::app.active_qmio, nullptr);
    EXPECT_EQ(frame::context().mouse, nullptr);
    EXPECT_EQ(frame::context().keyboard, nullptr);
    EXPECT_EQ(frame::context().surface.back_buffer, nullptr);
    EXPECT_FALSE(frame::context().fonts.has_table());
}

}  // namespace
