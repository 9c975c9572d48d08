// Page layouts: what each slot holds, the golden image of every page, and
// the word wrap.
#include <string>
#include <vector>

#include "install/run_log.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

struct SlotCase {
    int16_t page;
    int slot;
    const char* caption;
    int32_t action;
    int32_t target;
};

// The buttons of every page besides the corner Exit.
const SlotCase BUTTONS[] = {
    {PAGE_NOT_INSTALLED, 3, "< Back", ACT_FRAME, 0},
    {PAGE_NOT_INSTALLED, 4, "Exit", ACT_EXIT, 0},
    {PAGE_READY, 3, "< Back", ACT_GOTO, PAGE_LANGUAGE},
    {PAGE_READY, 4, "Next >", ACT_GOTO, PAGE_UPDATING},
    {PAGE_COMPLETED, 3, "< Back", ACT_FRAME, 0},
    {PAGE_COMPLETED, 4, "Finish", ACT_EXIT, 0},
    {PAGE_SOURCE_ERROR, 3, "< Back", ACT_FRAME, 0},
    {PAGE_SOURCE_ERROR, 4, "Exit", ACT_EXIT, 0},
    {PAGE_INSTALL_CORRUPT, 3, "< Back", ACT_FRAME, 0},
    {PAGE_INSTALL_CORRUPT, 4, "Exit", ACT_EXIT, 0},
    {PAGE_QUICKSTART, 3, "No", ACT_SKIP_QUICKSTART, 0},
    {PAGE_QUICKSTART, 4, "Yes", ACT_DELETE_QUICKSTART, 0},
    {PAGE_ENTER_FOLDER, 3, "Next >", ACT_GOTO, PAGE_READY},
    {PAGE_WRITE_ERROR, 3, "< Back", ACT_GOTO, PAGE_ENTER_FOLDER},
    {PAGE_WRITE_ERROR, 4, "Exit", ACT_EXIT, 0},
    {PAGE_INCOMPATIBLE, 3, "< Back", ACT_FRAME, 0},
    {PAGE_INCOMPATIBLE, 4, "Exit", ACT_EXIT, 0},
};

TEST_F(WizardTest, EveryPageHasItsButtonsInTheirSlotsAndTheCornerExit) {
    install_game();
    start();
    for (const SlotCase& c : BUTTONS) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << " slot " << c.slot);
        show(c.page);
        EXPECT_STREQ(slot(c.slot).text, c.caption);
        EXPECT_EQ(slot(c.slot).action, c.action);
        EXPECT_EQ(slot(c.slot).target, c.target);
        EXPECT_STREQ(slot(0).text, "Exit");
        EXPECT_EQ(slot(0).action, ACT_EXIT);
        EXPECT_EQ(slot(0).x, 640 - 100);
        EXPECT_EQ(slot(0).y, 480 - 40);
    }
    // Pages without buttons in the panel leave slot 4 empty: Enter finds nothing.
    for (int16_t page : {PAGE_UPDATING, PAGE_ENTER_FOLDER}) {
        show(page);
        EXPECT_EQ(updater().widgets[4], nullptr) << page;
    }
}

struct BoxCase {
    int16_t page;
    int slot;
    int x, y, width, height;
    bool sunken;
    uint16_t colour;
};

// Worked out by hand for a 600 x 400 screen with the title font 24 and the
// version font 15 high: the panel stands 400 x 250 at (100, 80), its button
// row at y 300, its text lines from y 95 every 17 pixels.
const BoxCase SMALL_SCREEN[] = {
    {PAGE_READY, 0, 500, 360, 80, 20, false, 0},
    {PAGE_READY, 1, 100, 80, 400, 250, false, 0},
    {PAGE_READY, 2, 110, 90, 380, 200, true, 0},
    {PAGE_READY, 3, 320, 300, 80, 20, false, 0},
    {PAGE_READY, 4, 410, 300, 80, 20, false, 0},
    {PAGE_READY, 5, 117, 95, 400, 0, false, 0},
    {PAGE_READY, 6, 130, 112, 400, 0, false, 31},
    {PAGE_READY, 7, 117, 146, 400, 0, false, 0},
    {PAGE_READY, 8, 130, 163, 400, 0, false, 31},
    {PAGE_READY, 9, 117, 197, 400, 0, false, 0},
    {PAGE_UPDATING, 1, 100, 180, 400, 40, false, 0},
    {PAGE_UPDATING, 2, 110, 190, 380, 20, true, 0},
    {PAGE_QUICKSTART, 3, 410, 300, 80, 20, false, 0},
    {PAGE_QUICKSTART, 4, 320, 300, 80, 20, false, 0},
    {PAGE_QUICKSTART, 5, 117, 95, 366, 0, false, 0},
    {PAGE_ENTER_FOLDER, 1, 100, 80, 400, 250, false, 0},
    {PAGE_ENTER_FOLDER, 2, 110, 220, 380, 25, true, 0},
    {PAGE_ENTER_FOLDER, 3, 410, 300, 80, 20, false, 0},
    {PAGE_ENTER_FOLDER, 5, 110, 107, 380, 0, false, 0},  // the prompt above it is empty
};

