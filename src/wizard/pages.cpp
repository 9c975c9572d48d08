// One layout function per page. Every position is whole-number arithmetic on
// the screen size and the font heights, so the pages follow a resized window.
#include "wizard/pages.h"

#include <cstring>
#include <initializer_list>

#include "install/registry.h"
#include "platform/platform.h"
#include "wizard/explanation_here.h"
#include "wizard/line_break.h"
#include "wizard/messages.h"
#include "wizard/page_fonts.h"
#include "wizard/shown_path.h"
#include "wizard/updater.h"

namespace {

constexpr uint16_t VALUE_COLOUR = 31;  // blue: the two version values
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 20;
// Only the first language is offered on the language page.
constexpr int OFFERED_LANGUAGES = 1;

int16_t s16(int value) { return static_cast<int16_t>(value); }

// Where the panel of pages 1 to 10 stands.
struct PanelGeometry {
    int header_height;  // the title and the version line above it
    int width;
    int inner_height;  // the panel is 10 pixels higher than this
    int left;
    int top;
    int button_top;  // top of the button row
    int left_button_x;
    int right_button_x;
};

PanelGeometry panel_geometry(int screen_width, int screen_height, int version_font_height,
                             int title_font_height) {
    PanelGeometry panel{};
    panel.header_height = title_font_height + version_font_height;
    panel.width = (2 * screen_width) / 3;
    panel.inner_height = (2 * (screen_height - panel.header_height)) / 3;
    panel.left = (screen_width - panel.width) / 2;
    panel.top = (screen_height - panel.inner_height) / 2;
    panel.button_top = panel.top + panel.inner_height - 20;
    panel.left_button_x = panel.left + panel.width - 180;
    panel.right_button_x = panel.left + panel.width - 90;
    return panel;
}

// The tools the page functions lay a page out with. Every widget placed goes
// into its slot in place of the widget there, which is released.
class PageLayout {
public:
    explicit PageLayout(UPDATER& wizard)
        : updater(wizard),
          screen_width(QMIO::screen_width()),
          screen_height(QMIO::screen_height()),
          version_font_height(QMIO::font_height(VERSION_FONT)),
          panel(panel_geometry(screen_width, screen_height, version_font_height,
                               QMIO::font_height(TITLE_FONT))) {}

    UPDATER& updater;
    const int screen_width;
    const int screen_height;
    const int version_font_height;
    const PanelGeometry panel;

    // A text in the chosen language.
    const char* message(MessageTable& table) const { return table[updater.language]; }

    WIDGET* place(int16_t slot, int x, int y, int width, int height, const char* caption,
                  int32_t action, int32_t target = 0, uint16_t colour = 0) {
        updater.widgets[slot] = updater.create_widget(s16(x), s16(y), s16(width), s16(height),
                                                      caption, action, target, colour);
        return updater.widgets[slot].get();
    }

    void sunken(WIDGET* widget) {
        if (widget != nullptr) widget->pressed = true;
    }

    // The raised panel alone.
    void raised_panel() {
        place(SLOT_PANEL, panel.left, panel.top, panel.width, panel.inner_height + 10, "",
              ACT_FRAME);
    }

    // The raised panel with its sunken inner field.
    void standard_panel() {
        raised_panel();
        sunken(place(SLOT_FIELD, panel.left + 10, panel.top + 10, panel.width - 20,
                     panel.inner_height - 40, "", ACT_FRAME));
    }

    void left_button(int16_t slot, MessageTable& caption, int32_t action, int32_t target = 0) {
        place(slot, panel.left_button_x, panel.button_top, BUTTON_WIDTH, BUTTON_HEIGHT,
              message(caption), action, target);
    }

    void right_button(int16_t slot, MessageTable& caption, int32_t action, int32_t target = 0) {
        place(slot, panel.right_button_x, panel.button_top, BUTTON_WIDTH, BUTTON_HEIGHT,
              message(caption), action, target);
    }

