/*
 * Stands in for a display by keeping state in public fields that a test can read back. Input comes
 * from the push methods, the on_pump hook or a script, and all of it passes through one
 * EventQueue; each pump_started feeds that queue before event_pending and next_event draw from it.
 * Output goes the other way: present copies pixels into screen, and titles, boxes and cursors are
 * appended to lists. The module owns a single current instance, which select_fresh replaces.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/pixel_rect.h"

#ifndef _WIN32
#include <poll.h>

#include <cerrno>

#include "platform/posix/interruptions.h"
#endif

namespace platform::headless {

namespace {
// A loaded cursor is one of these; the two system cursors are fixed ones.
struct HeadlessCursor {
    // Loaded cursors count up from 1, so they never share a number with the two system ones.
    int serial;
};
HeadlessCursor system_arrow_cursor{-1};
HeadlessCursor system_wait_cursor{-2};

Cursor cursor_of(HeadlessCursor* cursor) { return reinterpret_cast<Cursor>(cursor); }
// Owns the current backend; set_backend is given only a plain pointer to it.
std::unique_ptr<HeadlessBackend> instance;
}  // namespace

bool HeadlessBackend::create_window(const char* new_title, int client_width, int client_height,
                                    const Image&) {
    // Refusal comes before any change, so no window, title or paint request is recorded.
    if (refuse_window) return false;
    window_exists = true;
    window_visible = true;
    client = {client_width, client_height};
    // Centres the whole frame, not just the client area: a 640 wide client on the default 1920
    // desktop gives (1920 - 640 - 6) / 2 = 637.
    window_x = (desktop.width - client_width - 2 * border_x) / 2;
    window_y = (desktop.height - client_height - caption - 2 * border_y) / 2;
    screen.assign(static_cast<size_t>(client_width) * static_cast<size_t>(client_height), 0);
    set_title(new_title);
    push_paint();  // a window that is shown gets painted
    return true;
}

void HeadlessBackend::hide_window() { window_visible = false; }

void HeadlessBackend::destroy_window() {
    window_exists = false;
    window_visible = false;
    // Drops input and any owed paint, but the recorded titles, presents and screen stay readable.
    queue.clear();
}

void HeadlessBackend::set_title(const char* new_title) {
    title = new_title;
    titles.push_back(title);
}

void HeadlessBackend::frame_metrics(int& bx, int& by, int& caption_height) const {
    bx = border_x;
    by = border_y;
    caption_height = caption;
}

void HeadlessBackend::pump_started() {
    // Runs before the script, so events the hook pushes come out ahead of those the script adds in
    // the same pump. The count is raised afterwards, so the first call gets 0.
    if (on_pump != nullptr) on_pump(pumps, on_pump_context);
    run_script();
    ++pumps;
}

bool HeadlessBackend::event_pending() { return queue.ready(); }

bool HeadlessBackend::next_event(Event& event) { return queue.take(event); }

void HeadlessBackend::wait_event(int timeout_ms) {
    ++waits;
    // An owed paint counts as work too, so the wait returns at once and the paint can be drawn.
    if (!sleep_when_idle || !queue.idle()) return;
    // A script's next step is an event due after a number of pumps: its
    // frames come at a steady pace. Without one nothing can ever arrive.
    if (!script.empty() && (timeout_ms < 0 || timeout_ms > SCRIPT_FRAME_MS))
        timeout_ms = SCRIPT_FRAME_MS;
    // With script steps left, a timeout of -1 or 500 has become 20 by now, while 5 stays 5. Only
    // an endless wait with no script goes further.
    if (timeout_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return;
    }
#ifndef _WIN32
    // Only a stop asked for by a signal (SIGTERM, a hang-up) can still come.
    const int wake = posix::interruption_wake_descriptor();
    // A negative descriptor gives nothing to watch, and control falls to the endless sleep below.
    if (wake >= 0) {
        pollfd watch{wake, POLLIN, 0};
        // A signal handler that runs during poll makes it fail with EINTR, so the call is
        // repeated; the next one sees the descriptor readable if the handler wrote to it.
        while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
#endif
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void HeadlessBackend::present(const uint16_t* pixels, int stride_bytes, int width, int height,
                              int x0, int y0, int x1, int y1) {
    // Recorded before clipping, so a test sees the rectangle as it was asked for, even one wholly
    // outside the client area.
    presents.push_back({x0, y0, x1, y1});
    // Only what both the buffer and the client area hold, as on a display.
    PixelRect area{x0, y0, x1, y1};
    if (!clip_to_image(area, std::min(width, client.width), std::min(height, client.height)))
        return;
    // Both corners belong to the area, hence <= in the two loops. The source row is found in bytes
    // because the stride is given in bytes, while screen is packed at client.width pixels a row.
    for (int y = area.y0; y <= area.y1; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(
            reinterpret_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * stride_bytes);
        for (int x = area.x0; x <= area.x1; ++x)
            screen[static_cast<size_t>(y) * static_cast<size_t>(client.width) +
                   static_cast<size_t>(x)] = static_cast<uint16_t>(row[x] & 0x7FFF);
    }
}

Cursor HeadlessBackend::load_cursor(const Image& image) {
    // An unusable image gives null and is not counted in cursors_loaded.
    if (image.argb == nullptr || image.width <= 0 || image.height <= 0) return nullptr;
    ++cursors_loaded;
    return cursor_of(new HeadlessCursor{cursors_loaded});
}

Cursor HeadlessBackend::system_cursor(SystemCursor which) {
    return cursor_of(which == SystemCursor::arrow ? &system_arrow_cursor : &system_wait_cursor);
}

void HeadlessBackend::set_cursor(Cursor c) {
    cursor = c;
    cursor_log.push_back(c);
}

void HeadlessBackend::destroy_cursor(Cursor c) {
    // Counts every call, including those for null and the system cursors. Those two are static
    // objects and must never reach delete.
    ++cursors_destroyed;
    auto* own = reinterpret_cast<HeadlessCursor*>(c);
    if (own == &system_arrow_cursor || own == &system_wait_cursor || own == nullptr) return;
    delete own;
}

void HeadlessBackend::message_box(const char* caption_text, const char* text) {
    message_boxes.emplace_back(caption_text, text);
    // Nobody can click OK here; leave the text where a person would see it.
    write_line(Stream::err, std::string(caption_text) + ": " + text);
}

void HeadlessBackend::push_key(int virtual_key) {
    Event e;
    e.type = EventType::key_down;
    e.key = virtual_key;
    push(e);
}

void HeadlessBackend::push_char(uint8_t ch) {
    Event e;
    e.type = EventType::character;
    e.ch = ch;
    push(e);
}

void HeadlessBackend::push_key_char(int virtual_key, uint8_t ch) {
    push_key(virtual_key);
    push_char(ch);
}

void HeadlessBackend::push_button(bool down) {
    Event e;
    e.type = down ? EventType::button_down : EventType::button_up;
    push(e);
}

void HeadlessBackend::push_close() {
    Event e;
    e.type = EventType::close;
    push(e);
}

void HeadlessBackend::push_paint() { queue.request_paint(); }

void HeadlessBackend::push_minimise() {
    Event e;
    e.type = EventType::minimised;
    push(e);
}

void HeadlessBackend::push_restore() {
    Event e;
    e.type = EventType::restored;
    e.width = static_cast<int16_t>(client.width);
    e.height = static_cast<int16_t>(client.height);
    push(e);
    // The paint is only owed, so it comes out after the restored event and whatever else is
    // queued.
    push_paint();
}

uint16_t HeadlessBackend::pixel(int x, int y) const {
    // Outside the client area the answer is 0, the same as a pixel that was never presented.
    if (x < 0 || y < 0 || x >= client.width || y >= client.height) return 0;
    return screen[static_cast<size_t>(y) * static_cast<size_t>(client.width) +
                  static_cast<size_t>(x)];
}

HeadlessBackend& select_fresh() {
    // The previous backend is destroyed by this assignment, so references from an earlier
    // select_fresh must not be used afterwards.
    instance = std::make_unique<HeadlessBackend>();
    set_backend(instance.get());
    return *instance;
}

// The program's own choice of backend: input, if any, comes from a script.
Backend* make_backend() {
    HeadlessBackend& backend = select_fresh();
    backend.sleep_when_idle = true;  // a real run must not spin
    const char* script = std::getenv("UPDATER_HEADLESS_SCRIPT");
    std::string error;
    // No script at all is fine: the run then gets no scripted input. A bad one fails the start,
    // and select_backend returns false.
    if (script != nullptr && !backend.load_script(script, &error)) {
        write_line(Stream::err, "updater: bad UPDATER_HEADLESS_SCRIPT: " + error);
        return nullptr;
    }
    return &backend;
}

}  // namespace platform::headless
