// Widgets: creation, drawing, click detection and word wrap into labels.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "frame/input.h"
#include "wizard/line_break.h"
#include "wizard/page_fonts.h"
#include "wizard/updater.h"

namespace {

// Builds widgets, paints them and turns changes of the mouse button into clicks. create_widget
// hands ownership to its caller, and wrap_text uses it to put one label per line into the slots.
// poll_widget keeps the pressed state and repaints through draw_widget whenever it handles a
// button change, so the picture follows the state. Sums are done in int and narrowed by s16 for
// the drawing calls.
int16_t s16(int value) { return static_cast<int16_t>(value); }

}  // namespace

std::unique_ptr<WIDGET> UPDATER::create_widget(int16_t x, int16_t y, int16_t width, int16_t height,
                                               const char* text, int32_t action, int32_t target,
                                               uint16_t colour) {
    // Out of memory leaves the slot empty rather than ending the program.
    std::unique_ptr<WIDGET> widget(new (std::nothrow) WIDGET());
    if (widget == nullptr) return nullptr;
    // A longer caption keeps its first 199 characters.
    std::snprintf(widget->text, sizeof widget->text, "%s", text != nullptr ? text : "");
    widget->x = x;
    widget->y = y;
    widget->width = width;
    widget->height = height;
    widget->action = action;
    widget->target = target;
    widget->colour = colour;
    widget->pressed = false;
    widget->last_button = false;
    widget->activate = false;
    return widget;
}

void UPDATER::draw_widget(const WIDGET* widget) {
    if (widget == nullptr) return;
    const WIDGET& w = *widget;
    // A label has no face or edges, so its text starts exactly at x, y and its width and height
    // are not used here.
    if (w.action == ACT_LABEL) {
        draw_text(w.x, w.y, CAPTION_FONT, w.colour, w.text);
        return;
    }
    const int off = w.pressed ? 2 : 0;
    // Centres the caption by font height. A button 30 high with a 16 high font gives 14 / 2 + 1 =
    // 8, or 10 while pressed.
    const int ty = (w.height - font_height(CAPTION_FONT)) / 2 + 1 + off;
    const int r = w.x + w.width;
    const int s = w.y + w.height;

    draw_rect(w.x, w.y, s16(r), s16(s), RECT_FILL, FACE_COLOUR, COLOUR_UNDERNEATH);

    const int tw = text_width(CAPTION_FONT, w.text);
    // A caption wider than the widget is not clipped here: 120 pixels of text in a width of 100
    // start 10 pixels left of it.
    const int cx = w.x + (w.width - tw) / 2 + off;
    if (w.action == ACT_FRAME) {
        // Engraved: a light copy one pixel down and right under a dark one.
        draw_text(s16(cx + 1), s16(w.y + ty + 1), CAPTION_FONT,
                  scale_colour(FACE_COLOUR, 166, false), w.text);
        draw_text(s16(cx), s16(w.y + ty), CAPTION_FONT, scale_colour(FACE_COLOUR, 66, false),
                  w.text);
    } else {
        draw_text(s16(cx), s16(w.y + ty), CAPTION_FONT, w.colour, w.text);
    }

    // Light above and left looks raised; swapping the two colours makes the widget look sunken.
    // The second set of four lines, one pixel further in, makes the edge two pixels thick.
    const uint16_t a = w.pressed ? SHADOW_COLOUR : LIGHT_COLOUR;
    const uint16_t b = w.pressed ? LIGHT_COLOUR : SHADOW_COLOUR;
    draw_line(w.x, w.y, s16(r), w.y, LINE_SOLID, a);
    draw_line(w.x, w.y, w.x, s16(s), LINE_SOLID, a);
    draw_line(w.x, s16(s), s16(r), s16(s), LINE_SOLID, b);
    draw_line(s16(r), w.y, s16(r), s16(s), LINE_SOLID, b);
    draw_line(s16(w.x + 1), s16(w.y + 1), s16(r - 1), s16(w.y + 1), LINE_SOLID, a);
    draw_line(s16(w.x + 1), s16(w.y + 1), s16(w.x + 1), s16(s - 1), LINE_SOLID, a);
    draw_line(s16(w.x + 1), s16(s - 1), s16(r - 1), s16(s - 1), LINE_SOLID, b);
    draw_line(s16(r - 1), s16(w.y + 1), s16(r - 1), s16(s - 1), LINE_SOLID, b);
}

bool UPDATER::poll_widget(WIDGET* widget) {
    if (widget == nullptr || widget->text[0] == '\0') return false;
    if (widget->action == ACT_FRAME || widget->action == ACT_LABEL || widget->action == ACT_TEXTBOX)
        return false;
    // Fires once without the mouse. It is tested before the null check on mouse, so it works
    // without one.
    if (widget->activate) {
        widget->activate = false;
        return true;
    }
    if (mouse == nullptr) return false;

    bool down = false;
    int16_t mx = 0;
    int16_t my = 0;
    mouse->get_left_button(down);
    mouse->get_position(mx, my);
    // Only a change of the button counts; each widget remembers what it saw.
    if (down == widget->last_button) return false;
    // Stored before the position is tested, so a press that began outside cannot fire: dragging in
    // shows no change, and the release inside finds pressed still false.
    widget->last_button = down;

    const bool inside = widget->x < mx && mx < widget->x + widget->width && widget->y < my &&
                        my < widget->y + widget->height;
    if (!inside) {
        widget->pressed = false;
        draw_widget(widget);
        return false;
    }
    if (down) {
        widget->pressed = true;
        draw_widget(widget);
        return false;
    }
    // Read before pressed is cleared: a click needs both the press and the release inside.
    const bool fired = widget->pressed;
    widget->pressed = false;
    draw_widget(widget);
    return fired;
}

// Lines go into the slots from slot upwards; lines past the last slot are
// dropped (wizard/line_break.h says where a line ends).
void UPDATER::wrap_text(int16_t& slot, int16_t x, int16_t& y, int16_t width, const char* text) {
    break_lines(
        text, width, [](const char* line) { return text_width(CAPTION_FONT, line); },
        [&](const char* line) {
            // slot and y advance even for a dropped line, so the caller gets back the position
            // after the whole text.
            if (slot >= 0 && slot < WIDGET_SLOTS)
                widgets[slot] = create_widget(x, y, width, 0, line, ACT_LABEL, 0, 0);
            slot = s16(slot + 1);
            y = s16(y + LINE_STEP);
        });
}
