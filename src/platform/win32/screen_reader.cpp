// The Windows backend's side of screen readers: the page description kept
// for the client area's IAccessible, and the events that tell of changes.
#include <new>

#include "platform/win32/page_accessible.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

void Win32Backend::describe_page(const PageDescription& page) {
    // Stored before the events go out: a reader called back at once must
    // find the new page.
    described_before = described;
    described = page;
    if (window == nullptr) return;
    const bool focused = GetForegroundWindow() == window;
    announcer.described(window, described_before, described, focused, monotonic_ms());
}

LRESULT Win32Backend::client_object(WPARAM flags) {
    if (window == nullptr) return 0;
    if (!com_started) {
        // The object is reached from other processes through COM; its calls
        // arrive as messages on this thread, dispatched between frames.
        const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(started)) return 0;
        com_started = true;
    }
    if (accessible == nullptr)
        accessible = new (std::nothrow) PageAccessible(window, &described, &events);
    if (accessible == nullptr) return 0;
    const LRESULT answer = LresultFromObject(ACCESSIBLE_IID, flags, accessible);
    return answer > 0 ? answer : 0;
}

void Win32Backend::release_client_object() {
    if (accessible != nullptr) {
        // Readers still holding it get "not connected" from now on.
        accessible->disconnect();
        CoDisconnectObject(accessible, 0);
        accessible->Release();
        accessible = nullptr;
    }
    if (com_started) {
        CoUninitialize();
        com_started = false;
    }
    described = PageDescription{};
    described_before = PageDescription{};
}

}  // namespace platform::win32
