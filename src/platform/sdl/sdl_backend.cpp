// The real backend: one SDL2 window showing the back buffer through the
// window's own surface, SDL events turned into the program's events, SDL
// cursors and message boxes. SDL is started on first use and shut down at exit.
#include <SDL.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp1252_text.h"
#include "platform/event_queue.h"
#include "platform/pixel_rect.h"
#include "platform/platform.h"
#include "platform/posix/interruptions.h"
#include "platform/posix/open_document.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/x11_frame.h"
#include "platform/sdl/x11_pointer.h"
#include "platform/sdl/x11_wait.h"

namespace platform::sdl {

namespace {

// Everything the backend holds, in one place.
struct BackendData {
    bool video_tried = false;
    bool video_ok = false;
    SDL_Window* window = nullptr;
    // The window's X connection, waited on directly; null elsewhere.
    void* x11_display = nullptr;
    // The window's X window, whose raw pointer events are read; 0 elsewhere.
    unsigned long x11_window = 0;
    // Events converted from SDL's, waiting to be handed out.
    EventQueue events;
    // Whether the last key pressed was the desktop's (left Alt): its text,
    // which SDL sends as a separate event, goes with it. Reading the
    // modifiers when the text arrives would be too late under load, after
    // Alt may already have been released.
    bool last_key_is_system = false;
    // The left button went down over the client area and is not yet let go.
    bool button_held = false;
    SDL_Cursor* system_arrow = nullptr;
    SDL_Cursor* system_wait = nullptr;
    // When set, every present also writes the whole client image to this
    // file as a binary PPM (what a screenshot must show).
    std::string dump_path;
};

// 5-5-5 to 8-8-8 for the usual 32-bit window surface, as two tables indexed by
// the low and the high byte of a pixel (bit 15 drops out, alpha is opaque);
// each 5-bit channel becomes (v << 3) | (v >> 2). The fields of the two bytes
// never overlap, so a pixel is the OR of its two entries.
struct ExpandTables {
    uint32_t low[256];
    uint32_t high[256];
    ExpandTables() {
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t blue = b & 0x1F;
            const uint32_t green_low = b >> 5;     // green bits 2-0
            const uint32_t green_high = b & 0x03;  // green bits 4-3
            const uint32_t red = (b >> 2) & 0x1F;
            low[b] = (((green_low << 3) | (green_low >> 2)) << 8) | (blue << 3) | (blue >> 2);
            high[b] = 0xFF000000u | (((red << 3) | (red >> 2)) << 16) |
                      (((green_high << 6) | (green_high << 1)) << 8);
        }
    }
};

void expand_rows(const uint8_t* source, int source_stride, uint8_t* target, int target_stride,
                 int width, int height) {
    static const ExpandTables tables;
    for (int y = 0; y < height; ++y) {
        const auto* in =
            reinterpret_cast<const uint16_t*>(source + static_cast<ptrdiff_t>(y) * source_stride);
        auto* out = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * target_stride);
        for (int x = 0; x < width; ++x) out[x] = tables.low[in[x] & 0xFF] | tables.high[in[x] >> 8];
    }
}

// The program's cursor handle is SDL's cursor.
Cursor cursor_of(SDL_Cursor* cursor) { return reinterpret_cast<Cursor>(cursor); }
SDL_Cursor* sdl_cursor_of(Cursor cursor) { return reinterpret_cast<SDL_Cursor*>(cursor); }

bool system_key(Uint16 modifiers) {
    return (modifiers & KMOD_LALT) != 0 && (modifiers & KMOD_CTRL) == 0;
}

SDL_Surface* surface_from(const Image& image) {
    // SDL only reads the pixels: for the icon it copies them, for a cursor it
    // converts them before the surface is freed.
    return SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(image.argb), image.width, image.height,
                                    32, image.width * 4, 0x00FF0000u, 0x0000FF00u, 0x000000FFu,
                                    0xFF000000u);
}

// How long the window manager gets to report the window's frame: before
// the window is shown (an estimate it may not give) and after (the frame it
// drew). A window manager that never reports leaves the frame unknown.
constexpr int FRAME_ESTIMATE_WAIT_MS = 500;
constexpr int FRAME_WAIT_MS = 2000;

// The frame around the client area, as the window manager reports it; all
// zero while unknown (and without a window manager).
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool known() const { return (top | left | bottom | right) != 0; }
    bool operator==(const Borders&) const = default;
};