TEST_F(WizardTest, PagesFollowTheScreenSize) {
    backend().desktop = {600, 400};
    backend().border_x = 0;
    backend().border_y = 0;
    backend().caption = 0;
    install_game();
    start();
    ASSERT_EQ(QMIO::screen_width(), 600);
    ASSERT_EQ(QMIO::screen_height(), 400);
    ASSERT_EQ(QMIO::font_height(5), 24);
    ASSERT_EQ(QMIO::font_height(2), 15);
    for (const BoxCase& c : SMALL_SCREEN) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << " slot " << c.slot);
        show(c.page);
        EXPECT_EQ(slot(c.slot).x, c.x);
        EXPECT_EQ(slot(c.slot).y, c.y);
        EXPECT_EQ(slot(c.slot).width, c.width);
        EXPECT_EQ(slot(c.slot).height, c.height);
        EXPECT_EQ(slot(c.slot).pressed, c.sunken);
        EXPECT_EQ(slot(c.slot).colour, c.colour);
    }
    // The progress bar and the typed folder go by the frame and the box.
    show(PAGE_UPDATING);
    EXPECT_EQ(updater().progress_frame.x, 100);
    EXPECT_EQ(updater().progress_frame.y, 180);
    EXPECT_EQ(updater().progress_frame.width, 400);
    show(PAGE_ENTER_FOLDER);
    EXPECT_EQ(updater().folder_box.x, 110);
    EXPECT_EQ(updater().folder_box.y, 220);
    EXPECT_EQ(updater().folder_box.width, 380);
}

TEST_F(WizardTest, ARepaintKeepsTheCornerExitAndMakesTheOthersAnewRaised) {
    install_game();
    start();
    const WIDGET* corner = updater().widgets[0].get();
    const WIDGET& next = slot(4);
    backend().push_mouse_move(next.x + 5, next.y + 5);
    backend().push_button(true);
    program.frame();
    ASSERT_TRUE(slot(4).pressed);
    updater().redraw_screen();
    EXPECT_EQ(updater().widgets[0].get(), corner);
    EXPECT_FALSE(slot(4).pressed);
    EXPECT_FALSE(slot(4).last_button);
}

TEST_F(WizardTest, TheFolderBoxShowsTheLast199CharactersOfALongFolder) {
    install_game();
    start();
    std::string folder(199, 'x');
    folder[0] = 'A';
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", folder.c_str());
    show(PAGE_ENTER_FOLDER);
    EXPECT_EQ(std::string(slot(2).text), folder.substr(1) + "|");
    EXPECT_EQ(slot(2).action, ACT_TEXTBOX);
    EXPECT_TRUE(slot(2).pressed);
}

// Held as UTF-8 (Windows), a character the fonts cannot draw shows as '?';
// held as bytes (elsewhere), the bytes show as they are.
TEST_F(WizardTest, TheFolderBoxShowsAPathAsTheFontsCanDrawIt) {
    install_game();
    start();
    // C:\Łódź\Cœur\ゲーム in UTF-8.
    const std::string folder =
        "C:\\\xC5\x81\xC3\xB3"
        "d\xC5\xBA\\C\xC5\x93ur\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", folder.c_str());
    show(PAGE_ENTER_FOLDER);
    EXPECT_EQ(std::string(slot(2).text), platform::PATHS_ARE_UTF8 ? "C:\\?\xF3"
                                                                    "d?\\C\x9Cur\\???|"
                                                                  : folder + "|");
}

