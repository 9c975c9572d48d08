// The application base class and the operations every part of the program
// reaches through it: the main loop, the window and back buffer, drawing and
// text. Their state is the frame's one context (frame_state.h), so exactly
// one application object can use it; the operations are static for that
// reason, and the drawing and text ones forward to render/ with the
// context's surface and font set.
#pragma once

#include <cstdint>

#include "frame/options.h"
#include "render/draw.h"
#include "render/status.h"

class FOLDER;
namespace platform {
struct PageDescription;
}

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
    // The options the program was started with (frame/options.h).
    static const ProgramOptions& get_options();
    static void pump_messages();
    static void message_box(const char* caption, const char* text);
    // The code the program exits with (0 unless set).
    static void set_exit_code(int code);
    // The frame just run left work in progress: the next pump must not wait
    // for an event.
    static void run_next_frame_at_once();
    // The next frame is due within ms milliseconds, event or not: the next
    // pump may sleep that long at most.
    static void run_next_frame_within(int ms);
    // The control a screen reader pressed since the last call (its id, as
    // describe_page gave it), or -1; each press is handed out once.
    static int take_activated_control();
    // Tells the backend what the page now shows (for screen readers).
    static void describe_page(const platform::PageDescription& page);

    // ------------------------------------------------ window and back buffer (frame/)
    static int open_graphics(int16_t width, int16_t height, const char* title, FOLDER* folder);
    static void close_graphics();
    static bool graphics_ready();
    static int16_t screen_width();
    static int16_t screen_height();
    static void present();
    static void set_title(const char* title);
    static int allocate_back_buffer(int16_t width, int16_t height);

    // ------------------------------------------------ drawing (render/draw.h)
    static void clip_and_mark(int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1);
    static int draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int style,
                         uint16_t colour);
    static int draw_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int flags,
                         uint16_t colour1, uint16_t colour2);
    static uint16_t scale_colour(uint16_t colour, int16_t percent, bool five_six_five);

    // ------------------------------------------------ fonts and text (render/font.h)
    static int load_font(FOLDER* folder, int slot);
    static void free_font(int slot);
    static int font_height(int slot);
    static int text_width(int slot, const char* text);
    static int char_gap(int slot, const char* text, int p);
    static int draw_text(int16_t x, int16_t y, int slot, uint16_t colour, const char* text);
};
