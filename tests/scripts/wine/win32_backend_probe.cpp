// Checks the Windows backend in a real window (under Wine on a private X
// server): the window's frame and place, the events its messages become, the
// pixels present puts on the screen, the cursors and the session's end.
// Prints one line per check ("ok ..." or "FAIL ..."); exit code 0 when all pass.
// With "--end-session <file>" it instead leaves <file> half rewritten through
// a pending file and lets the session end: the process must end with the
// session's exit code and <file> must keep its old bytes. With
// "--record <file> <argument>" it appends the argument as a line to <file>
// (the stand-in program the shell opens documents with). With "--open
// <path>" it hands path to the shell as the backend does and prints who was
// asked: "opened by desktop_shell", "this_process" or "nobody"; with
// "--open-here <path>" only this process's own shell call is tried.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"
#include "platform/win32/open_document.h"
#include "platform/win32/win32_backend.h"
#include "render/folder.h"
#include "resources/resources.h"

namespace {

using platform::Event;
using platform::EventType;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int STRIDE = WIDTH * 2;

int failures = 0;

void check(bool good, const char* what, const std::string& detail = {}) {
    if (good) {
        std::printf("ok %s\n", what);
    } else {
        std::printf("FAIL %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
        ++failures;
    }
    std::fflush(stdout);
}

std::string describe(const Event& event) {
    char text[64];
    switch (event.type) {
    case EventType::paint: return "paint";
    case EventType::restored:
        std::snprintf(text, sizeof text, "restored %d %d", event.width, event.height);
        return text;
    case EventType::minimised: return "minimised";
    case EventType::close: return "close";
    case EventType::key_down: std::snprintf(text, sizeof text, "key %d", event.key); return text;
    case EventType::character: std::snprintf(text, sizeof text, "char %d", event.ch); return text;
    case EventType::mouse_move:
        std::snprintf(text, sizeof text, "move %d %d", event.x, event.y);
        return text;
    case EventType::button_down: return "down";
    case EventType::button_up: return "up";
    case EventType::activate:
        std::snprintf(text, sizeof text, "activate %d", event.key);
        return text;
    }
    return "?";
}

// Every event that arrives within the given time, one description each,
// separated by commas. Moves of the real pointer (not at `keep_x, keep_y`)
// are left out: where the X server's pointer sits is no part of a check.
std::string drain(platform::Backend& backend, int milliseconds, int keep_x = -1, int keep_y = -1) {
    std::string seen;
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    Event event;
    do {
        while (backend.next_event(event)) {
            if (event.type == EventType::mouse_move && (event.x != keep_x || event.y != keep_y))
                continue;
            if (!seen.empty()) seen += ", ";
            seen += describe(event);
        }
        backend.wait_event(10);
    } while (GetTickCount64() < until);
    return seen;
}

// The client area as it is on the screen, 0x00RRGGBB, top row first.
std::vector<uint32_t> read_client(HWND window) {
    std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT, 0xFFFFFFFFu);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = WIDTH;
    info.bmiHeader.biHeight = -HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC window_dc = GetDC(window);
    HDC memory_dc = CreateCompatibleDC(window_dc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory_dc, bitmap);
        BitBlt(memory_dc, 0, 0, WIDTH, HEIGHT, window_dc, 0, 0, SRCCOPY);
        GdiFlush();
        std::memcpy(pixels.data(), bits, pixels.size() * 4);
        SelectObject(memory_dc, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(window, window_dc);
    return pixels;
}

// The first pixel where the screen differs from the expected 5-5-5 picture
// (compared in the top five bits of each channel), or an empty text.
std::string compare(const std::vector<uint32_t>& screen, const std::vector<uint16_t>& expected) {
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const uint32_t got = screen[static_cast<size_t>(y) * WIDTH + x];
            const uint16_t want = expected[static_cast<size_t>(y) * WIDTH + x];
            const uint32_t got555 =
                ((got >> 19) & 31) << 10 | ((got >> 11) & 31) << 5 | ((got >> 3) & 31);
            if (got555 != (want & 0x7FFFu)) {
                char text[96];
                std::snprintf(text, sizeof text, "at (%d, %d) screen %06X, buffer %04X", x, y,
                              static_cast<unsigned>(got & 0xFFFFFF), want);
                return text;
            }
        }
    }
    return {};
}

// A picture in which every row and column differs, bit 15 set here and there
// (the window must not show it).
uint16_t pattern(int x, int y) {
    const int red = x * 31 / (WIDTH - 1);
    const int green = y * 31 / (HEIGHT - 1);
    const int blue = (x + 3 * y) & 31;
    return static_cast<uint16_t>((red << 10) | (green << 5) | blue | (((x ^ y) & 4) << 13));
}

