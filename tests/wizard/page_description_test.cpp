// What the wizard tells screen readers is on the page: every page's parts in
// reading order, and a press from a screen reader handled like a click.
#include <cstdio>
#include <string>

#include "case_names.h"
#include "frame/frame_state.h"
#include "platform/cp1252_text.h"
#include "platform/platform.h"
#include "wizard/page_description.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

using platform::PageDescription;
using platform::PagePart;
using platform::PagePartKind;

const char* kind_name(PagePartKind kind) {
    switch (kind) {
    case PagePartKind::text: return "text";
    case PagePartKind::button: return "button";
    case PagePartKind::progress_bar: return "progress";
    case PagePartKind::folder_box: return "folder";
    }
    return "?";
}

// One line per part: kind, name, value, what a button does, where it is.
std::string listing(const PageDescription& page) {
    std::string out;
    for (int i = 0; i < page.count; ++i) {
        const PagePart& p = page.parts[i];
        char line[1600];
        std::snprintf(line, sizeof line, "%s \"%s\"%s%s%s%s%s at %d,%d %dx%d\n", kind_name(p.kind),
                      p.name, p.value[0] != '\0' ? " = " : "", p.value,
                      p.kind == PagePartKind::button && !p.enabled ? " disabled" : "",
                      p.is_default ? " default" : "",
                      p.control >= 0 ? (" control " + std::to_string(p.control)).c_str() : "", p.x,
                      p.y, p.width, p.height);
        out += line;
    }
    return out;
}

class PageDescriptionTest : public WizardTest {
protected:
    std::string described(int16_t page) {
        show(page);
        PageDescription description;
        build_page_description(updater(), description);
        EXPECT_EQ(description.page, page);
        return listing(description);
    }
};

const std::string HEADING =
    "text \"Stadiora 01/02 Update\" at 10,0 209x24\n"
    "text \"Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)\" "
    "at 10,24 381x15\n";
const std::string CORNER_EXIT = "button \"Exit\" control 0 at 540,440 80x20\n";

struct ListingCase {
    int16_t page;
    std::string listing;  // between the heading and the corner Exit
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << page_name(c.page); }

class PageListing : public PageDescriptionTest,
                    public ::testing::WithParamInterface<ListingCase> {};

TEST_P(PageListing, ReadsInOrderWithTheDrawnPlaces) {
    install_game("Version 3.69");
    start();
    std::snprintf(updater().install_folder, sizeof updater().install_folder, "%s",
                  "C:\\Games\\Stadiora");
    show(GetParam().page);
    if (GetParam().page == PAGE_UPDATING) updater().draw_progress_bar(23, 46);
    PageDescription description;
    build_page_description(updater(), description);
    EXPECT_EQ(description.page, GetParam().page);
    EXPECT_EQ(listing(description), HEADING + GetParam().listing + CORNER_EXIT);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageListing,
    ::testing::Values(
        ListingCase{PAGE_READY,
                    "text \"Current installed version:\" at 124,108 117x13\n"
                    "text \"Version 3.70\" at 137,125 59x13\n"
                    "text \"New version to install:\" at 124,159 104x13\n"
                    "text \"Version 3.9.68 (ENG,ESP,FRA,ITA,NOR,POR,SVE,GER,DUT)\" at 137,176 "
                    "283x13\n"
                    "text \"Click 'Next' to update\" at 124,210 101x13\n"
                    "button \"< Back\" control 3 at 353,367 80x20\n"
                    "button \"Next >\" default control 4 at 443,367 80x20\n"},
        // The bar as drawn: 23 of 46 files.
        ListingCase{PAGE_UPDATING,
                    "text \"Updating...\" at 107,180 70x15\n"
                    "progress \"Updating...\" = 50% at 117,230 406x20\n"},
        ListingCase{PAGE_COMPLETED,
                    "text \"Update completed\" at 124,108 86x13\n"
                    "button \"< Back\" disabled control 3 at 353,367 80x20\n"
                    "button \"Finish\" default control 4 at 443,367 80x20\n"},
        // Yes stands left and comes first though its slot is the higher one.
        ListingCase{PAGE_QUICKSTART,
                    "text \"The quick start files from your original installation are out of "
                    "date. They will still\" at 124,108 376x13\n"
                    "text \"work, but will not contain the most recent data.\" at 124,125 "
                    "220x13\n"
                    "text \"Delete the quick start files (recommended) ?\" at 124,159 209x13\n"
                    "button \"Yes\" default control 4 at 353,367 80x20\n"
                    "button \"No\" control 3 at 443,367 80x20\n"},
        // The folder as held, without the box's "|" cursor.
        ListingCase{PAGE_ENTER_FOLDER,
                    "text \"Click 'Next' to continue\" at 117,120 108x13\n"
                    "folder \"\" = C:\\Games\\Stadiora at 117,260 406x25\n"
                    "button \"Next >\" control 3 at 443,367 80x20\n"}),
    [](const auto& case_info) { return std::string(page_name(case_info.param.page)); });

