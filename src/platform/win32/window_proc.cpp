// The window's messages as the program's events: the window procedure queues
// them, the pump hands them out one at a time.
#include <windowsx.h>

#include "platform/win32/ui_text.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {

// Ended by the system's log-off or shut-down; the process had no say in it.
constexpr UINT SESSION_END_EXIT_CODE = 1;

}  // namespace

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (Win32Backend* backend = active_backend())
        return backend->handle_message(hwnd, message, wparam, lparam);
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool Win32Backend::inside_client(HWND hwnd, int x, int y) {
    RECT client;
    return GetClientRect(hwnd, &client) != 0 && x >= client.left && y >= client.top &&
           x < client.right && y < client.bottom;
}

void Win32Backend::push_character(WPARAM utf16_unit) {
    const uint8_t ch = ui_byte_of(static_cast<wchar_t>(utf16_unit));
    if (ch == 0) return;
    Event event;
    event.type = EventType::character;
    event.ch = ch;
    push(event);
}

LRESULT Win32Backend::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE:
        if (creating) return 0;
        if (wparam == SIZE_MINIMIZED) {
            push_simple(EventType::minimised);
        } else if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) {
            Event restored;
            restored.type = EventType::restored;
            restored.width = static_cast<int16_t>(LOWORD(lparam));
            restored.height = static_cast<int16_t>(HIWORD(lparam));
            push(restored);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_PAINT: {
        // Validated here; the page is drawn into the back buffer when the
        // event is handed out and reaches the window at the pump's present.
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        push_paint();
        return 0;
    }
    case WM_CLOSE:
        // Only a request: the window goes when the program shuts down.
        push_simple(EventType::close);
        return 0;
    case WM_KEYDOWN: {
        Event key;
        key.type = EventType::key_down;
        key.key = static_cast<int32_t>(wparam);
        push(key);
        return 0;
    }
    case WM_CHAR: push_character(wparam); return 0;
    case WM_MOUSEMOVE: {
        const int x = GET_X_LPARAM(lparam);
        const int y = GET_Y_LPARAM(lparam);
        // While the button is held the pointer is followed beyond the
        // window; only what happens over the client area is the program's.
        if (!inside_client(hwnd, x, y)) return 0;
        push_move(x, y);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The pointer is the window's until the button is let go, so the
        // release comes wherever that happens: a press never stays down.
        SetCapture(hwnd);
        button_held = true;
        push_simple(EventType::button_down);
        return 0;
    case WM_LBUTTONUP: {
        const int x = GET_X_LPARAM(lparam);
        const int y = GET_Y_LPARAM(lparam);
        button_held = false;
        // Let go outside: the program learns where, so no button under its
        // last known position fires.
        if (!inside_client(hwnd, x, y)) push_move(x, y);
        push_simple(EventType::button_up);
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the pointer while the button was held (a
        // message box, the task switcher): a release away from every button.
        if (button_held) {
            button_held = false;
            push_move(-1, -1);
            push_simple(EventType::button_up);
        }
        return 0;
    case WM_GETOBJECT:
        // A screen reader asks for the page; other objects are the system's.
        if (static_cast<LONG>(static_cast<DWORD>(lparam)) == OBJID_CLIENT) {
            const LRESULT answer = client_object(wparam);
            if (answer != 0) return answer;
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_QUERYENDSESSION:
        // Nothing to save and nothing to ask: the run can stop between files.
        return TRUE;
    case WM_ENDSESSION:
        if (wparam != FALSE) end_of_session();
        return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void Win32Backend::end_of_session() {
    // Messages are dispatched only between two frames, so no file is half
    // written now: each one is committed, or still pending and dropped here.
    // The system may end the process as soon as this message returns, so the
    // program ends itself first; the registry's Version is written only by a
    // completed run.
    pending_files_drop_all();
    write_line(Stream::err, "updater: the session is ending; stopped between two files");
    ExitProcess(SESSION_END_EXIT_CODE);
}

void Win32Backend::dispatch_until_event() {
    MSG msg;
    while (!events.has_queued() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;  // no one posts it for this program
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool Win32Backend::event_pending() {
    dispatch_until_event();
    return events.ready();
}

bool Win32Backend::next_event(Event& event) { return event_pending() && events.take(event); }

void Win32Backend::wait_event(int timeout_ms) {
    if (!events.idle()) return;
    // Also wakes for input already seen by an earlier peek but not yet taken.
    MsgWaitForMultipleObjectsEx(0, nullptr,
                                timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace platform::win32