Borders borders_of(SDL_Window* window) {
    Borders borders;
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0)
        borders = {};
    return borders;
}

class SdlBackend final : public Backend {
public:
    ~SdlBackend() override { shut_down(); }

    const char* name() const override { return "sdl"; }

    bool create_window(const char* title, int client_width, int client_height,
                       const Image& icon) override;
    void hide_window() override {
        if (d.window != nullptr) SDL_HideWindow(d.window);
    }
    void destroy_window() override;
    bool has_window() const override { return d.window != nullptr; }
    void set_title(const char* title) override {
        if (d.window != nullptr) SDL_SetWindowTitle(d.window, cp1252_to_utf8(title).c_str());
    }
    Size client_size() const override;
    Size usable_desktop_size() const override;
    void frame_metrics(int& border_x, int& border_y, int& caption) const override;

    bool event_pending() override;
    bool next_event(Event& event) override;
    void wait_event(int timeout_ms) override;

    void present(const uint16_t* pixels, int stride_bytes, int width, int height, int x0, int y0,
                 int x1, int y1) override;

    Cursor load_cursor(const Image& image) override;
    Cursor system_cursor(SystemCursor which) override;
    // Asked before any window exists (the cursor to give back at the end):
    // SDL knows the desktop's cursor once it runs.
    Cursor current_cursor() override {
        return start_video() ? cursor_of(SDL_GetCursor()) : nullptr;
    }
    void set_cursor(Cursor cursor) override {
        // SDL takes null as "redraw the current cursor"; there is nothing to set.
        if (d.video_ok && cursor != nullptr) SDL_SetCursor(sdl_cursor_of(cursor));
    }
    void show_cursor(bool show) override {
        if (d.video_ok) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
    void destroy_cursor(Cursor cursor) override;

    void message_box(const char* caption, const char* text) override;
    void open_document(const char* path) override { posix::open_document(path); }

private:
    bool start_video();
    void shut_down();
    void push(const Event& event);
    void push_paint();
    void push_simple(EventType type);
    void translate(const SDL_Event& event);
    void translate_window_event(const SDL_WindowEvent& event);
    bool inside_client(int x, int y) const;
    void translate_x11_button(const X11Button& button);
    void translate_left_button(bool down, int x, int y);
    // Whether a move SDL reports on the client area's edge stands for a
    // pointer that is in fact outside the window (X11 only).
    bool pinned_to_edge(int x, int y) const;
    // Shows the whole window surface again (after an expose or a restore).
    void refresh_window();
    // Lets SDL read what the window manager reports until the frame's size
    // is known or timeout_ms have passed.
    void wait_for_frame(int timeout_ms);
    // Centres the whole frame on the usable area, the client made smaller
    // where the frame would not fit (never larger than asked). Returns the
    // frame borders it went by.
    Borders place_window(const SDL_Rect& area, int client_width, int client_height);
    void dump_client_image(SDL_Surface* surface);

    BackendData d;
};

bool SdlBackend::start_video() {
    if (d.video_tried) return d.video_ok;
    d.video_tried = true;
    // Draw through the window's own framebuffer (shared memory on X11), not a
    // GL texture: the copy is a plain rectangle either way and this needs no GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only a real desktop will do: left to itself SDL falls back to its
    // offscreen driver, where the window would exist but nobody could see it
    // or close it. SDL_VIDEODRIVER in the environment still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // The pointer stays the window's while a button is held, so a release
    // outside arrives (SDL's default since 2.0.22; X does so by itself).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // SIGINT and SIGTERM are the program's own (catch_interruptions), not
    // SDL's: SDL would make them a close, which commits the copies waiting
    // instead of dropping them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Set before SDL opens its connections and again after, in case SDL
    // put a handler of its own in place meanwhile.
    end_on_display_loss();
    d.video_ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    end_on_display_loss();
    return d.video_ok;
}

void SdlBackend::shut_down() {
    if (!d.video_tried) return;
    destroy_window();
    if (d.system_arrow != nullptr) SDL_FreeCursor(d.system_arrow);
    if (d.system_wait != nullptr) SDL_FreeCursor(d.system_wait);
    d.system_arrow = d.system_wait = nullptr;
    SDL_Quit();
    d.video_tried = d.video_ok = false;
}

bool SdlBackend::create_window(const char* title, int client_width, int client_height,
                               const Image& icon) {
    if (d.window != nullptr || !start_video()) return false;
    SDL_Rect area{0, 0, client_width, client_height};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
    d.window = SDL_CreateWindow(cp1252_to_utf8(title).c_str(), area.x + (area.w - client_width) / 2,
                                area.y + (area.h - client_height) / 2, client_width, client_height,
                                SDL_WINDOW_HIDDEN);
    if (d.window == nullptr) return false;
    const X11Window x11 = x11_window_of(d.window);
    d.x11_display = x11.display;
    d.x11_window = x11.window;
    if (d.x11_window != 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (icon.argb != nullptr && icon.width > 0 && icon.height > 0) {
        if (SDL_Surface* surface = surface_from(icon)) {
            SDL_SetWindowIcon(d.window, surface);
            SDL_FreeSurface(surface);
        }
    }
    // A window manager frames the window: its frame is what is centred on
    // the usable area, and the client gives way so that the frame fits. The
    // frame is asked for before the window is shown, and the window is
    // placed again once the frame it really got is known.
    const bool framed = x11_window_manager_running(d.x11_display);
    if (framed) {
        x11_request_frame_extents(d.x11_display, d.x11_window);
        wait_for_frame(FRAME_ESTIMATE_WAIT_MS);
    }
    const Borders estimate = place_window(area, client_width, client_height);
    SDL_ShowWindow(d.window);
    if (framed) {
        wait_for_frame(estimate.known() ? 0 : FRAME_WAIT_MS);
        if (borders_of(d.window) != estimate) place_window(area, client_width, client_height);
    }
    SDL_StartTextInput();
    const char* dump = std::getenv("UPDATER_PRESENT_DUMP");
    d.dump_path = (dump != nullptr) ? dump : "";
    // A window that is shown gets painted, whether or not SDL reports it.
    push_paint();
    return true;
}

void SdlBackend::wait_for_frame(int timeout_ms) {
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        SDL_PumpEvents();  // reads the frame's size when it is reported
        if (borders_of(d.window).known() || static_cast<int>(SDL_GetTicks() - start) >= timeout_ms)
            return;
        x11_wait(d.x11_display, 10, -1);
    }
}

Borders SdlBackend::place_window(const SDL_Rect& area, int client_width, int client_height) {
    const Borders frame = borders_of(d.window);
    const int width = std::max(1, std::min(client_width, area.w - frame.left - frame.right));
    const int height = std::max(1, std::min(client_height, area.h - frame.top - frame.bottom));
    int current_width = 0, current_height = 0;
    SDL_GetWindowSize(d.window, &current_width, &current_height);
    if (width != current_width || height != current_height)
        SDL_SetWindowSize(d.window, width, height);
    // SDL places the client area; the frame's corner lies up and left of it.
    const int frame_x = (area.w - (width + frame.left + frame.right)) / 2;
    const int frame_y = (area.h - (height + frame.top + frame.bottom)) / 2;
    SDL_SetWindowPosition(d.window, area.x + frame_x + frame.left, area.y + frame_y + frame.top);
    return frame;
}

void SdlBackend::destroy_window() {
    if (d.window == nullptr) return;
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
    d.x11_display = nullptr;
    d.x11_window = 0;
    d.events.clear();
}

Size SdlBackend::client_size() const {
    Size size;
    if (d.window != nullptr) SDL_GetWindowSize(d.window, &size.width, &size.height);
    return size;
}

Size SdlBackend::usable_desktop_size() const {
    // The size is asked before the window exists: start SDL here if needed.
    SdlBackend* self = const_cast<SdlBackend*>(this);
    SDL_Rect area{0, 0, 640, 480};
    if (self->start_video() && SDL_GetDisplayUsableBounds(0, &area) != 0)
        SDL_GetDisplayBounds(0, &area);
    return {area.w, area.h};
}

void SdlBackend::frame_metrics(int& border_x, int& border_y, int& caption) const {
    int top = 0, left = 0, bottom = 0, right = 0;
    border_x = border_y = caption = 0;
    if (d.window != nullptr &&
        SDL_GetWindowBordersSize(d.window, &top, &left, &bottom, &right) == 0) {
        border_x = left;
        border_y = bottom;
        caption = top - bottom > 0 ? top - bottom : 0;
    }
}

// ---------------------------------------------------------------- events

void SdlBackend::push(const Event& event) { d.events.push(event); }

void SdlBackend::push_simple(EventType type) { d.events.push(type); }

void SdlBackend::push_paint() { d.events.request_paint(); }

void SdlBackend::refresh_window() {
    if (d.window != nullptr && SDL_GetWindowSurface(d.window) != nullptr)
        SDL_UpdateWindowSurface(d.window);
}

void SdlBackend::translate_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        refresh_window();
        push_paint();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // A new client size (a window manager may impose one) is handled as
        // a restore: the buffer is made anew at that size and painted.
        Event restored;
        restored.type = EventType::restored;
        const Size size = client_size();
        restored.width = static_cast<int16_t>(size.width);
        restored.height = static_cast<int16_t>(size.height);
        push(restored);
        push_paint();
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: push_simple(EventType::minimised); break;
    case SDL_WINDOWEVENT_CLOSE: push_simple(EventType::close); break;
    default: break;
    }
}

