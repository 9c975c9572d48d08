// The whole screen: background, title, version line and the current page's
// widgets with their geometry.
#include <cstring>

#include "install/registry.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

namespace {

constexpr int VERSION_FONT = 2;
constexpr int TITLE_FONT = 5;
constexpr uint16_t VALUE_COLOUR = 31;
// Only the first language is offered on the language page.
constexpr int OFFERED_LANGUAGES = 1;

int16_t s16(int value) { return static_cast<int16_t>(value); }

// Where the panel of pages 1 to 10 stands.
struct Panel {
    int t;   // height of the title and the version line
    int pw;  // panel width
    int p;   // panel height less 10
    int px;  // top-left corner
    int py;
    int by;  // top of the button row
    int left_button;
    int right_button;
};

Panel panel_geometry(int w, int h, int f2, int f5) {
    Panel g{};
    g.t = f5 + f2;
    g.pw = (2 * w) / 3;
    g.p = (2 * (h - g.t)) / 3;
    g.px = (w - g.pw) / 2;
    g.py = (h - g.p) / 2;
    g.by = g.py + g.p - 20;
    g.left_button = g.px + g.pw - 180;
    g.right_button = g.px + g.pw - 90;
    return g;
}

}  // namespace

void UPDATER::redraw_screen() {
    if (!graphics_ready()) return;
    const int w = screen_width();
    const int h = screen_height();
    const int f2 = font_height(VERSION_FONT);
    const int f5 = font_height(TITLE_FONT);

    for (int y = 0; y < h; ++y)
        draw_line(0, s16(y), s16(w), s16(y), LINE_SOLID, static_cast<uint16_t>(31 - (23 * y) / h));
    draw_text(10, 0, TITLE_FONT, TITLE_COLOUR, MSG_TITLE[language]);
    draw_text(10, s16(f5), VERSION_FONT, TITLE_COLOUR, NEW_VERSION_TEXT);

    const bool new_page = page != shown_page;
    if (new_page) {
        for (std::unique_ptr<WIDGET>& widget : widgets) widget.reset();
        widgets[0] = create_widget(s16(w - 100), s16(h - 40), 80, 20, MSG_EXIT[language], ACT_EXIT, 0, 0);
    }

    const Panel g = panel_geometry(w, h, f2, f5);
    // Puts a new widget into a slot, releasing the one there.
    auto place = [this](int slot, int x, int y, int width, int height, const char* text,
                        int32_t action, int32_t target = 0, uint16_t colour = 0) -> WIDGET* {
        widgets[slot] = create_widget(s16(x), s16(y), s16(width), s16(height), text, action, target, colour);
        return widgets[slot].get();
    };
    auto standard_panel = [&]() {
        place(1, g.px, g.py, g.pw, g.p + 10, "", ACT_FRAME);
        if (WIDGET* field = place(2, g.px + 10, g.py + 10, g.pw - 20, g.p - 40, "", ACT_FRAME))
            field->pressed = true;
    };
    auto label = [&](int slot, int x, int y, const char* text, uint16_t colour = 0) {
        place(slot, x, y, g.pw, 0, text, ACT_LABEL, 0, colour);
    };
    // The panel, a disabled Back and a live Exit: the pages that only report.
    auto report_page = [&]() {
        standard_panel();
        place(3, g.left_button, g.by, 80, 20, MSG_BACK[language], ACT_FRAME);
        place(4, g.right_button, g.by, 80, 20, MSG_EXIT[language], ACT_EXIT);
    };
    auto wrapped = [&](int16_t& slot, int x, int16_t& y, int width, const char* text) {
        wrap_text(slot, s16(x), y, s16(width), text);
    };

    bool language_activated = false;
    switch (page) {
    case PAGE_LANGUAGE: {
        if (!new_page) break;
        int count = 0;
        int maxw = 0;
        for (int i = 0; i < OFFERED_LANGUAGES; ++i) {
            if (language_enabled[i] == 0) continue;
            ++count;
            const int tw = text_width(VERSION_FONT, MSG_LANGUAGE_NAME[i]);
            if (tw > maxw) maxw = tw;
        }
        const int bw = maxw + 20;
        const int bx = (w - bw) / 2;
        const int y0 = (h - count * f2 - g.t) / 2 + g.t - 15;
        int made = 0;
        WIDGET* single = nullptr;
        for (int i = 0, j = 0; i < OFFERED_LANGUAGES; ++i) {
            if (language_enabled[i] == 0) continue;
            single = place(1 + j, bx, y0 + j * f2, bw, f2 - 2, MSG_LANGUAGE_NAME[i], ACT_LANGUAGE, i);
            ++j;
            ++made;
        }
        // One language leaves nothing to choose: it passes on by itself.
        if (made == 1 && single != nullptr) {
            single->activate = true;
            language_activated = true;
        }
        break;
    }
    case PAGE_NOT_INSTALLED:
        report_page();
        label(5, g.px + 17, g.py + 15, MSG_NOT_INSTALLED[language]);
        label(6, g.px + 17, g.py + 32, MSG_REINSTALL[language]);
        break;
    case PAGE_READY:
        standard_panel();
        place(3, g.left_button, g.by, 80, 20, MSG_BACK[language], ACT_GOTO, PAGE_LANGUAGE);
        place(4, g.right_button, g.by, 80, 20, MSG_NEXT[language], ACT_GOTO, PAGE_UPDATING);
        label(5, g.px + 17, g.py + 15, MSG_CURRENT_VERSION[language]);
        label(6, g.px + 30, g.py + 32, installed_version, VALUE_COLOUR);
        label(7, g.px + 17, g.py + 66, MSG_NEW_VERSION[language]);
        label(8, g.px + 30, g.py + 83, NEW_VERSION_TEXT, VALUE_COLOUR);
        label(9, g.px + 17, g.py + 117, MSG_CLICK_NEXT_UPDATE[language]);
        break;
    case PAGE_UPDATING:
        bar_x = s16(g.px);
        bar_y = s16((h - g.t) / 2);
        bar_width = s16(g.pw);
        place(1, bar_x, bar_y, bar_width, 40, "", ACT_FRAME);
        if (WIDGET* well = place(2, bar_x + 10, bar_y + 10, bar_width - 20, 20, "", ACT_FRAME))
            well->pressed = true;
        draw_text(s16(g.px), s16(bar_y - 40), VERSION_FONT, TITLE_COLOUR, MSG_UPDATING[language]);
        break;
    case PAGE_COMPLETED:
        standard_panel();
        place(3, g.left_button, g.by, 80, 20, MSG_BACK[language], ACT_FRAME);
        place(4, g.right_button, g.by, 80, 20, MSG_FINISH[language], ACT_EXIT);
        label(5, g.px + 17, g.py + 15, MSG_COMPLETED[language]);
        break;
    case PAGE_SOURCE_ERROR:
        report_page();
        label(5, g.px + 17, g.py + 15, MSG_SOURCE_MISSING[language]);
        label(6, g.px + 17, g.py + 32, MSG_UPDATE_CORRUPT[language]);
        break;
    case PAGE_INSTALL_CORRUPT:
        report_page();
        label(5, g.px + 17, g.py + 15, MSG_INSTALL_CORRUPT[language]);
        label(6, g.px + 17, g.py + 32, MSG_REINSTALL[language]);
        break;
    case PAGE_QUICKSTART: {
        standard_panel();
        place(3, g.right_button, g.by, 80, 20, MSG_NO[language], ACT_SKIP_QUICKSTART);
        place(4, g.left_button, g.by, 80, 20, MSG_YES[language], ACT_DELETE_QUICKSTART);
        int16_t slot = 5;
        int16_t y = s16(g.py + 15);
        wrapped(slot, g.px + 17, y, g.pw - 34, MSG_QUICKSTART_OLD[language]);
        y = s16(y + 17);
        wrapped(slot, g.px + 17, y, g.pw - 34, MSG_QUICKSTART_DELETE[language]);
        break;
    }
    case PAGE_ENTER_FOLDER: {
        bar_x = s16(g.px + 10);
        bar_y = s16((h - g.t) / 2 + 40);
        bar_width = s16(g.pw - 20);
        place(1, g.px, g.py, g.pw, g.p + 10, "", ACT_FRAME);
        // The folder and its "|" cursor. A folder of 199 characters would make
        // 200: the box then shows its last 198 characters, the end being where
        // typing happens.
        char caption[WIDGET_TEXT_SIZE];
        const size_t length = std::strlen(install_folder);
        const size_t shown = length < sizeof caption - 2 ? length : sizeof caption - 2;
        std::memcpy(caption, install_folder + (length - shown), shown);
        caption[shown] = '|';
        caption[shown + 1] = '\0';
        if (WIDGET* box = place(2, bar_x, bar_y, bar_width, 25, caption, ACT_TEXTBOX))
            box->pressed = true;
        place(3, g.right_button, g.by, 80, 20, MSG_NEXT[language], ACT_GOTO, PAGE_READY);
        int16_t slot = 5;
        int16_t y = s16(g.py + 10);
        wrapped(slot, bar_x, y, bar_width, MSG_FOLDER_PROMPT[language]);
        y = s16(y + 17);
        wrapped(slot, bar_x, y, bar_width, MSG_CLICK_NEXT_CONTINUE[language]);
        break;
    }
    case PAGE_WRITE_ERROR: {
        standard_panel();
        place(3, g.left_button, g.by, 80, 20, MSG_BACK[language], ACT_GOTO, PAGE_ENTER_FOLDER);
        place(4, g.right_button, g.by, 80, 20, MSG_EXIT[language], ACT_EXIT);
        int16_t slot = 5;
        int16_t y = s16(g.py + 15);
        wrapped(slot, g.px + 17, y, g.pw - 34, MSG_WRITE_ERROR[language]);
        break;
    }
    case PAGE_INCOMPATIBLE: {
        report_page();
        int16_t slot = 5;
        int16_t y = s16(g.py + 15);
        wrapped(slot, g.px + 17, y, g.pw - 34, MSG_INCOMPATIBLE[language]);
        break;
    }
    default:
        break;
    }

    if (!language_activated)
        for (const std::unique_ptr<WIDGET>& widget : widgets) draw_widget(widget.get());
    shown_page = page;
}