// ---------------------------------------------------------------- golden images

struct GoldenCase {
    int16_t page;
    const char* name;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class PageImage : public WizardTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(PageImage, MatchesItsGoldenImage) {
    start();  // no installation: the not-installed page
    // Each page as it shows with no failure to explain.
    updater().captured_failure = CapturedFailure();
    std::snprintf(updater().installed_version, UPDATER_TEXT_SIZE, "%s", "Version 3.70");
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", "c:\\st01demo");
    show(GetParam().page);
    EXPECT_TRUE(testing_support::matches_golden(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageImage,
                         ::testing::Values(GoldenCase{PAGE_LANGUAGE, "page_language"},
                                           GoldenCase{PAGE_NOT_INSTALLED, "page_not_installed"},
                                           GoldenCase{PAGE_READY, "page_ready"},
                                           GoldenCase{PAGE_UPDATING, "page_updating"},
                                           GoldenCase{PAGE_COMPLETED, "page_completed"},
                                           GoldenCase{PAGE_SOURCE_ERROR, "page_source_error"},
                                           GoldenCase{PAGE_INSTALL_CORRUPT, "page_install_corrupt"},
                                           GoldenCase{PAGE_QUICKSTART, "page_quickstart"},
                                           GoldenCase{PAGE_ENTER_FOLDER, "page_enter_folder"},
                                           GoldenCase{PAGE_WRITE_ERROR, "page_write_error"},
                                           GoldenCase{PAGE_INCOMPATIBLE, "page_incompatible"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// What reaches the window: the ready page as the loop presents it, with
// "Next >" held down (sunken, its caption 2 pixels right and down).
TEST_F(WizardTest, TheReadyPageWithAButtonHeldDownAsPresented) {
    install_game("Version 3.69");
    start();
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", "c:\\st01demo");
    const WIDGET& next = slot(4);
    backend().push_mouse_move(next.x + 5, next.y + 5);
    backend().push_button(true);
    program.frame();
    program.frame();  // presents what the poll drew
    EXPECT_TRUE(testing_support::matches_golden("page_ready_next_pressed", backend()));
}

// A long explanation on a small screen: its lines stay in the sunken field
// above the buttons, the longest paragraph (the path) gives way and ends in
// "...", and the log's line stays.
TEST_F(WizardTest, ALongExplanationStaysInTheFieldAndKeepsTheLog) {
    backend().desktop = {600, 400};
    backend().border_x = 0;
    backend().border_y = 0;
    backend().caption = 0;
    start();
    std::string folder = "/games";
    while (folder.size() < 480) folder += "/a_rather_long_folder_name";
    CapturedFailure& captured = updater().captured_failure;
    captured = CapturedFailure();
    captured.page = FailurePage::write_error;
    captured.error_class = platform::ErrorClass::denied;
    captured.failure.code = 13;
    std::snprintf(captured.failure.path, sizeof captured.failure.path, "%s", folder.c_str());
    std::snprintf(captured.failure.text, sizeof captured.failure.text, "Permission denied");
    log_open((work / "update.log").string().c_str(), false);
    show(PAGE_WRITE_ERROR);
    log_close();
    const std::vector<ExplanationLine>& lines = updater().explanation;
    ASSERT_GE(lines.size(), 4u);
    // The field stands from y 90 to 290 on this screen, the buttons at 300.
    EXPECT_EQ(lines.front().y, 95);
    for (const ExplanationLine& line : lines) {
        EXPECT_LE(line.y + QMIO::font_height(1), 288) << line.text;
        EXPECT_LT(QMIO::text_width(1, line.text.c_str()), 366) << line.text;
    }
    bool shortened = false;
    for (const ExplanationLine& line : lines)
        if (line.text.size() >= 3 && line.text.substr(line.text.size() - 3) == "...")
            shortened = true;
    EXPECT_TRUE(shortened);
    // The log's line is kept whole, last (a long log path may wrap onto a line
    // of its own).
    std::string from_log;
    for (const ExplanationLine& line : lines)
        if (!from_log.empty() || line.text.rfind("If you need help, send this log:", 0) == 0)
            from_log += (from_log.empty() ? "" : " ") + line.text;
    EXPECT_EQ(from_log, "If you need help, send this log: " + (work / "update.log").string())
        << lines.back().text;
    // The page's own widgets are those of a page with nothing to explain.
    EXPECT_EQ(updater().widgets[5], nullptr);
}

// ---------------------------------------------------------------- word wrap

class WrapText : public WizardTest {
protected:
    // Wraps into a fresh slot table from slot 5 at y 100; the lines made.
    std::vector<std::string> wrap(const char* text, int width, int16_t first = 5) {
        for (std::unique_ptr<WIDGET>& widget : updater().widgets) widget.reset();
        slot_after = first;
        y_after = 100;
        updater().wrap_text(slot_after, 20, y_after, static_cast<int16_t>(width), text);
        std::vector<std::string> lines;
        for (int i = first; i < WIDGET_SLOTS && i < slot_after; ++i) {
            const WIDGET& line = slot(i);
            EXPECT_EQ(line.action, ACT_LABEL);
            EXPECT_EQ(line.y, 100 + 17 * (i - first));
            EXPECT_EQ(line.x, 20);
            lines.emplace_back(line.text);
        }
        return lines;
    }
    static int width_of(const char* text) { return QMIO::text_width(1, text); }

    int16_t slot_after = 0;
    int16_t y_after = 0;
};

TEST_F(WrapText, BreaksAtTheLastSpaceBeforeTheLineWouldReachTheWidth) {
    start();
    using Lines = std::vector<std::string>;
    // Exactly as wide as the text: the last character makes it reach the width.
    const int whole = width_of("alpha beta gamma");
    EXPECT_EQ(wrap("alpha beta gamma", whole + 1), Lines{"alpha beta gamma"});
    EXPECT_EQ(slot_after, 6);
    EXPECT_EQ(y_after, 117);
    EXPECT_EQ(wrap("alpha beta gamma", whole), (Lines{"alpha beta", "gamma"}));
    // Only the last space goes with the cut; the next line starts past all of them.
    EXPECT_EQ(wrap("alpha   be", width_of("alpha   be")), (Lines{"alpha  ", "be"}));
    EXPECT_EQ(wrap("", 100), Lines{});
    EXPECT_EQ(slot_after, 5);
    EXPECT_EQ(y_after, 100);
}

TEST_F(WrapText, AWordWiderThanTheWidthIsCutAndWrappingEnds) {
    start();
    const int w = width_of("abcd") + 1;
    const std::vector<std::string> lines = wrap("abcdefghij xy", w);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LT(width_of(line.c_str()), w) << line;
        for (char c : line)
            if (c != ' ') joined += c;
    }
    EXPECT_EQ(joined, "abcdefghijxy");
    // Narrower than any character: one character per line, still ending.
    EXPECT_EQ(wrap("abc", 1), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(WrapText, LinesPastTheLastSlotAreDropped) {
    start();
    const std::vector<std::string> lines =
        wrap("aaaaa bbbbb ccccc ddddd eeeee", 1 + width_of("aaaaa"), 7);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaaaa", "bbbbb", "ccccc"}));
    EXPECT_EQ(slot_after, 12);  // counted on, never stored
}

TEST_F(WrapText, TheLongestLineHolds199Characters) {
    start();
    const std::string text(450, 'i');
    const std::vector<std::string> lines = wrap(text.c_str(), 32000, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(199, 'i'), std::string(199, 'i'),
                                               std::string(52, 'i')}));
}

TEST_F(WizardTest, ACharacterThatMakesTheFolderTooWideIsRefused) {
    install_game();
    start();
    show(PAGE_ENTER_FOLDER);
    // Fill the box up to the last character that fits.
    std::string folder;
    while (QMIO::text_width(1, (folder + "W").c_str()) <= updater().folder_box.width) folder += 'W';
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", folder.c_str());
    show(PAGE_ENTER_FOLDER);
    key('W', 'W');
    program.frame();
    EXPECT_EQ(std::string(updater().install_folder), folder);
    key(0, 'i');
    program.frame();
    if (QMIO::text_width(1, (folder + "i").c_str()) <= updater().folder_box.width) {
        EXPECT_EQ(std::string(updater().install_folder), folder + "i");
    }
    EXPECT_EQ(std::string(slot(2).text), std::string(updater().install_folder) + "|");
}

}  // namespace
}  // namespace wizard_test