class EveryPage : public PageDescriptionTest, public ::testing::WithParamInterface<int16_t> {};

// Whatever texts a page carries: each widget with a caption is told once, a
// button as live exactly when a click would fire it, and the default is
// the button Enter fires.
TEST_P(EveryPage, TellsEachCaptionOnceAndEachButtonAsEnterAndClicksTreatIt) {
    install_game("Version 3.69");
    start();
    show(GetParam());
    PageDescription description;
    build_page_description(updater(), description);
    int widgets_with_text = 0;
    for (int slot = 0; slot < WIDGET_SLOTS; ++slot) {
        const WIDGET* widget = updater().widgets[slot].get();
        if (widget == nullptr || widget->text[0] == '\0') continue;
        if (slot == SLOT_FIELD && widget->action == ACT_TEXTBOX) continue;  // told as its folder
        ++widgets_with_text;
        SCOPED_TRACE(widget->text);
        int found = 0;
        for (int i = 0; i < description.count; ++i) {
            const PagePart& part = description.parts[i];
            if (part.x != widget->x || part.y != widget->y) continue;
            ++found;
            EXPECT_EQ(part.name, platform::cp1252_to_utf8(widget->text));
            if (widget->action == ACT_LABEL) {
                EXPECT_EQ(part.kind, PagePartKind::text);
                continue;
            }
            EXPECT_EQ(part.kind, PagePartKind::button);
            EXPECT_EQ(part.control, slot);
            EXPECT_EQ(part.enabled, widget->action != ACT_FRAME);
            EXPECT_EQ(part.is_default, slot == SLOT_ENTER_BUTTON && enter_honoured(GetParam()));
        }
        EXPECT_EQ(found, 1);
    }
    const int drawn_headings = GetParam() == PAGE_UPDATING ? 3 : 2;
    const int bar_or_box = GetParam() == PAGE_UPDATING || GetParam() == PAGE_ENTER_FOLDER ? 1 : 0;
    EXPECT_EQ(description.count, drawn_headings + widgets_with_text + bar_or_box);
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryPage,
                         ::testing::Range<int16_t>(PAGE_LANGUAGE, PAGE_INCOMPATIBLE + 1),
                         [](const auto& case_info) {
                             return std::string(page_name(case_info.param));
                         });

// ---------------------------------------------------------------- through the main loop

platform::Event activate(int control) {
    platform::Event event;
    event.type = platform::EventType::activate;
    event.key = control;
    return event;
}

TEST_F(PageDescriptionTest, EachFrameTellsTheBackendThePageItLeaves) {
    install_game("Version 3.69");
    start();
    ASSERT_EQ(updater().page, PAGE_READY);
    EXPECT_EQ(backend().described.page, PAGE_READY);
    EXPECT_EQ(listing(backend().described), described(PAGE_READY));
    show(PAGE_COMPLETED);
    program.frame();
    EXPECT_EQ(backend().described.page, PAGE_COMPLETED);
    EXPECT_EQ(listing(backend().described), described(PAGE_COMPLETED));
}

TEST_F(PageDescriptionTest, APressFromAScreenReaderFiresTheButtonInTheNextFrameAsAClickWould) {
    install_game("Version 3.69");
    start();
    backend().push(activate(SLOT_ENTER_BUTTON));
    EXPECT_EQ(updater().page, PAGE_READY);  // queued, not fired in the middle of a frame
    EXPECT_TRUE(program.frame());
    EXPECT_EQ(updater().page, PAGE_UPDATING);

    // Finish on the completed page opens the readme and ends, as a click does.
    show(PAGE_COMPLETED);
    backend().push(activate(SLOT_ENTER_BUTTON));
    EXPECT_FALSE(program.frame());
    EXPECT_TRUE(updater().done);
    EXPECT_EQ(backend().opened_documents.size(), 1u);
}

TEST_F(PageDescriptionTest, APressOnWhatIsNoLiveButtonDoesNothingAndLeavesNoWork) {
    install_game("Version 3.69");
    start();
    show(PAGE_COMPLETED);
    program.frame();
    // The engraved Back, a label, the panel, an empty slot and ids of no slot.
    for (int control :
         {int{SLOT_OTHER_BUTTON}, int{SLOT_FIRST_LINE}, int{SLOT_PANEL}, 9, -1, 10, 1000}) {
        SCOPED_TRACE(control);
        backend().push(activate(control));
        EXPECT_TRUE(program.frame());
        EXPECT_EQ(updater().page, PAGE_COMPLETED);
        EXPECT_FALSE(updater().done);
        // Nothing left to fire: the next pump may wait for the player.
        EXPECT_FALSE(frame::context().app.work_pending);
    }
}

}  // namespace
}  // namespace wizard_test
