// The events screen readers listen for, raised as the page changes: a new
// page reorders the client area's children and moves the focus to its
// default button (or folder box), so the page is read without asking; the
// progress bar's value change at most a few times a second, the folder
// box's as it is typed.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform::win32 {

// Where the events go: NotifyWinEvent, or a test's recorder.
using WinEventSink = void (*)(DWORD event, HWND window, LONG object, LONG child);

class PageAnnouncer {
public:
    // The bar's value is told at most once in this many milliseconds.
    static constexpr uint64_t BAR_INTERVAL_MS = 250;

    // The page was described anew (before: what was described before).
    // focused: the window has the keyboard, so the focus may follow.
    void described(HWND window, const PageDescription& before, const PageDescription& now,
                   bool focused, uint64_t now_ms);

    WinEventSink sink = nullptr;  // null: NotifyWinEvent

private:
    void raise(DWORD event, HWND window, LONG child) const;

    // The bar's value as last told, and when.
    char told_bar_value[PagePart::TEXT_SIZE] = {};
    uint64_t told_bar_ms = 0;
    bool bar_told_on_page = false;
};

}  // namespace platform::win32
