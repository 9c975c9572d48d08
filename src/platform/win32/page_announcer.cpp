#include "platform/win32/page_announcer.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/page_accessible.h"

namespace platform::win32 {

namespace {

// The same parts in the same places: the same page, maybe with new values.
bool same_layout(const PageDescription& a, const PageDescription& b) {
    if (a.page != b.page || a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        const PagePart& p = a.parts[i];
        const PagePart& q = b.parts[i];
        if (p.kind != q.kind || p.x != q.x || p.y != q.y || p.width != q.width ||
            p.height != q.height || p.enabled != q.enabled || p.is_default != q.is_default)
            return false;
    }
    return true;
}

}  // namespace

void PageAnnouncer::raise(DWORD event, HWND window, LONG child) const {
    if (sink != nullptr) sink(event, window, OBJID_CLIENT, child);
    else NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

void PageAnnouncer::described(HWND window, const PageDescription& before,
                              const PageDescription& now, bool focused, uint64_t now_ms) {
    if (!same_layout(before, now)) {
        raise(EVENT_OBJECT_REORDER, window, CHILDID_SELF);
        if (focused) raise(EVENT_OBJECT_FOCUS, window, PageAccessible::focus_child(now));
        // A new page's bar starts as it is drawn; its first growth is told at
        // once, since a quick run may be over before the interval has passed.
        told_bar_value[0] = '\0';
        for (int i = 0; i < now.count; ++i)
            if (now.parts[i].kind == PagePartKind::progress_bar)
                std::snprintf(told_bar_value, sizeof told_bar_value, "%s", now.parts[i].value);
        bar_told_on_page = false;
        return;
    }
    for (int i = 0; i < now.count; ++i) {
        const PagePart& part = now.parts[i];
        const LONG child = i + 1;
        if (std::strcmp(part.name, before.parts[i].name) != 0)
            raise(EVENT_OBJECT_NAMECHANGE, window, child);
        if (part.kind == PagePartKind::progress_bar) {
            // Compared with what was last told, so a value held back while
            // the bar grew fast is told with a later frame.
            if (std::strcmp(part.value, told_bar_value) == 0) continue;
            if (bar_told_on_page && now_ms - told_bar_ms < BAR_INTERVAL_MS) continue;
            std::snprintf(told_bar_value, sizeof told_bar_value, "%s", part.value);
            told_bar_ms = now_ms;
            bar_told_on_page = true;
            raise(EVENT_OBJECT_VALUECHANGE, window, child);
        } else if (std::strcmp(part.value, before.parts[i].value) != 0) {
            raise(EVENT_OBJECT_VALUECHANGE, window, child);
        }
    }
}

}  // namespace platform::win32