    // The pages that only report: the standard panel, a disabled Back and a
    // live Exit, which Enter fires.
    void report_panel() {
        standard_panel();
        left_button(SLOT_OTHER_BUTTON, MSG_BACK, ACT_FRAME);
        right_button(SLOT_ENTER_BUTTON, MSG_EXIT, ACT_EXIT);
    }

    // Single-line labels in the panel, each in the next line slot: texts
    // indented 17 pixels, values 30; row 0 stands 15 pixels below the panel's
    // top and rows are LINE_STEP apart.
    void text_line(int row, const char* text) { line(panel.left + 17, row, text, 0); }
    void value_line(int row, const char* text) { line(panel.left + 30, row, text, VALUE_COLOUR); }

    // Texts wrapped into labels from the next line slot on, each text
    // starting one blank line below the end of the one before.
    void wrapped_texts(int x, int y, int width, std::initializer_list<const char*> texts) {
        int16_t line_y = s16(y);
        bool first = true;
        for (const char* text : texts) {
            if (!first) line_y = s16(line_y + LINE_STEP);
            first = false;
            const int16_t slot_before = next_line_slot;
            updater.wrap_text(next_line_slot, s16(x), line_y, s16(width), text);
            if (next_line_slot != slot_before) texts_end_y = line_y;
        }
    }

    // The explanation of the failure that led to this page, if one did:
    // below the page's own texts (one blank line between) in the text
    // column, in the labels' font and colour, inside the sunken field so
    // that it never reaches the buttons. Drawn after the widgets.
    void explanation(FailurePage failure_page) {
        const CapturedFailure& captured = updater.captured_failure;
        if (captured.page != failure_page) return;
        std::vector<std::string> paragraphs;
        for (const std::string& held : explain_failure_here(captured)) {
            paragraphs.push_back(shown_text(held));
            updater.explanation_paragraphs.push_back(held);
        }
        const int top = texts_end_y > 0 ? texts_end_y + LINE_STEP : text_column_y();
        // The last line's letters end above the field's lower bevel.
        const int lowest_top =
            panel.top + panel.inner_height - 30 - 2 - QMIO::font_height(CAPTION_FONT);
        const int rows = lowest_top >= top ? (lowest_top - top) / LINE_STEP + 1 : 0;
        std::vector<int> paragraph_of;
        const std::vector<std::string> lines = fit_paragraphs(
            paragraphs, text_column_width(), rows,
            [](const char* line) { return QMIO::text_width(CAPTION_FONT, line); }, &paragraph_of);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            updater.explanation.push_back({s16(text_column_x()),
                                           s16(top + LINE_STEP * static_cast<int>(i)), lines[i],
                                           s16(paragraph_of[i])});
        }
    }

    // Where wrapped texts stand in the standard panel.
    int text_column_x() const { return panel.left + 17; }
    int text_column_y() const { return panel.top + 15; }
    int text_column_width() const { return panel.width - 34; }

private:
    void line(int x, int row, const char* text, uint16_t colour) {
        const int y = panel.top + 15 + LINE_STEP * row;
        place(next_line_slot, x, y, panel.width, 0, text, ACT_LABEL, 0, colour);
        next_line_slot = s16(next_line_slot + 1);
        if (y + LINE_STEP > texts_end_y) texts_end_y = y + LINE_STEP;
    }

    int16_t next_line_slot = SLOT_FIRST_LINE;
    int texts_end_y = 0;  // below the last line of the page's own texts; 0 before any
};

