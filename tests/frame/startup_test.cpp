// The start-up and shut-down sequences of the application object.
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/input.h"
#include "install/run_log.h"
#include "platform/platform.h"
#include "render/font.h"
#include "support/file_content.h"
#include "support/program.h"

namespace {

using testing_support::read_file;
using testing_support::TempFolder;
using testing_support::TestProgram;
using testing_support::WorkingFolder;

// Graphics that cannot be opened: the box saying what is missing and where
// (and the log), the failure in the log before any page, one frame, and an
// exit code that tells the caller the program failed.
struct GraphicsFault {
    const char* name;
    bool refuse_window;
    int font;      // the font file to spoil; -1 for none
    bool damaged;  // cut short rather than removed
    // The box below its first line and the log's line: %F stands for the
    // working folder, %S for the path separator, %I for the advice to start
    // in the folder that holds everything.
    const char* explained;
    const char* logged;  // what the log's failure line says was being done
};

std::string with_folder(std::string text, const std::string& folder) {
    const std::pair<const char*, std::string> fills[] = {
        {"%F", folder},
        {"%S", std::string(1, platform::PATH_SEPARATOR)},
        {"%I",
         "Start the updater from the folder that holds update.dat and its fonts, after "
         "extracting the whole archive."}};
    for (const auto& [mark, fill] : fills)
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, 2, fill);
    return text;
}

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
    const std::string here = std::filesystem::current_path().string();
    const std::string log = (std::filesystem::current_path() / "run.log").string();
    log_open(log.c_str(), false);
    TestProgram program;
    program.backend().refuse_window = fault.refuse_window;
    program.start();
    EXPECT_FALSE(program.frame());
    ASSERT_EQ(program.backend().message_boxes.size(), 1u);
    EXPECT_EQ(program.backend().message_boxes[0].first, "Error");
    EXPECT_EQ(program.backend().message_boxes[0].second,
              "Unable to open graphics\n\n" + with_folder(fault.explained, here) +
                  "\n\nIf you need help, send this log: " + log);
    EXPECT_TRUE(program.backend().presents.empty());
    EXPECT_EQ(program.finish(), 1);
    log_close();
    const std::string logged = read_file(log);
    const std::string failed = with_folder(fault.logged, here);
    EXPECT_NE(logged.find(failed), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Z page "), std::string::npos) << logged;  // no page shown
}

INSTANTIATE_TEST_SUITE_P(
    Startup, GraphicsFailure,
    ::testing::Values(GraphicsFault{"WindowRefused", true, -1, false,
                                    "No window can be opened here.\n\nStart the updater on "
                                    "the desktop, or run it with -silent, which needs no "
                                    "window.",
                                    " failed open window: -: no window could be opened"},
                      GraphicsFault{"FirstFontMissing", false, 0, false,
                                    "arial_narrow_10.fnt is not in %F\n\n%I",
                                    " failed load font: %F%S"
                                    "arial_narrow_10.fnt: error 2: "},
                      GraphicsFault{"LastFontMissing", false, 6, false,
                                    "trade_cond_28_bold.fnt is not in %F\n\n%I",
                                    " failed load font: %F%S"
                                    "trade_cond_28_bold.fnt: error 2: "},
                      GraphicsFault{"TitleFontDamaged", false, 5, true,
                                    "trade_cond_24_bold.fnt is damaged or incomplete: "
                                    "%F%Strade_cond_24_bold.fnt\n\nThe file is "
                                    "shorter than a font or is no font.\n\nDownload the "
                                    "update again. %I",
                                    " failed load font: %F%S"
                                    "trade_cond_24_bold.fnt: the file is shorter than a "
                                    "font or is no font"}),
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
