// Keys and clicks through the real main loop: Enter, Escape, the folder
// editor, every button's transition.
#include <cstring>
#include <string>

#include "case_names.h"
#include "platform/platform.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_BACK = 8;

struct EnterCase {
    int16_t page;
    int16_t page_after;  // the page Enter leads to; -1: left to the installation run
    bool done_after;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << page_name(c.page); }

class EnterKey : public WizardTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, FiresSlotFourOnlyWhereHonoured) {
    install_game();
    start();
    show(GetParam().page);
    // A live Exit in slot 4 shows whether Enter was passed on where the slot
    // is normally empty.
    if (updater().widgets[4] == nullptr)
        updater().widgets[4] = updater().create_widget(0, 0, 80, 20, "Exit", ACT_EXIT, 0, 0);
    for (const std::unique_ptr<WIDGET>& widget : updater().widgets)
        if (widget != nullptr) widget->activate = false;

    key(VK_RETURN, '\r');
    const bool going = program.frame();
    if (GetParam().page_after >= 0) {
        EXPECT_EQ(updater().page, GetParam().page_after);
    }
    EXPECT_EQ(updater().done, GetParam().done_after);
    EXPECT_EQ(going, !GetParam().done_after);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EnterKey,
    ::testing::Values(EnterCase{PAGE_LANGUAGE, PAGE_LANGUAGE, false},
                      EnterCase{PAGE_NOT_INSTALLED, PAGE_NOT_INSTALLED, true},
                      EnterCase{PAGE_READY, PAGE_UPDATING, false},
                      EnterCase{PAGE_UPDATING, -1, false},
                      EnterCase{PAGE_COMPLETED, PAGE_COMPLETED, true},
                      EnterCase{PAGE_SOURCE_ERROR, PAGE_SOURCE_ERROR, true},
                      EnterCase{PAGE_INSTALL_CORRUPT, PAGE_INSTALL_CORRUPT, true},
                      EnterCase{PAGE_QUICKSTART, PAGE_COMPLETED, false},
                      // Slot 4 is filled by the test here: Enter is honoured.
                      EnterCase{PAGE_ENTER_FOLDER, PAGE_ENTER_FOLDER, true},
                      EnterCase{PAGE_WRITE_ERROR, PAGE_WRITE_ERROR, true},
                      EnterCase{PAGE_INCOMPATIBLE, PAGE_INCOMPATIBLE, false}),
    [](const auto& case_info) { return std::string(page_name(case_info.param.page)); });

TEST_F(WizardTest, EnterOnTheFolderPageEditsNothingAndRedraws) {
    install_game();
    start();
    show(PAGE_ENTER_FOLDER);
    const std::string folder = updater().install_folder;
    updater().widgets[1]->pressed = true;  // a re-layout makes it raised again

    key(VK_RETURN, '\r');
    EXPECT_TRUE(program.frame());
    EXPECT_EQ(updater().page, PAGE_ENTER_FOLDER);
    EXPECT_EQ(updater().install_folder, folder);
    EXPECT_FALSE(slot(1).pressed);
    EXPECT_EQ(std::string(slot(2).text), folder + "|");
}

