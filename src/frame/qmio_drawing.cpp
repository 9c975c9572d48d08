// The drawing and text operations of QMIO: each works on the frame's surface
// and font set.
#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "render/draw.h"
#include "render/font.h"

namespace {
// Both helpers ask the context anew on each call, so nothing here holds on to a surface or font
// set between calls.
render::Surface& surface() { return frame::context().surface; }
render::FontSet& fonts() { return frame::context().fonts; }
}  // namespace

// The four coordinates are passed on by reference, so the caller sees any change render makes to
// them.
void QMIO::clip_and_mark(int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1) {
    render::clip_and_mark(surface(), x0, y0, x1, y1);
}

int QMIO::draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int style, uint16_t colour) {
    return render::draw_line(surface(), x0, y0, x1, y1, style, colour);
}

int QMIO::draw_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int flags, uint16_t colour1,
                    uint16_t colour2) {
    return render::draw_rect(surface(), x0, y0, x1, y1, flags, colour1, colour2);
}

// The one drawing operation that uses neither the surface nor the fonts; it works on its arguments
// alone.
uint16_t QMIO::scale_colour(uint16_t colour, int16_t percent, bool five_six_five) {
    return render::scale_colour(colour, percent, five_six_five);
}

// Gives back the status of the load, which open_graphics compares with GFX_OK for each slot from 0
// up to FONT_SLOT_COUNT - 1.
int QMIO::load_font(FOLDER* folder, int slot) { return fonts().load(folder, slot); }

void QMIO::free_font(int slot) { fonts().free(slot); }

// The measuring calls get the same surface and font set as draw_text.
int QMIO::font_height(int slot) { return render::font_height(surface(), fonts(), slot); }

int QMIO::text_width(int slot, const char* text) {
    return render::text_width(surface(), fonts(), slot, text);
}

int QMIO::char_gap(int slot, const char* text, int p) {
    return render::char_gap(surface(), fonts(), slot, text, p);
}

int QMIO::draw_text(int16_t x, int16_t y, int slot, uint16_t colour, const char* text) {
    return render::draw_text(surface(), fonts(), x, y, slot, colour, text);
}