// One button per offered language, centred one under the other. Returns
// true when it has activated the only one.
bool lay_out_language(PageLayout& page) {
    const int line_height = page.version_font_height;
    int count = 0;
    int widest = 0;
    for (int i = 0; i < OFFERED_LANGUAGES; ++i) {
        if (language_enabled[i] == 0) continue;
        ++count;
        const int width = QMIO::text_width(VERSION_FONT, MSG_LANGUAGE_NAME[i]);
        if (width > widest) widest = width;
    }
    const int button_width = widest + 20;
    const int button_x = (page.screen_width - button_width) / 2;
    const int first_y = (page.screen_height - count * line_height - page.panel.header_height) / 2 +
                        page.panel.header_height - 15;
    WIDGET* last = nullptr;
    int made = 0;
    for (int i = 0; i < OFFERED_LANGUAGES; ++i) {
        if (language_enabled[i] == 0) continue;
        last = page.place(s16(SLOT_FIRST_LANGUAGE + made), button_x, first_y + made * line_height,
                          button_width, line_height - 2, MSG_LANGUAGE_NAME[i], ACT_LANGUAGE, i);
        ++made;
    }
    // One language leaves nothing to choose: it passes on by itself.
    if (made != 1 || last == nullptr) return false;
    last->activate = true;
    return true;
}

void lay_out_not_installed(PageLayout& page) {
    page.report_panel();
    page.text_line(0, page.message(MSG_NOT_INSTALLED));
    page.text_line(1, page.message(MSG_REINSTALL));
    page.explanation(FailurePage::not_installed);
}

void lay_out_ready(PageLayout& page) {
    page.standard_panel();
    page.left_button(SLOT_OTHER_BUTTON, MSG_BACK, ACT_GOTO, PAGE_LANGUAGE);
    page.right_button(SLOT_ENTER_BUTTON, MSG_NEXT, ACT_GOTO, PAGE_UPDATING);
    page.text_line(0, page.message(MSG_CURRENT_VERSION));
    // Read from the registry, so held as a path is.
    char installed[UPDATER_TEXT_SIZE];
    shown_path(page.updater.installed_version, platform::PATHS_ARE_UTF8, installed,
               sizeof installed);
    page.value_line(1, installed);
    page.text_line(3, page.message(MSG_NEW_VERSION));
    page.value_line(4, NEW_VERSION_TEXT);
    page.text_line(6, page.message(MSG_CLICK_NEXT_UPDATE));
}

// A frame round the progress bar's well and the caption above it. The bar
// itself is drawn during the run inside the progress frame.
void lay_out_updating(PageLayout& page) {
    UPDATER& updater = page.updater;
    PlacedBox& frame = updater.progress_frame;
    frame.x = s16(page.panel.left);
    frame.y = s16((page.screen_height - page.panel.header_height) / 2);
    frame.width = s16(page.panel.width);
    updater.bar_shown = -1;
    page.place(SLOT_PANEL, frame.x, frame.y, frame.width, 40, "", ACT_FRAME);
    page.sunken(
        page.place(SLOT_FIELD, frame.x + 10, frame.y + 10, frame.width - 20, 20, "", ACT_FRAME));
    QMIO::draw_text(s16(page.panel.left), s16(frame.y - 40), VERSION_FONT, TITLE_COLOUR,
                    page.message(MSG_UPDATING));
}

void lay_out_completed(PageLayout& page) {
    page.standard_panel();
    page.left_button(SLOT_OTHER_BUTTON, MSG_BACK, ACT_FRAME);
    page.right_button(SLOT_ENTER_BUTTON, MSG_FINISH, ACT_EXIT);
    page.text_line(0, page.message(MSG_COMPLETED));
}

void lay_out_source_error(PageLayout& page) {
    page.report_panel();
    page.text_line(0, page.message(MSG_SOURCE_MISSING));
    page.text_line(1, page.message(MSG_UPDATE_CORRUPT));
    page.explanation(FailurePage::source_error);
}

void lay_out_install_corrupt(PageLayout& page) {
    page.report_panel();
    page.text_line(0, page.message(MSG_INSTALL_CORRUPT));
    page.text_line(1, page.message(MSG_REINSTALL));
}

