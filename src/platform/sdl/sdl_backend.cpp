// Placeholder until the SDL2 backend lands: behaves like a machine without a
// display.
#include <cstdio>

#include "platform/platform.h"

namespace platform::sdl {

namespace {
class NoDisplayBackend final : public Backend {
public:
    const char* name() const override { return "sdl"; }
    bool create_window(const char*, int, int, const Image&) override { return false; }
    void hide_window() override {}
    void destroy_window() override {}
    bool has_window() const override { return false; }
    void set_title(const char*) override {}
    Size client_size() const override { return {}; }
    Size usable_desktop_size() const override { return {640, 480}; }
    void frame_metrics(int& bx, int& by, int& c) const override { bx = by = c = 0; }
    bool event_pending() override { return false; }
    bool next_event(Event&) override { return false; }
    void wait_event(int) override {}
    void present(const uint16_t*, int, int, int, int, int, int, int) override {}
    Cursor load_cursor(const Image&) override { return nullptr; }
    Cursor system_cursor(SystemCursor) override { return nullptr; }
    Cursor current_cursor() override { return nullptr; }
    void set_cursor(Cursor) override {}
    void show_cursor(bool) override {}
    void destroy_cursor(Cursor) override {}
    void message_box(const char* caption, const char* text) override {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    void open_document(const char*) override {}
};
NoDisplayBackend instance;
}  // namespace

Backend* make_backend() { return &instance; }

}  // namespace platform::sdl
