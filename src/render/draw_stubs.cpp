// Temporary stand-ins until the renderer lands.
#include "frame/qmio.h"
#include "render/datafile.h"
#include "render/folder.h"
#include "render/font.h"

// Its extern declaration in font.h gives this array external linkage, and font.cpp defines the
// same name, so a program can link one of the two but not both.
const char* const FONT_FILE_NAMES[7] = {"arial_narrow_10.fnt", "arial_narrow_11.fnt", "arial_14.fnt",
                                        "arial_16.fnt",        "arial_18.fnt",        "trade_cond_24_bold.fnt",
                                        "trade_cond_28_bold.fnt"};

// The references are left untouched: coordinates come back neither clamped nor ordered.
void QMIO::clip_and_mark(int16_t&, int16_t&, int16_t&, int16_t&) {}
int QMIO::draw_line(int16_t, int16_t, int16_t, int16_t, int, uint16_t) { return 0; }
int QMIO::draw_rect(int16_t, int16_t, int16_t, int16_t, int, uint16_t, uint16_t) { return 0; }
uint16_t QMIO::scale_colour(uint16_t c, int16_t, bool) { return c; }
// Returns 0, the value of GFX_OK, although no font is loaded.
int QMIO::load_font(FOLDER*, int) { return 0; }
void QMIO::free_font(int) {}
int QMIO::font_height(int) { return 0; }
int QMIO::text_width(int, const char*) { return 0; }
int QMIO::char_gap(int, const char*, int) { return 0; }
int QMIO::draw_text(int16_t, int16_t, int, uint16_t, const char*) { return 0; }

