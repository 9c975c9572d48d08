// The Windows backend: one top-level window of class "main", its messages
// turned into the program's events, the back buffer shown through GDI, cursors
// made from the embedded images, MessageBox and the shell's "open".
#pragma once

#include <string>

#include "platform/event_queue.h"
#include "platform/platform.h"
#include "platform/win32/lean_windows.h"
#include "platform/win32/page_announcer.h"

namespace platform::win32 {

class PageAccessible;

// The program's cursor handle is the system's cursor handle.
inline Cursor cursor_of(HCURSOR handle) { return reinterpret_cast<Cursor>(handle); }
inline HCURSOR handle_of(Cursor cursor) { return reinterpret_cast<HCURSOR>(cursor); }

class Win32Backend final : public Backend {
public:
    ~Win32Backend() override;

    const char* name() const override { return "win32"; }

    bool create_window(const char* title, int client_width, int client_height,
                       const Image& icon) override;
    void hide_window() override;
    void destroy_window() override;
    bool has_window() const override { return window != nullptr; }
    void set_title(const char* title) override;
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
    Cursor current_cursor() override { return cursor_of(GetCursor()); }
    void set_cursor(Cursor cursor) override;
    void show_cursor(bool show) override { ShowCursor(show ? TRUE : FALSE); }
    void destroy_cursor(Cursor cursor) override;

    void message_box(const char* caption, const char* text) override;
    void open_document(const char* path) override;
    void describe_page(const PageDescription& page) override;  // screen_reader.cpp

    // The window procedure's side: what one message means to the program.
    LRESULT handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    HWND window_handle() const { return window; }

    // Screen readers (screen_reader.cpp): the answer to WM_GETOBJECT for the
    // client area, 0 when it cannot be given (the system answers then).
    LRESULT client_object(WPARAM flags);
    // The page's events go to the announcer's sink (a test's recorder).
    PageAnnouncer announcer;

private:
    void push(const Event& event) { events.push(event); }
    void push_simple(EventType type) { events.push(type); }
    void push_character(WPARAM utf16_unit);
    void push_move(int x, int y) { events.push_mouse_move(x, y); }
    static bool inside_client(HWND hwnd, int x, int y);
    void push_paint() { events.request_paint(); }
    // Dispatches waiting messages until one gives an event or none is left.
    void dispatch_until_event();
    // The session ends: the program stops between two files and exits.
    [[noreturn]] void end_of_session();

    HWND window = nullptr;
    HICON class_icon = nullptr;
    bool icon_is_resource = false;
    bool class_registered = false;
    // Window creation and the first show send a size message that belongs to
    // no restore; it is not passed on.
    bool creating = false;

    // The messages' events, waiting to be handed out.
    EventQueue events;
    // The left button went down over the window and the pointer is captured.
    bool button_held = false;

    // What screen readers are told: the page as last described (and the
    // one before it, which the announcer compares with), the client area's
    // object once one was asked for, and COM, which that object needs.
    void release_client_object();
    PageDescription described;
    PageDescription described_before;
    PageAccessible* accessible = nullptr;
    bool com_started = false;
};

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The one backend object while the program runs (the window procedure finds it here).
Win32Backend* active_backend();

// An icon (is_icon) or cursor (hot spot from the image) made from a picture;
// null when it cannot be made.
HICON make_icon(const Image& image, bool is_icon);

}  // namespace platform::win32
