// Drives the SDL backend on its own for the real-window tests: opens a window
// titled "Backend probe", presents a test pattern in pieces, then prints
// every event it receives, one per line, until the window is asked to close.
// With "--open <path>" it only hands the path to the desktop's opener.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "resources/resources.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int STRIDE = WIDTH * 2;

void print(const platform::Event& event) {
    using platform::EventType;
    switch (event.type) {
    case EventType::paint: std::printf("paint\n"); break;
    case EventType::restored: std::printf("restored %d %d\n", event.width, event.height); break;
    case EventType::minimised: std::printf("minimised\n"); break;
    case EventType::close: std::printf("close\n"); break;
    case EventType::key_down: std::printf("key %d\n", event.key); break;
    case EventType::character: std::printf("char %d\n", event.ch); break;
    case EventType::mouse_move: std::printf("move %d %d\n", event.x, event.y); break;
    case EventType::button_down: std::printf("down\n"); break;
    case EventType::button_up: std::printf("up\n"); break;
    case EventType::activate: std::printf("activate %d\n", event.key); break;
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!platform::select_backend("sdl")) return 2;
    platform::Backend& backend = platform::backend();
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) {
        backend.open_document(argv[2]);
        return 0;
    }
    // The desktop's cursor is known before any window exists (it is given
    // back at the end).
    std::printf("start cursor %s\n", backend.current_cursor() != nullptr ? "known" : "unknown");
    std::fflush(stdout);
    if (!backend.create_window("Backend probe", WIDTH, HEIGHT, resources::window_icon())) {
        std::fprintf(stderr, "probe: no window\n");
        return 1;
    }
    platform::Cursor cursor = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_HAND));
    if (cursor == nullptr) cursor = backend.system_cursor(platform::SystemCursor::wait);
    backend.set_cursor(cursor);
    // Let the first expose go by, so the window shows only what present sends.
    platform::Event event;
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < settled) {
        if (backend.next_event(event)) print(event);
        else backend.wait_event(20);
    }

    // Every 15-bit colour appears, some with the undisplayed top bit set; the
    // quarters go out separately and one corner is drawn twice, so partial
    // updates must keep what was presented before.
    std::vector<uint16_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            pixels[static_cast<size_t>(y) * WIDTH + x] =
                static_cast<uint16_t>(((y * WIDTH + x) * 7) & 0x7FFF) |
                static_cast<uint16_t>((x & 8) << 12);
    backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 0, 0, 319, 239);
    backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 320, 0, 639, 239);
    backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 0, 240, 319, 479);
    backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 320, 240, 639, 479);
    for (int y = 100; y <= 140; ++y)
        for (int x = 200; x <= 260; ++x) pixels[static_cast<size_t>(y) * WIDTH + x] = 0x7C1F;
    backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 200, 100, 260, 140);
    std::printf("ready\n");
    std::fflush(stdout);

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        if (!backend.event_pending()) {
            backend.wait_event(100);
            continue;
        }
        if (!backend.next_event(event)) continue;
        print(event);
        if (event.type == platform::EventType::close) {
            backend.destroy_cursor(cursor);
            backend.destroy_window();
            return 0;
        }
    }
    std::fprintf(stderr, "probe: no close request within a minute\n");
    return 1;
}