void present_rect(platform::Backend& backend, const std::vector<uint16_t>& buffer,
                  std::vector<uint16_t>& shown, int x0, int y0, int x1, int y1) {
    backend.present(buffer.data(), STRIDE, WIDTH, HEIGHT, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            shown[static_cast<size_t>(y) * WIDTH + x] = buffer[static_cast<size_t>(y) * WIDTH + x];
}

void check_window(platform::Backend& backend, HWND window) {
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    check(std::wcscmp(caption, L"Mise \u00E0 jour \u20AC") == 0, "caption from code page 1252");

    const platform::Size client = backend.client_size();
    check(client.width == WIDTH && client.height == HEIGHT, "client area of the size asked for");

    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX) &&
              !(style & WS_THICKFRAME) && !(style & WS_MAXIMIZEBOX),
          "caption, system menu and minimise box; no sizing border, no maximise box");
    check(GetClassLongPtrW(window, GCLP_HICON) != 0, "the class has an icon");
    check(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(100)) != nullptr,
          "icon 100 is a resource of the executable");

    int border_x = 0, border_y = 0, caption_height = 0;
    backend.frame_metrics(border_x, border_y, caption_height);
    RECT frame{};
    GetWindowRect(window, &frame);
    char detail[160];
    std::snprintf(detail, sizeof detail, "frame %ldx%ld, metrics %d %d %d",
                  frame.right - frame.left, frame.bottom - frame.top, border_x, border_y,
                  caption_height);
    check(frame.right - frame.left == WIDTH + 2 * border_x &&
              frame.bottom - frame.top == HEIGHT + caption_height + 2 * border_y,
          "frame metrics describe the window's frame", detail);

    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const platform::Size desktop = backend.usable_desktop_size();
    check(desktop.width == work.right - work.left && desktop.height == work.bottom - work.top,
          "usable desktop is the work area");
    const long left_gap = frame.left - work.left, right_gap = work.right - frame.right;
    const long top_gap = frame.top - work.top, bottom_gap = work.bottom - frame.bottom;
    std::snprintf(detail, sizeof detail, "gaps left %ld right %ld top %ld bottom %ld", left_gap,
                  right_gap, top_gap, bottom_gap);
    check(left_gap >= 0 && right_gap >= 0 && top_gap >= 0 && bottom_gap >= 0 &&
              left_gap - right_gap >= -1 && left_gap - right_gap <= 1 &&
              top_gap - bottom_gap >= -1 && top_gap - bottom_gap <= 1,
          "frame centred inside the work area", detail);
}

void check_events(platform::Backend& backend, HWND window) {
    // A key that makes a character gives both, in that order. (Translation
    // posts the character behind what is already waiting: one key at a time.)
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    const std::string escape = drain(backend, 100, 12, 34);
    PostMessageW(window, WM_KEYDOWN, VK_LEFT, 0x014B0001);
    PostMessageW(window, WM_CHAR, 0x00E9, 0);  // e acute
    PostMessageW(window, WM_CHAR, 0x20AC, 0);  // euro sign: 0x80 in code page 1252
    PostMessageW(window, WM_CHAR, 0x0416, 0);  // Cyrillic Zhe: not in code page 1252
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(12, 34));
    PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 34));
    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::string seen = drain(backend, 300, 12, 34);
    check(escape == "key 27, char 27", "a key and its character", escape);
    check(seen == "key 37, char 233, char 128, move 12 34, down, up, close",
          "messages become events", seen);
    check(IsWindow(window) != FALSE, "a close request leaves the window in place");

    InvalidateRect(window, nullptr, FALSE);
    InvalidateRect(window, nullptr, FALSE);
    check(drain(backend, 200) == "paint", "invalidating twice gives one paint");

    check(SendMessageW(window, WM_QUERYENDSESSION, 0, 0) == TRUE, "the session may end");
}

// A press captures the pointer, so its release arrives wherever the button
// is let go: outside the window with that place first (no button under the
// last position inside fires); a capture taken away is a release away from
// every button.
void check_capture(platform::Backend& backend, HWND window) {
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    const std::string pressed = drain(backend, 100, 12, 34);
    check(pressed == "down" && GetCapture() == window, "a press captures the pointer", pressed);
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-50), 700));
    const std::string outside = drain(backend, 100, -50, 700);
    check(outside == "move -50 700, up" && GetCapture() == nullptr,
          "a release outside the window arrives, where it happened, and frees the pointer",
          outside);

    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(12, 34));
    const std::string inside = drain(backend, 100, 12, 34);
    check(inside == "down, up" && GetCapture() == nullptr, "a release inside is only a release",
          inside);

    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    drain(backend, 100, 12, 34);
    ReleaseCapture();  // as when another window takes the pointer
    const std::string lost = drain(backend, 100, -1, -1);
    check(lost == "move -1 -1, up", "a capture taken away is a release off the window", lost);
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(12, 34));
    check(drain(backend, 100, 12, 34) == "up", "the button's own release still arrives");
}