// Yes stands left and is the one Enter fires; No stands right.
void lay_out_quickstart(PageLayout& page) {
    page.standard_panel();
    page.right_button(SLOT_OTHER_BUTTON, MSG_NO, ACT_SKIP_QUICKSTART);
    page.left_button(SLOT_ENTER_BUTTON, MSG_YES, ACT_DELETE_QUICKSTART);
    page.wrapped_texts(page.text_column_x(), page.text_column_y(), page.text_column_width(),
                       {page.message(MSG_QUICKSTART_OLD), page.message(MSG_QUICKSTART_DELETE)});
}

// The folder as the fonts show it (one byte for each of its characters) and
// its "|" cursor. A folder shown in 199 characters would make 200: the box
// then shows its last 198 characters, the end being where typing happens.
void folder_box_caption(const char* folder, char (&caption)[WIDGET_TEXT_SIZE]) {
    shown_path(folder, platform::PATHS_ARE_UTF8, caption, sizeof caption - 1);
    const size_t shown = std::strlen(caption);
    caption[shown] = '|';
    caption[shown + 1] = '\0';
}

// A raised panel without an inner field, holding the folder box; typed
// names are checked against its width.
void lay_out_enter_folder(PageLayout& page) {
    UPDATER& updater = page.updater;
    PlacedBox& box = updater.folder_box;
    box.x = s16(page.panel.left + 10);
    box.y = s16((page.screen_height - page.panel.header_height) / 2 + 40);
    box.width = s16(page.panel.width - 20);
    page.raised_panel();
    char caption[WIDGET_TEXT_SIZE];
    folder_box_caption(updater.install_folder, caption);
    page.sunken(page.place(SLOT_FIELD, box.x, box.y, box.width, 25, caption, ACT_TEXTBOX));
    page.right_button(SLOT_OTHER_BUTTON, MSG_NEXT, ACT_GOTO, PAGE_READY);
    page.wrapped_texts(box.x, page.panel.top + 10, box.width,
                       {page.message(MSG_FOLDER_PROMPT), page.message(MSG_CLICK_NEXT_CONTINUE)});
}

void lay_out_write_error(PageLayout& page) {
    page.standard_panel();
    page.left_button(SLOT_OTHER_BUTTON, MSG_BACK, ACT_GOTO, PAGE_ENTER_FOLDER);
    page.right_button(SLOT_ENTER_BUTTON, MSG_EXIT, ACT_EXIT);
    page.wrapped_texts(page.text_column_x(), page.text_column_y(), page.text_column_width(),
                       {page.message(MSG_WRITE_ERROR)});
    page.explanation(FailurePage::write_error);
}

void lay_out_incompatible(PageLayout& page) {
    page.report_panel();
    page.wrapped_texts(page.text_column_x(), page.text_column_y(), page.text_column_width(),
                       {page.message(MSG_INCOMPATIBLE)});
}

}  // namespace

bool lay_out_page(UPDATER& updater, bool new_page) {
    updater.explanation.clear();
    updater.explanation_paragraphs.clear();
    PageLayout page(updater);
    switch (updater.page) {
    case PAGE_LANGUAGE: return new_page && lay_out_language(page);
    case PAGE_NOT_INSTALLED: lay_out_not_installed(page); break;
    case PAGE_READY: lay_out_ready(page); break;
    case PAGE_UPDATING: lay_out_updating(page); break;
    case PAGE_COMPLETED: lay_out_completed(page); break;
    case PAGE_SOURCE_ERROR: lay_out_source_error(page); break;
    case PAGE_INSTALL_CORRUPT: lay_out_install_corrupt(page); break;
    case PAGE_QUICKSTART: lay_out_quickstart(page); break;
    case PAGE_ENTER_FOLDER: lay_out_enter_folder(page); break;
    case PAGE_WRITE_ERROR: lay_out_write_error(page); break;
    case PAGE_INCOMPATIBLE: lay_out_incompatible(page); break;
    default: break;
    }
    return false;
}
