// The wizard: the one application object, its pages and its widgets.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/qmio.h"
#include "install/install_run.h"
#include "wizard/failure_explanation.h"
#include "wizard/widget.h"

class MOUSE;
class KEYBOARD;

enum : int16_t {
    PAGE_LANGUAGE = 0,
    PAGE_NOT_INSTALLED = 1,
    PAGE_READY = 2,
    PAGE_UPDATING = 3,
    PAGE_COMPLETED = 4,
    PAGE_SOURCE_ERROR = 5,
    PAGE_INSTALL_CORRUPT = 6,
    PAGE_QUICKSTART = 7,
    PAGE_ENTER_FOLDER = 8,
    PAGE_WRITE_ERROR = 9,
    PAGE_INCOMPATIBLE = 10,
};

constexpr int WIDGET_SLOTS = 10;
// Slots with the same use on every page that fills them.
constexpr int16_t SLOT_EXIT = 0;            // the corner Exit button, kept while the page stays
constexpr int16_t SLOT_PANEL = 1;           // the raised panel
constexpr int16_t SLOT_FIELD = 2;           // sunken in the panel: field, progress well, folder box
constexpr int16_t SLOT_OTHER_BUTTON = 3;    // the panel's button that Enter leaves alone
constexpr int16_t SLOT_ENTER_BUTTON = 4;    // the button Enter fires
constexpr int16_t SLOT_FIRST_LINE = 5;      // labels and wrapped lines, one per slot from here
constexpr int16_t SLOT_FIRST_LANGUAGE = 1;  // the language buttons, one per slot from here
constexpr int UPDATER_TEXT_SIZE = 200;

// A line of the explanation of a failure, in the fonts' code page: drawn as
// a label is, after the page's widgets, below the page's own texts.
struct ExplanationLine {
    int16_t x = 0;
    int16_t y = 0;
    std::string text;
    int16_t paragraph = 0;  // which of UPDATER::explanation_paragraphs it shows
};
constexpr const char* DEFAULT_INSTALL_FOLDER = "c:\\st01demo";

// A box a page's layout places and later work on that page draws in or
// measures against; the layout places it anew on every redraw.
struct PlacedBox {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
};

class UPDATER final : public QMIO {
public:
    UPDATER();   // the start-up sequence
    ~UPDATER();  // the shut-down sequence

    void redraw_screen() override;  // wizard/layout.cpp
    bool run_frame() override;      // wizard/page_machine.cpp

    // Widgets (wizard/widget.cpp). A widget that cannot be allocated is null.
    std::unique_ptr<WIDGET> create_widget(int16_t x, int16_t y, int16_t width, int16_t height,
                                          const char* text, int32_t action, int32_t target,
                                          uint16_t colour);
    void draw_widget(const WIDGET* widget);
    bool poll_widget(WIDGET* widget);
    void wrap_text(int16_t& slot, int16_t x, int16_t& y, int16_t width, const char* text);

    // Installation: install/ does the work, wizard/updater_installation.cpp
    // maps its results to pages and draws the bar.
    bool find_installation();
    void install_step();
    void draw_progress_bar(int n, int total = INSTALL_FILE_COUNT);
    void open_readme();
    bool delete_quickstart_files();

    int16_t page = PAGE_LANGUAGE;
    int16_t shown_page = -1;
    int16_t file_counter = 0;
    // The frame round the progress bar's well on PAGE_UPDATING: the run's
    // steps draw the bar inside it.
    PlacedBox progress_frame;
    // The folder text box on PAGE_ENTER_FOLDER: run_frame refuses a typed
    // character that would make the folder wider than it.
    PlacedBox folder_box;
    int bar_shown = -1;  // the files the bar shows; -1 once the page is laid out anew
    // The files the progress bar last showed done, of how many.
    int progress_done = 0;
    int progress_total = 0;
    char installed_version[UPDATER_TEXT_SIZE] = {};
    char install_folder[UPDATER_TEXT_SIZE] = {};
    MOUSE* mouse = nullptr;
    KEYBOARD* keyboard = nullptr;
    bool done = false;
    int32_t language = 0;
    // The current page's widgets by slot; an empty slot is null.
    std::array<std::unique_ptr<WIDGET>, WIDGET_SLOTS> widgets;

    // The install file table the run works through (the shipped one unless a
    // test gives another).
    const InstallTable* install_table = nullptr;
    // The run, from its first step on; a copy it still holds is finished
    // when the UPDATER ends.
    std::unique_ptr<InstallRun> install_run;

    // The failure that led to the error page last gone to, copied then; its
    // page shows it explained (wizard/failure_explanation.h).
    CapturedFailure captured_failure;
    // The current page's explanation lines, laid out with its widgets.
    std::vector<ExplanationLine> explanation;
    // Its paragraphs whole, as a screen reader reads them: the lines may
    // have been cut short to fit the page.
    std::vector<std::string> explanation_paragraphs;

private:
    void go_to(int16_t new_page);
    // Copies the failure recorded last, for the error page about to show.
    void capture_failure(FailurePage failure_page, LookupProblem lookup = LookupProblem::none,
                         const RoomShortfall& room = RoomShortfall());
};

// The page that shows a failure of that kind (-1 for none).
int16_t page_of(FailurePage failure_page);
