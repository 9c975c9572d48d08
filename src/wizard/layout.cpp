// The whole screen: background, title and version line, then the current
// page's widgets (wizard/pages.cpp).
#include <memory>

#include "install/registry.h"
#include "install/run_log.h"
#include "wizard/messages.h"
#include "wizard/page_fonts.h"
#include "wizard/page_names.h"
#include "wizard/pages.h"
#include "wizard/updater.h"

namespace {

int16_t s16(int value) { return static_cast<int16_t>(value); }

// Blue from 31 in the top row down towards 9 in the bottom row, then the
// title with the new version text under it.
void draw_background_and_title(const char* title) {
    const int width = QMIO::screen_width();
    const int height = QMIO::screen_height();
    for (int y = 0; y < height; ++y)
        QMIO::draw_line(0, s16(y), s16(width), s16(y), LINE_SOLID,
                        static_cast<uint16_t>(31 - (23 * y) / height));
    QMIO::draw_text(10, 0, TITLE_FONT, TITLE_COLOUR, title);
    QMIO::draw_text(10, s16(QMIO::font_height(TITLE_FONT)), VERSION_FONT, TITLE_COLOUR,
                    NEW_VERSION_TEXT);
}

}  // namespace

void UPDATER::redraw_screen() {
    if (!graphics_ready()) return;
    draw_background_and_title(MSG_TITLE[language]);

    const bool new_page = page != shown_page;
    if (new_page) {
        log_event("page %s", page_name(page));
        for (std::unique_ptr<WIDGET>& widget : widgets) widget.reset();
        widgets[SLOT_EXIT] = create_widget(s16(screen_width() - 100), s16(screen_height() - 40), 80,
                                           20, MSG_EXIT[language], ACT_EXIT, 0, 0);
    }

    const bool passed_on = lay_out_page(*this, new_page);
    if (!passed_on) {
        for (const std::unique_ptr<WIDGET>& widget : widgets) draw_widget(widget.get());
        // Over the panel the widgets have just drawn, as labels are.
        for (const ExplanationLine& line : explanation)
            draw_text(line.x, line.y, CAPTION_FONT, 0, line.text.c_str());
    }
    shown_page = page;
}