void check_minimise(platform::Backend& backend, HWND window) {
    ShowWindow(window, SW_MINIMIZE);
    const std::string minimised = drain(backend, 500);
    check(minimised.find("minimised") != std::string::npos, "minimising gives minimised",
          minimised);
    ShowWindow(window, SW_RESTORE);
    const std::string restored = drain(backend, 500);
    check(restored.find("restored 640 480") != std::string::npos &&
              restored.find("paint") > restored.find("restored"),
          "restoring gives restored at the client size, then paint", restored);
}

void check_present(platform::Backend& backend, HWND window) {
    std::vector<uint16_t> black(static_cast<size_t>(WIDTH) * HEIGHT, 0);
    std::vector<uint16_t> picture(black.size());
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) picture[static_cast<size_t>(y) * WIDTH + x] = pattern(x, y);
    std::vector<uint16_t> shown(black.size(), 0);

    backend.present(black.data(), STRIDE, WIDTH, HEIGHT, 0, 0, WIDTH - 1, HEIGHT - 1);
    std::string diff = compare(read_client(window), shown);
    check(diff.empty(), "a whole black frame", diff);

    // Pieces at the corners and edges: rows must land where they are in the buffer.
    present_rect(backend, picture, shown, 100, 50, 299, 149);
    diff = compare(read_client(window), shown);
    check(diff.empty(), "only the dirty rectangle is copied, in its place", diff);
    const struct {
        const char* name;
        int x0, y0, x1, y1;
    } pieces[] = {
        {"the bottom rows", 0, HEIGHT - 3, WIDTH - 1, HEIGHT - 1},
        {"the last column", WIDTH - 1, 0, WIDTH - 1, HEIGHT - 1},
        {"the top-left pixel", 0, 0, 0, 0},
        {"one pixel inside", 7, 300, 7, 300},
        {"the top row", 0, 0, WIDTH - 1, 0},
    };
    for (const auto& piece : pieces) {
        present_rect(backend, picture, shown, piece.x0, piece.y0, piece.x1, piece.y1);
        diff = compare(read_client(window), shown);
        check(diff.empty(), piece.name, diff);
    }

    present_rect(backend, picture, shown, 0, 0, WIDTH - 1, HEIGHT - 1);
    diff = compare(read_client(window), shown);
    check(diff.empty(), "a whole frame, bit 15 not shown", diff);
}

void check_cursors(platform::Backend& backend) {
    platform::Cursor hand = backend.load_cursor(resources::cursor(RESOURCE_CURSOR_HAND));
    check(hand != nullptr, "a cursor from an embedded picture");
    ICONINFO info{};
    const bool known = hand != nullptr && GetIconInfo(platform::win32::handle_of(hand), &info);
    check(known && !info.fIcon && info.xHotspot == 0 && info.yHotspot == 0,
          "a cursor with hot spot (0, 0)");
    if (known) {
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        check(colour.bmWidth == 32 && colour.bmHeight == 32, "32 x 32 in colour");
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    backend.set_cursor(hand);
    check(backend.current_cursor() == hand, "the cursor set is the current one");
    check(backend.load_cursor(platform::Image{}) == nullptr, "no cursor from an empty picture");

    platform::Cursor arrow = backend.system_cursor(platform::SystemCursor::arrow);
    platform::Cursor wait = backend.system_cursor(platform::SystemCursor::wait);
    check(platform::win32::handle_of(arrow) == LoadCursorA(nullptr, IDC_ARROW) &&
              platform::win32::handle_of(wait) == LoadCursorA(nullptr, IDC_WAIT),
          "the system's arrow and wait cursors");
    backend.set_cursor(arrow);
    backend.destroy_cursor(arrow);
    ICONINFO still{};
    const bool alive = GetIconInfo(platform::win32::handle_of(arrow), &still);
    if (alive) {
        if (still.hbmColor != nullptr) DeleteObject(still.hbmColor);
        DeleteObject(still.hbmMask);
    }
    check(alive, "a system cursor is never destroyed");
    backend.destroy_cursor(hand);
}

// A work area too small for the window: the client area gives way so that
// the whole frame fits, centred in that area (which need not start at 0, 0).
void check_small_work_area(platform::Backend& backend) {
    RECT saved{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved, 0);
    RECT small{100, 50, 700, 450};
    if (!SystemParametersInfoW(SPI_SETWORKAREA, 0, &small, 0)) {
        check(false, "a smaller work area can be set");
        return;
    }
    FOLDER folder;
    QMIO::open_graphics(640, 480, "Small", &folder);
    auto* win32 = static_cast<platform::win32::Win32Backend*>(&backend);
    RECT frame{};
    GetWindowRect(win32->window_handle(), &frame);
    const platform::Size client = backend.client_size();
    char detail[160];
    std::snprintf(detail, sizeof detail, "client %dx%d, screen %dx%d, frame (%ld, %ld)-(%ld, %ld)",
                  client.width, client.height, QMIO::screen_width(), QMIO::screen_height(),
                  frame.left, frame.top, frame.right, frame.bottom);
    check(frame.left >= small.left && frame.top >= small.top && frame.right <= small.right &&
              frame.bottom <= small.bottom && frame.right - frame.left == 600 &&
              frame.bottom - frame.top == 400,
          "the frame fills a small work area exactly", detail);
    check(client.width == QMIO::screen_width() && client.height == QMIO::screen_height() &&
              client.width < 640 && client.height < 480,
          "the client area and back buffer are reduced alike", detail);
    QMIO::close_graphics();
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved, 0);
}