class EscapeOnPage : public WizardTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(EscapeOnPage, EndsTheProgramWithoutTheReadme) {
    install_game();
    start();
    show(GetParam());
    updater().widgets[1]->pressed = true;
    key(VK_ESCAPE, 27);
    EXPECT_FALSE(program.frame());
    EXPECT_TRUE(updater().done);
    // On the folder page Escape is also input of the editor: redrawn.
    if (GetParam() == PAGE_ENTER_FOLDER) {
        EXPECT_FALSE(slot(1).pressed);
    }
    EXPECT_EQ(program.finish(), 0);
    EXPECT_TRUE(backend().opened_documents.empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, EscapeOnPage,
                         ::testing::Values(PAGE_READY, PAGE_UPDATING, PAGE_COMPLETED,
                                           PAGE_ENTER_FOLDER, PAGE_INCOMPATIBLE),
                         [](const auto& case_info) {
                             return std::string(page_name(case_info.param));
                         });

TEST_F(WizardTest, KeyAndClickInOneFrameAreBothHandled) {
    install_game();
    start();
    const WIDGET& next = slot(4);
    const int x = next.x + next.width / 2;
    const int y = next.y + next.height / 2;
    backend().push_mouse_move(x, y);
    backend().push_button(true);
    ASSERT_TRUE(program.frame());
    backend().push_button(false);
    key(VK_ESCAPE, 27);
    EXPECT_FALSE(program.frame());
    EXPECT_EQ(updater().page, PAGE_UPDATING);
    EXPECT_TRUE(updater().done);
}

// ---------------------------------------------------------------- folder editor

struct EditCase {
    const char* name;
    std::string before;
    int virtual_key;
    uint8_t ch;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FolderEditor : public WizardTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FolderEditor, EditsAndAlwaysRedraws) {
    install_game();
    start();
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s", GetParam().before.c_str());
    show(PAGE_ENTER_FOLDER);
    updater().widgets[1]->pressed = true;

    key(GetParam().virtual_key, GetParam().ch);
    EXPECT_TRUE(program.frame());
    EXPECT_EQ(std::string(updater().install_folder), GetParam().after);
    EXPECT_FALSE(slot(1).pressed) << "not redrawn";
    // The text box follows the folder; 199 characters and "|" show the last 199.
    const std::string caption = GetParam().after + "|";
    EXPECT_EQ(std::string(slot(2).text),
              caption.substr(caption.size() > 199 ? caption.size() - 199 : 0));
}

// Code 127 is drawn zero pixels wide, so only the 199-character limit can
// refuse it.
const std::string full(199, '\x7f');

INSTANTIATE_TEST_SUITE_P(Cases, FolderEditor,
                         ::testing::Values(EditCase{"append", "/games", 'A', 'a',
                                                    "/games"
                                                    "a"},
                                           EditCase{"space", "/games", ' ', ' ', "/games "},
                                           EditCase{"tilde", "/games", 0, '~', "/games~"},
                                           EditCase{"delete_char", "/games", 0, 127, "/games\x7f"},
                                           EditCase{"backspace", "/games", VK_BACK, 8, "/game"},
                                           EditCase{"backspace_on_empty", "", VK_BACK, 8, ""},
                                           EditCase{"control_char", "/games", 0, 31, "/games"},
                                           EditCase{"code_128", "/games", 0, 128, "/games"},
                                           EditCase{"code_233", "/games", 0, 0xE9, "/games"},
                                           EditCase{"at_199", full, 0, 127, full},
                                           EditCase{"at_198", full.substr(1), 0, 127, full},
                                           EditCase{"backspace_at_199", full, VK_BACK, 8,
                                                    full.substr(1)},
                                           EditCase{"arrow_key", "/games", 37, 0, "/games"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Backspace takes a whole character of a path held as UTF-8 (Windows), one
// byte of a path held as bytes; typing after it works either way.
TEST_F(WizardTest, BackspaceRemovesAWholeCharacter) {
    install_game();
    start();
    std::snprintf(updater().install_folder, UPDATER_TEXT_SIZE, "%s",
                  "/\xC5\x81\xE3\x82\xB2");  // /Łゲ
    show(PAGE_ENTER_FOLDER);
    key(VK_BACK, 8);
    EXPECT_TRUE(program.frame());
    EXPECT_EQ(std::string(updater().install_folder),
              platform::PATHS_ARE_UTF8 ? "/\xC5\x81" : "/\xC5\x81\xE3\x82");
    key(0, 'a');
    EXPECT_TRUE(program.frame());
    EXPECT_EQ(std::string(updater().install_folder), platform::PATHS_ARE_UTF8 ? "/\xC5\x81"
                                                                                "a"
                                                                              : "/\xC5\x81\xE3\x82"
                                                                                "a");
    EXPECT_EQ(std::string(slot(2).text), platform::PATHS_ARE_UTF8 ? "/?a|"
                                                                  : "/\xC5\x81\xE3\x82"
                                                                    "a|");
}

// ---------------------------------------------------------------- clicks

TEST_F(WizardTest, ClickIsPressAndReleaseStrictlyInside) {
    install_game();
    start();
    const WIDGET next = slot(4);
    const int cx = next.x + next.width / 2;
    const int cy = next.y + next.height / 2;
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Case refused[] = {
        {"left_border", next.x, cy, next.x, cy},
        {"right_border", next.x + next.width, cy, next.x + next.width, cy},
        {"top_border", cx, next.y, cx, next.y},
        {"bottom_border", cx, next.y + next.height, cx, next.y + next.height},
        {"release_outside", cx, cy, next.x - 5, cy},
        {"press_outside", next.x - 5, cy, cx, cy},
        // The backends hold the pointer while the button is down: a release
        // off the window arrives with its place (a lost capture at -1, -1),
        // fires nothing and leaves the next click whole.
        {"release_off_the_window", cx, cy, -50, 700},
        {"capture_lost", cx, cy, -1, -1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        press_release(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(updater().page, PAGE_READY);
        EXPECT_FALSE(slot(4).pressed);
    }
    press_release(next.x + 1, next.y + 1, next.x + next.width - 1, next.y + next.height - 1);
    EXPECT_EQ(updater().page, PAGE_UPDATING);
}

// A press and its release that arrive together (a touchpad tap, a tool, a
// remote desktop) are a click: the frame sees the press, the next the
// release. Where the pointer went between them still counts.
TEST_F(WizardTest, APressAndReleaseInOneFrameAreAClick) {
    install_game();
    start();
    const WIDGET next = slot(4);
    const int cx = next.x + next.width / 2;
    const int cy = next.y + next.height / 2;
    struct Case {
        const char* name;
        std::string script;
        int16_t page_after;
    };
    const std::string at = "move " + std::to_string(cx) + " " + std::to_string(cy) + "; ";
    const Case cases[] = {
        {"dragged_off", at + "down; move " + std::to_string(next.x - 5) + " 5; up", PAGE_READY},
        {"tap", at + "down; up", PAGE_UPDATING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(backend().load_script(c.script.c_str()));
        ASSERT_TRUE(program.frame());
        EXPECT_TRUE(slot(4).pressed) << "the press is seen on its own";
        EXPECT_EQ(updater().page, PAGE_READY);
        ASSERT_TRUE(program.frame());
        EXPECT_EQ(updater().page, c.page_after);
    }
}

TEST_F(WizardTest, AButtonHeldDownIsSunkenAndDoesNotFireYet) {
    install_game();
    start();
    const WIDGET& next = slot(4);
    backend().push_mouse_move(next.x + 5, next.y + 5);
    backend().push_button(true);
    program.frame();
    EXPECT_TRUE(slot(4).pressed);
    EXPECT_EQ(updater().page, PAGE_READY);
}

struct ButtonCase {
    int16_t page;
    const char* caption;
    int16_t page_after;  // -1: left to the installation run
    bool done_after;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << page_name(c.page) << ": \"" << c.caption << '"';
}

class Buttons : public WizardTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, ClickLeadsWhereThePageTableSays) {
    install_game();
    start();
    show(GetParam().page);
    ASSERT_TRUE(program.click_caption(GetParam().caption));
    if (GetParam().page_after >= 0) {
        EXPECT_EQ(updater().page, GetParam().page_after);
    }
    EXPECT_EQ(updater().done, GetParam().done_after);
    // Only leaving from the completed page opens the readme.
    if (GetParam().page != PAGE_COMPLETED) {
        EXPECT_TRUE(backend().opened_documents.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, Buttons,
    ::testing::Values(ButtonCase{PAGE_READY, "Next >", PAGE_UPDATING, false},
                      ButtonCase{PAGE_READY, "< Back", PAGE_LANGUAGE, false},
                      ButtonCase{PAGE_READY, "Exit", PAGE_READY, true},
                      ButtonCase{PAGE_NOT_INSTALLED, "< Back", PAGE_NOT_INSTALLED, false},
                      ButtonCase{PAGE_COMPLETED, "< Back", PAGE_COMPLETED, false},
                      ButtonCase{PAGE_COMPLETED, "Finish", PAGE_COMPLETED, true},
                      ButtonCase{PAGE_SOURCE_ERROR, "< Back", PAGE_SOURCE_ERROR, false},
                      ButtonCase{PAGE_INSTALL_CORRUPT, "< Back", PAGE_INSTALL_CORRUPT, false},
                      ButtonCase{PAGE_INCOMPATIBLE, "< Back", PAGE_INCOMPATIBLE, false},
                      ButtonCase{PAGE_QUICKSTART, "Yes", PAGE_COMPLETED, false},
                      ButtonCase{PAGE_QUICKSTART, "No", PAGE_COMPLETED, false},
                      ButtonCase{PAGE_ENTER_FOLDER, "Next >", PAGE_READY, false},
                      ButtonCase{PAGE_WRITE_ERROR, "< Back", PAGE_ENTER_FOLDER, false},
                      ButtonCase{PAGE_UPDATING, "Exit", -1, true}),
    [](const auto& case_info) {
        return page_name(case_info.param.page) + ("_" + identifier(case_info.param.caption));
    });

class LeavingCompleted : public WizardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeavingCompleted, OpensTheReadme) {
    const fs::path folder = install_game();
    start();
    show(PAGE_COMPLETED);
    ASSERT_TRUE(program.click_caption(GetParam()));
    EXPECT_TRUE(updater().done);
    ASSERT_EQ(backend().opened_documents.size(), 1u);
    EXPECT_EQ(fs::path(backend().opened_documents[0]), folder / "readme.txt");
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeavingCompleted, ::testing::Values("Finish", "Exit"),
                         [](const auto& case_info) { return identifier(case_info.param); });

TEST_F(WizardTest, WorkThatCannotWaitKeepsTheLoopFromSleeping) {
    // The target folders the run checks before it starts.
    fs::create_directories(install_game() / "data");
    start();
    program.frame();
    EXPECT_FALSE(frame::context().app.work_pending) << "idle on the ready page";
    // Back re-lays the language page, whose button fires only at the next
    // frame.
    ASSERT_TRUE(program.click_caption("< Back"));
    EXPECT_EQ(updater().page, PAGE_LANGUAGE);
    EXPECT_TRUE(frame::context().app.work_pending);
    // A package to find, so the installation goes on past its first step.
    std::ofstream(work.path() / "update.dat") << std::string(184, '\0');
    program.frame();
    show(PAGE_UPDATING);
    program.frame();
    EXPECT_TRUE(frame::context().app.work_pending);
}

TEST_F(WizardTest, AnIdleLoopSleepsAndAClickAnswersAtTheNextFrame) {
    install_game();
    start();
    // The waits are counted, not slept: an idle wait ends only with an
    // event, and none can come to this backend while the test waits.
    program.frame();  // shows the page
    const int waits = backend().waits;
    for (int i = 0; i < 3; ++i) program.frame();
    EXPECT_EQ(backend().waits, waits + 3);
    ASSERT_TRUE(program.click_caption("Next >"));
    EXPECT_EQ(updater().page, PAGE_UPDATING);
}

}  // namespace
}  // namespace wizard_test