bool SdlBackend::inside_client(int x, int y) const {
    const Size size = client_size();
    return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

void SdlBackend::translate_x11_button(const X11Button& button) {
    if (button.kind != X11Button::Kind::none)
        translate_left_button(button.kind == X11Button::Kind::left_down, button.x, button.y);
}

// The window that saw a press keeps the pointer until the button is let go
// (X grabs it for that window; SDL's auto-capture does elsewhere), so the
// release of a press made here comes wherever it happens: outside the
// client area with that place first, so that no button under the last
// position inside fires. Other presses and releases count only over the
// client area.
void SdlBackend::translate_left_button(bool down, int x, int y) {
    const bool inside = inside_client(x, y);
    if (down) {
        if (!inside) return;
        d.button_held = true;
        push_simple(EventType::button_down);
        return;
    }
    if (!inside && !d.button_held) return;
    d.button_held = false;
    if (!inside) d.events.push_mouse_move(x, y);
    push_simple(EventType::button_up);
}

bool SdlBackend::pinned_to_edge(int x, int y) const {
    if (d.x11_window == 0) return false;
    const Size size = client_size();
    if (x != 0 && y != 0 && x != size.width - 1 && y != size.height - 1) return false;
    return !x11_pointer_over(d.x11_display, d.x11_window, size.width, size.height);
}

void SdlBackend::translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: push_simple(EventType::close); break;
    case SDL_WINDOWEVENT: translate_window_event(event.window); break;
    case SDL_KEYDOWN: {
        // With the left Alt key (and no Ctrl) a key is the desktop's, as a
        // menu or system key, never the program's; AltGr still types.
        d.last_key_is_system = system_key(event.key.keysym.mod);
        if (d.last_key_is_system) break;
        Event key;
        key.type = EventType::key_down;
        key.key = virtual_key(event.key.keysym);
        push(key);
        // SDL gives no text for these; the program expects their characters.
        if (const uint8_t ch = control_character(key.key)) {
            Event character;
            character.type = EventType::character;
            character.ch = ch;
            push(character);
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (d.last_key_is_system) break;
        for (const char ch : utf8_to_cp1252(event.text.text)) {
            Event character;
            character.type = EventType::character;
            character.ch = static_cast<uint8_t>(ch);
            push(character);
        }
        break;
    case SDL_SYSWMEVENT:
        translate_x11_button(x11_button_event(event.syswm.msg, d.x11_window));
        break;
    case SDL_MOUSEMOTION: {
        // While a button is held SDL follows the pointer beyond the window;
        // only what happens over the client area belongs to the program.
        if (!inside_client(event.motion.x, event.motion.y) ||
            pinned_to_edge(event.motion.x, event.motion.y))
            break;
        d.events.push_mouse_move(event.motion.x, event.motion.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // On X11 X's own button events stand for these.
        if (d.x11_window != 0) break;
        if (event.button.button == SDL_BUTTON_LEFT)
            translate_left_button(event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                                  event.button.y);
        break;
    default: break;
    }
}

bool SdlBackend::event_pending() {
    if (!d.video_ok) return false;
    // Convert SDL's events until one of ours results or SDL has no more.
    SDL_Event event;
    while (!d.events.has_queued() && SDL_PollEvent(&event)) translate(event);
    return d.events.ready();
}

bool SdlBackend::next_event(Event& event) { return event_pending() && d.events.take(event); }

void SdlBackend::wait_event(int timeout_ms) {
    // A stop asked for by a signal is answered between two frames.
    if (!d.video_ok || !d.events.idle() || interruption() != 0) return;
    if (d.x11_display == nullptr) {
        // SDL's own wait cannot be woken by the signal: it waits in slices.
        constexpr int SLICE_MS = 100;
        SDL_WaitEventTimeout(nullptr,
                             timeout_ms < 0 || timeout_ms > SLICE_MS ? SLICE_MS : timeout_ms);
        return;
    }
    // SDL may hold events it has read already (the wait below sees only the
    // connection); the next pump converts them.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    // The signal wakes the wait, also one that came just before it.
    x11_wait(d.x11_display, timeout_ms, posix::interruption_wake_descriptor());
}

// ---------------------------------------------------------------- presentation

void SdlBackend::present(const uint16_t* pixels, int stride_bytes, int width, int height, int x0,
                         int y0, int x1, int y1) {
    if (d.window == nullptr || pixels == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(d.window);
    if (surface == nullptr) return;
    // Only what both the buffer and the window surface hold.
    PixelRect area{x0, y0, x1, y1};
    if (!clip_to_image(area, std::min(width, surface->w), std::min(height, surface->h))) return;

    const auto* source = reinterpret_cast<const uint8_t*>(pixels) +
                         static_cast<ptrdiff_t>(area.y0) * stride_bytes + 2 * area.x0;
    auto* target = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(area.y0) * surface->pitch +
                   area.x0 * surface->format->BytesPerPixel;
    // Bit 15 is not shown: the source format's top bit is padding.
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
        expand_rows(source, stride_bytes, target, surface->pitch, area.width(), area.height());
    else
        SDL_ConvertPixels(area.width(), area.height(), SDL_PIXELFORMAT_RGB555, source, stride_bytes,
                          format, target, surface->pitch);
    const SDL_Rect rect{area.x0, area.y0, area.width(), area.height()};
    SDL_UpdateWindowSurfaceRects(d.window, &rect, 1);
    if (!d.dump_path.empty()) dump_client_image(surface);
}

void SdlBackend::dump_client_image(SDL_Surface* surface) {
    std::vector<uint8_t> rgb(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 3);
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_RGB24, rgb.data(), surface->w * 3) != 0)
        return;
    // Written aside and renamed, so a reader never sees half a picture.
    const std::string partial = d.dump_path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", surface->w, surface->h);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    if (std::fclose(file) == 0 && written) std::rename(partial.c_str(), d.dump_path.c_str());
}

// ---------------------------------------------------------------- cursors

Cursor SdlBackend::load_cursor(const Image& image) {
    if (image.argb == nullptr || image.width <= 0 || image.height <= 0 || !start_video())
        return nullptr;
    SDL_Surface* surface = surface_from(image);
    if (surface == nullptr) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hot_x, image.hot_y);
    SDL_FreeSurface(surface);
    return cursor_of(cursor);
}

Cursor SdlBackend::system_cursor(SystemCursor which) {
    if (!start_video()) return nullptr;
    SDL_Cursor*& cached = which == SystemCursor::arrow ? d.system_arrow : d.system_wait;
    if (cached == nullptr)
        cached = SDL_CreateSystemCursor(which == SystemCursor::arrow ? SDL_SYSTEM_CURSOR_ARROW
                                                                     : SDL_SYSTEM_CURSOR_WAIT);
    return cursor_of(cached);
}

void SdlBackend::destroy_cursor(Cursor cursor) {
    // The system cursors are shared and kept until SDL shuts down.
    SDL_Cursor* own = sdl_cursor_of(cursor);
    if (!d.video_ok || own == nullptr || own == d.system_arrow || own == d.system_wait) return;
    SDL_FreeCursor(own);
}

// ---------------------------------------------------------------- services

void SdlBackend::message_box(const char* caption, const char* text) {
    if (start_video() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, cp1252_to_utf8(caption).c_str(),
                                 cp1252_to_utf8(text).c_str(), nullptr) == 0)
        return;
    // No display: the text still reaches the user, and nothing waits.
    write_line(Stream::err, std::string(caption) + ": " + text);
}

SdlBackend instance;

}  // namespace

Backend* make_backend() { return &instance; }

}  // namespace platform::sdl