int end_session(platform::Backend& backend, const char* path) {
    if (!backend.create_window("Backend probe", WIDTH, HEIGHT, resources::window_icon())) return 2;
    drain(backend, 200);
    platform::PendingFile* pending = platform::pending_file_create(path);
    if (pending == nullptr) return 2;
    auto* stream = platform::pending_file_stream(pending);
    std::fputs("half of the new contents", stream);
    std::fflush(stream);
    auto* win32 = static_cast<platform::win32::Win32Backend*>(&backend);
    SendMessageW(win32->window_handle(), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(win32->window_handle(), WM_ENDSESSION, TRUE, 0);
    std::printf("FAIL the process outlived the session\n");
    return 3;
}

}  // namespace

int record(const char* file, const char* argument) {
    std::FILE* out = std::fopen(file, "ab");
    if (out == nullptr) return 2;
    std::fprintf(out, "%s\n", argument);
    return std::fclose(out) == 0 ? 0 : 2;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--record") == 0) return record(argv[2], argv[3]);
    if (argc == 3 &&
        (std::strcmp(argv[1], "--open") == 0 || std::strcmp(argv[1], "--open-here") == 0)) {
        using platform::win32::OpenedBy;
        const OpenedBy by =
            platform::win32::open_document(argv[2], std::strcmp(argv[1], "--open") == 0);
        std::printf("opened by %s\n", by == OpenedBy::desktop_shell  ? "desktop_shell"
                                      : by == OpenedBy::this_process ? "this_process"
                                                                     : "nobody");
        return by == OpenedBy::nobody ? 1 : 0;
    }
    if (!platform::select_backend("win32")) {
        std::printf("FAIL no backend named win32\n");
        return 2;
    }
    platform::Backend& backend = platform::backend();
    if (argc == 3 && std::strcmp(argv[1], "--end-session") == 0)
        return end_session(backend, argv[2]);

    check(std::strcmp(backend.name(), "win32") == 0, "the backend is win32");
    if (!backend.create_window("Mise \xE0 jour \x80", WIDTH, HEIGHT, resources::window_icon())) {
        std::printf("FAIL no window\n");
        return 1;
    }
    auto* win32 = static_cast<platform::win32::Win32Backend*>(&backend);
    HWND window = win32->window_handle();
    const std::string first = drain(backend, 500);
    check(first.find("paint") != std::string::npos && first.find("restored") == std::string::npos,
          "a shown window is painted; creating it is no restore", first);

    check_window(backend, window);
    check_events(backend, window);
    check_capture(backend, window);
    check_present(backend, window);
    check_cursors(backend);
    check_minimise(backend, window);

    backend.set_title("Other");
    wchar_t caption[16] = {};
    GetWindowTextW(window, caption, 16);
    check(std::wcscmp(caption, L"Other") == 0, "set_title changes the caption");
    backend.destroy_window();
    check(!backend.has_window() && !IsWindow(window), "destroy_window removes the window");
    check(!backend.create_window("Zero", 0, 480, resources::window_icon()), "no window of width 0");
    check_small_work_area(backend);

    std::printf("%s\n", failures == 0 ? "PASS" : "FAILED");
    return failures == 0 ? 0 : 1;
}
