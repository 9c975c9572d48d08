// The application base class and the operations every part of the program
// reaches through it: the main loop, the window and back buffer, drawing and
// text. Their state is module-level (frame_state.h), so exactly one
// application object can use it; the operations are static for that reason.
#pragma once

#include <cstdint>

class FOLDER;

class QMIO {
public:
    QMIO();
    // Not virtual: the application object is destroyed through its own class.
    ~QMIO();
    QMIO(const QMIO&) = delete;
    QMIO& operator=(const QMIO&) = delete;

    virtual void redraw_screen() = 0;  // slot 0
    virtual bool run_frame() = 0;      // slot 1

    // ------------------------------------------------ main loop (frame/)
    static const char* get_command_line();
    static void pump_messages();
    static void message_box(const char* caption, const char* text);

    // ------------------------------------------------ window and back buffer (frame/)
    static int open_graphics(int16_t width, int16_t height, const char* title, bool maximized,
                             FOLDER* folder, int16_t min_height, int16_t max_height,
                             int16_t min_width, int16_t max_width);
    static void close_graphics();
    static bool graphics_ready();
    static int16_t screen_width();
    static int16_t screen_height();
    static void present();
    static void set_title(const char* title);
    static int allocate_back_buffer(int16_t width, int16_t height);

    // ------------------------------------------------ drawing (render/draw.cpp)
    static void clip_and_mark(int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1);
    static int draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int style,
                         uint16_t colour);
    static int draw_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int flags,
                         uint16_t colour1, uint16_t colour2);
    static uint16_t scale_colour(uint16_t colour, int16_t percent, bool five_six_five);

    // ------------------------------------------------ fonts and text (render/font.cpp)
    static int load_font(FOLDER* folder, int slot);
    static void free_font(int slot);
    static int font_height(int slot);
    static int text_width(int slot, const char* text);
    static int char_gap(int slot, const char* text, int p);
    static int draw_text(int16_t x, int16_t y, int slot, uint16_t colour, const char* text);
};

// Status codes of the graphics operations.
enum : int {
    GFX_OK = 0,
    GFX_NO_WINDOW = 1,
    GFX_NO_BUFFER = 2,
    GFX_NOT_OPEN = 3,
    GFX_NO_FONT_TABLE = 6,
    GFX_FONT_MISSING = 7,
    GFX_FONT_NO_MEMORY = 8,
    GFX_FONT_SHORT = 9,
    GFX_GLYPH_NO_MEMORY = 11,
    GFX_NO_TEXT = 12,
    GFX_EMPTY_SLOT = 13,
};

// Line styles and rectangle modes.
enum : int {
    LINE_SOLID = 1,
    LINE_DASHED = 2,
};
enum : int {
    RECT_DASHED_OUTLINE = 0x01,
    RECT_OUTLINE = 0x02,
    RECT_FILL = 0x04,
    RECT_GRADIENT_TO_RIGHT = 0x08,
    RECT_GRADIENT_TO_LEFT = 0x10,
    RECT_GRADIENT_TO_BOTTOM = 0x20,
    RECT_GRADIENT_TO_TOP = 0x40,
    RECT_BLEND = 0x80,
};
constexpr uint16_t COLOUR_UNDERNEATH = 0x8000;
