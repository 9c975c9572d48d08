// A complete backend without a display, for tests: events are pushed by the
// test, presented pixels are kept in an image of the client area, and every
// message box, title, cursor change and document request is recorded.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/event_queue.h"
#include "platform/platform.h"

namespace platform::headless {

struct PresentCall {
    int x0, y0, x1, y1;
};

class HeadlessBackend final : public Backend {
public:
    const char* name() const override { return "headless"; }

    bool create_window(const char* title, int client_width, int client_height,
                       const Image& icon) override;
    void hide_window() override;
    void destroy_window() override;
    bool has_window() const override { return window_exists; }
    void set_title(const char* title) override;
    Size client_size() const override { return client; }
    Size usable_desktop_size() const override { return desktop; }
    void frame_metrics(int& bx, int& by, int& caption_height) const override;

    void pump_started() override;
    bool event_pending() override;
    bool next_event(Event& event) override;
    void wait_event(int timeout_ms) override;

    void present(const uint16_t* pixels, int stride_bytes, int width, int height, int x0, int y0,
                 int x1, int y1) override;

    Cursor load_cursor(const Image& image) override;
    Cursor system_cursor(SystemCursor which) override;
    Cursor current_cursor() override { return cursor; }
    void set_cursor(Cursor c) override;
    void show_cursor(bool show) override { cursor_shown += show ? 1 : -1; }
    void destroy_cursor(Cursor c) override;

    void message_box(const char* caption, const char* text) override;
    void open_document(const char* path) override { opened_documents.emplace_back(path); }
    void describe_page(const PageDescription& page) override { described = page; }

    // ------------------------------------------------ test side
    // Events go through the queue the real backends use: paint requests
    // merge and come out once nothing else waits.
    void push(const Event& event) { queue.push(event); }
    void push_key(int virtual_key);
    void push_char(uint8_t ch);
    // A key that makes a character: key-down followed by its character.
    void push_key_char(int virtual_key, uint8_t ch);
    void push_mouse_move(int x, int y) { queue.push_mouse_move(x, y); }
    void push_button(bool down);
    void push_close();
    void push_paint();
    void push_minimise();
    void push_restore();
    // The presented pixel (bit 15 dropped, as a display would).
    uint16_t pixel(int x, int y) const;
    // Called at the start of every pump, so a
    // test can push events at a chosen frame; the argument counts pumps.
    void (*on_pump)(int pump, void* context) = nullptr;
    void* on_pump_context = nullptr;

    // Input read from a script, for runs of the real program without a
    // display (see headless_script.cpp): "frames N", "key VK", "char C",
    // "move X Y", "down", "up", "close", separated by ';'. Numbers are whole
    // words within their range (key and char 0-255, move -32768-32767,
    // frames at most 1000000000 between two events). False for a bad
    // script, with what is wrong in error when given; nothing is kept then.
    bool load_script(const char* script, std::string* error = nullptr);

    // Settings a test may change before the window is made.
    Size desktop{1920, 1080};
    int border_x = 3;
    int border_y = 3;
    int caption = 22;
    bool refuse_window = false;
    // wait_event really sleeps (real runs, benchmarks): for ever when no
    // script step is left, else until the script's next frame.
    bool sleep_when_idle = false;
    static constexpr int SCRIPT_FRAME_MS = 20;

    // What happened.
    bool window_exists = false;
    bool window_visible = false;
    int window_x = 0;
    int window_y = 0;
    Size client{0, 0};
    std::string title;
    std::vector<std::string> titles;
    std::vector<uint16_t> screen;  // client_width * client_height presented pixels
    std::vector<PresentCall> presents;
    std::vector<std::pair<std::string, std::string>> message_boxes;
    std::vector<std::string> opened_documents;
    PageDescription described;  // the last description of the page
    std::vector<Cursor> cursor_log;  // every set_cursor, in order
    Cursor cursor = nullptr;
    int cursor_shown = 0;  // show(true) minus show(false)
    int cursors_loaded = 0;
    int cursors_destroyed = 0;
    int waits = 0;
    int pumps = 0;

private:
    struct ScriptStep {
        int wait_pumps;
        Event event;
    };
    void run_script();
    std::deque<ScriptStep> script;
    int script_wait = 0;
    EventQueue queue;
};

// The headless backend, made current. Every call gives a fresh object.
HeadlessBackend& select_fresh();

}  // namespace platform::headless
