/*
 * Answers a screen reader's questions about the window's client area from a page description it
 * only points to, so an answer reflects the page as it stands when asked. The usual steps are to
 * refuse a null out pointer, clear the output, refuse once disconnected, and then let part_of turn
 * the child id into a part or the page itself. Focus is not stored but worked out from the
 * description and the window's keyboard focus. Only a button press flows the other way, into the
 * event queue. Clients may still hold references after disconnect, so the object lives until the
 * last Release.
 */
#include "platform/win32/page_accessible.h"

#include <cstdlib>
#include <string>

#include "platform/win32/path_text.h"

namespace platform::win32 {

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what gives this one external linkage.
const IID ACCESSIBLE_IID = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

const IID UNKNOWN_IID = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID DISPATCH_IID = {
    0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A question the object cannot answer for this child (MSAA's own answer).
constexpr HRESULT NOT_SUPPORTED = DISP_E_MEMBERNOTFOUND;

// Missing, empty and unconvertible text all give S_FALSE with a null string, which tells the
// client there is nothing to read. On S_OK the client owns the BSTR and frees it.
HRESULT text_answer(const char* utf8, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    std::wstring wide;
    if (utf8 == nullptr || utf8[0] == '\0' || !text_to_wide(utf8, wide)) return S_FALSE;
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Unlike text_answer, this turns an empty string into a real zero-length BSTR with S_OK. The text
// must not be null, since SysAllocString would then return null and be reported as out of memory.
HRESULT wide_answer(const wchar_t* text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = SysAllocString(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Used for roles and state bits as well as child ids, since MSAA passes all three as VT_I4. It
// overwrites without clearing, so the VARIANT must hold nothing that needs freeing.
void set_child(VARIANT* out, LONG child) {
    out->vt = VT_I4;
    out->lVal = child;
}

// The switch has no default so that a compiler can warn when a new kind lacks a role; the return
// after it covers a value outside the enum.
LONG role_of(PagePartKind kind) {
    switch (kind) {
    case PagePartKind::text: return ROLE_SYSTEM_STATICTEXT;
    case PagePartKind::button: return ROLE_SYSTEM_PUSHBUTTON;
    case PagePartKind::progress_bar: return ROLE_SYSTEM_PROGRESSBAR;
    case PagePartKind::folder_box: return ROLE_SYSTEM_TEXT;
    }
    return ROLE_SYSTEM_CLIENT;
}

bool takes_focus(const PagePart& part) {
    return part.kind == PagePartKind::folder_box ||
           (part.kind == PagePartKind::button && part.enabled);
}

}  // namespace

// The reference count starts at 1, so whoever creates the object holds a reference and must give
// it up through Release.
PageAccessible::PageAccessible(HWND window_handle, const PageDescription* description,
                               EventQueue* queue)
    : window(window_handle), page(description), events(queue) {}

// A null page is the sign the other methods test before they use window or events. No reference is
// dropped here; that stays with the holders.
void PageAccessible::disconnect() {
    window = nullptr;
    page = nullptr;
    events = nullptr;
}

// The default part wins wherever it stands: with a text, a folder box and a default button in that
// order the answer is 3, and without the default it is 2. Being static, it also serves a
// description that no object holds, as the page announcer needs.
LONG PageAccessible::focus_child(const PageDescription& description) {
    for (int i = 0; i < description.count; ++i)
        if (description.parts[i].is_default) return i + 1;
    for (int i = 0; i < description.count; ++i)
        if (description.parts[i].kind == PagePartKind::folder_box) return i + 1;
    return CHILDID_SELF;
}

// Reads page unchecked, so callers must test it for null first. With three parts, ids 1 to 3 give
// parts[0] to parts[2], while 4 and -1 fail. True with a null part means the client area itself,
// which callers must handle before they dereference.
bool PageAccessible::part_of(const VARIANT& child, const PagePart*& part) const {
    part = nullptr;
    if (child.vt != VT_I4) return false;
    if (child.lVal == CHILDID_SELF) return true;
    if (child.lVal < 1 || child.lVal > page->count) return false;
    part = &page->parts[child.lVal - 1];
    return true;
}

// GetFocus knows only the calling thread's focus, so this can be true only on the thread that owns
// the window.
bool PageAccessible::window_focused() const { return window != nullptr && GetFocus() == window; }

// ---------------------------------------------------------------- IUnknown

HRESULT PageAccessible::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    // One pointer serves all three ids because IAccessible derives from IDispatch, and that from
    // IUnknown, in a single line.
    if (IsEqualIID(iid, UNKNOWN_IID) || IsEqualIID(iid, DISPATCH_IID) ||
        IsEqualIID(iid, ACCESSIBLE_IID)) {
        *object = static_cast<IAccessible*>(this);
        // The pointer handed out carries its own reference, which the client must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PageAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references)); }

ULONG PageAccessible::Release() {
    const LONG left = InterlockedDecrement(&references);
    // The count was copied into left beforehand, so the return below does not touch the deleted
    // object.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// ---------------------------------------------------------------- IDispatch

HRESULT PageAccessible::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

HRESULT PageAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT PageAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT PageAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                               UINT*) {
    return E_NOTIMPL;
}

// ---------------------------------------------------------------- IAccessible

HRESULT PageAccessible::get_accParent(IDispatch** parent) {
    if (parent == nullptr) return E_INVALIDARG;
    *parent = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    // The window's own object (its frame) holds the client area.
    return AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), DISPATCH_IID,
                                      reinterpret_cast<void**>(parent));
}

HRESULT PageAccessible::get_accChildCount(long* count) {
    if (count == nullptr) return E_INVALIDARG;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    *count = page->count;
    return S_OK;
}

HRESULT PageAccessible::get_accChild(VARIANT child, IDispatch** object) {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    // The client area is not its own child, so CHILDID_SELF is refused here although most other
    // questions accept it.
    if (!part_of(child, part) || part == nullptr) return E_INVALIDARG;
    return S_FALSE;  // a simple child: its parent answers for it
}

HRESULT PageAccessible::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) return E_INVALIDARG;
    *name = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    if (part != nullptr) return text_answer(part->name, name);
    // The client area is named after its window.
    wchar_t title[256] = {};
    // A title longer than 255 characters is cut to fit. If the call fails the buffer stays empty,
    // and the answer is S_FALSE.
    GetWindowTextW(window, title, 256);
    return title[0] != L'\0' ? wide_answer(title, name) : S_FALSE;
}

HRESULT PageAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (value == nullptr) return E_INVALIDARG;
    *value = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    if (part == nullptr ||
        (part->kind != PagePartKind::progress_bar && part->kind != PagePartKind::folder_box))
        return NOT_SUPPORTED;
    // An empty folder box still has a value, so it answers S_OK with an empty string; text_answer
    // would say S_FALSE, as if there were no value.
    if (part->value[0] == '\0') return wide_answer(L"", value);
    return text_answer(part->value, value);
}

// No part carries a description, but the child id is still checked, so a stale id gets an error
// and not S_FALSE.
HRESULT PageAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr) return E_INVALIDARG;
    *description = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    return part_of(child, part) ? S_FALSE : E_INVALIDARG;
}

HRESULT PageAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) return E_INVALIDARG;
    // The incoming VARIANT may be uninitialised, so it is initialised and not cleared, which would
    // try to free garbage. An early return then leaves it VT_EMPTY.
    VariantInit(role);
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    set_child(role, part != nullptr ? role_of(part->kind) : ROLE_SYSTEM_CLIENT);
    return S_OK;
}

HRESULT PageAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) return E_INVALIDARG;
    VariantInit(state);
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    const bool focused = window_focused();
    LONG bits = 0;
    if (part == nullptr) {
        bits = STATE_SYSTEM_FOCUSABLE;
        // The client area claims the focus only when focus_child finds no part, so the page and
        // its parts never report it twice.
        if (focused && focus_child(*page) == CHILDID_SELF) bits |= STATE_SYSTEM_FOCUSED;
    } else if (part->kind == PagePartKind::button && !part->enabled) {
        // Tested before takes_focus, which would turn a disabled button away and let it fall
        // through to read-only. It gets this bit alone, even when it is the default.
        bits = STATE_SYSTEM_UNAVAILABLE;
    } else if (takes_focus(*part)) {
        bits = STATE_SYSTEM_FOCUSABLE;
        if (part->is_default) bits |= STATE_SYSTEM_DEFAULT;
        // An enabled default button in the focused window ends with focusable, default and
        // focused; a folder box on the same page is then only focusable.
        if (focused && focus_child(*page) == child.lVal) bits |= STATE_SYSTEM_FOCUSED;
    } else {
        bits = STATE_SYSTEM_READONLY;
    }
    set_child(state, bits);
    return S_OK;
}

HRESULT PageAccessible::get_accHelp(VARIANT child, BSTR* help) {
    if (help == nullptr) return E_INVALIDARG;
    *help = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    return part_of(child, part) ? S_FALSE : E_INVALIDARG;
}

// The child id is ignored, so even one that names nothing gets the same answer.
HRESULT PageAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return page == nullptr ? CO_E_OBJNOTCONNECTED : NOT_SUPPORTED;
}

HRESULT PageAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut == nullptr) return E_INVALIDARG;
    *shortcut = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    // The default button is the one Enter presses.
    if (part != nullptr && part->is_default) return wide_answer(L"Enter", shortcut);
    return S_FALSE;
}

HRESULT PageAccessible::get_accFocus(VARIANT* child) {
    if (child == nullptr) return E_INVALIDARG;
    VariantInit(child);
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!window_focused()) return S_FALSE;  // VT_EMPTY: the keyboard is elsewhere
    // Children are simple, so the focus is given as an id and not as an object; 0 stands for the
    // client area.
    set_child(child, focus_child(*page));
    return S_OK;
}

HRESULT PageAccessible::get_accSelection(VARIANT* children) {
    if (children == nullptr) return E_INVALIDARG;
    VariantInit(children);
    return page == nullptr ? CO_E_OBJNOTCONNECTED : NOT_SUPPORTED;
}

HRESULT PageAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr) return E_INVALIDARG;
    *action = nullptr;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    // The same test as in accDoDefaultAction, so an action is named only for parts that accept
    // one. A disabled button still names it, though performing it fails.
    if (part == nullptr || part->kind != PagePartKind::button) return NOT_SUPPORTED;
    return wide_answer(L"Press", action);
}

HRESULT PageAccessible::accSelect(long, VARIANT) {
    return page == nullptr ? CO_E_OBJNOTCONNECTED : NOT_SUPPORTED;
}

HRESULT PageAccessible::accLocation(long* left, long* top, long* width, long* height,
                                    VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
        return E_INVALIDARG;
    *left = *top = *width = *height = 0;
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    RECT area{};
    if (part != nullptr) {
        area = RECT{part->x, part->y, part->x + part->width, part->y + part->height};
    } else if (!GetClientRect(window, &area)) {
        return E_FAIL;
    }
    // Parts are placed relative to the client area, so its top left corner in screen coordinates
    // is the offset to add. With that corner at x 300, a part at x 20 and 100 wide is reported at
    // left 320, width 100.
    POINT origin{0, 0};
    if (!ClientToScreen(window, &origin)) return E_FAIL;
    *left = area.left + origin.x;
    *top = area.top + origin.y;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
}

// Going down from a part at y 10 and 20 high, the edge is 30 and the centre 20. A part at y 28 is
// skipped; one at y 40 and 20 high has its centre at 50, so 30 along, and beats anything further
// down. Equal distances along go to the smaller offset across, then to the earlier part. 0 means
// nothing lies that way.
LONG PageAccessible::nearest_towards(long direction, const PagePart& from) const {
    // Distance along the direction, then across it, between the parts' centres;
    // only parts wholly beyond the start's edge count.
    LONG best = 0;
    long best_along = 0;
    long best_across = 0;
    const long cx = from.x + from.width / 2;
    const long cy = from.y + from.height / 2;
    for (int i = 0; i < page->count; ++i) {
        const PagePart& part = page->parts[i];
        // Compared by address, which works because accNavigate passes the reference part_of took
        // from this same array.
        if (&part == &from) continue;
        const long px = part.x + part.width / 2;
        const long py = part.y + part.height / 2;
        long along = 0;
        long across = 0;
        switch (direction) {
        case NAVDIR_UP:
            if (part.y + part.height > from.y) continue;
            along = cy - py, across = std::labs(px - cx);
            break;
        case NAVDIR_DOWN:
            if (part.y < from.y + from.height) continue;
            along = py - cy, across = std::labs(px - cx);
            break;
        case NAVDIR_LEFT:
            if (part.x + part.width > from.x) continue;
            along = cx - px, across = std::labs(py - cy);
            break;
        case NAVDIR_RIGHT:
            if (part.x < from.x + from.width) continue;
            along = px - cx, across = std::labs(py - cy);
            break;
        default: return 0;
        }
        // Child ids start at 1, so a best of 0 can mark that no candidate has been taken yet.
        if (best == 0 || along < best_along || (along == best_along && across < best_across)) {
            best = i + 1;
            best_along = along;
            best_across = across;
        }
    }
    return best;
}

HRESULT PageAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (end == nullptr) return E_INVALIDARG;
    VariantInit(end);
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(start, part)) return E_INVALIDARG;
    LONG found = 0;
    switch (direction) {
    case NAVDIR_FIRSTCHILD:
        // Parts have no children of their own, so only the client area has a first or last child.
        if (part != nullptr) return E_INVALIDARG;
        found = page->count > 0 ? 1 : 0;
        break;
    case NAVDIR_LASTCHILD:
        if (part != nullptr) return E_INVALIDARG;
        found = page->count;
        break;
    case NAVDIR_NEXT:
        if (part == nullptr) return NOT_SUPPORTED;  // the window's object knows the siblings
        // With three parts, the one after 3 is 0, just as the one before 1 is; the check after the
        // switch turns either into S_FALSE with an empty result.
        found = start.lVal < page->count ? start.lVal + 1 : 0;
        break;
    case NAVDIR_PREVIOUS:
        if (part == nullptr) return NOT_SUPPORTED;
        found = start.lVal - 1;
        break;
    case NAVDIR_UP:
    case NAVDIR_DOWN:
    case NAVDIR_LEFT:
    case NAVDIR_RIGHT:
        if (part == nullptr) return NOT_SUPPORTED;
        found = nearest_towards(direction, *part);
        break;
    default: return E_INVALIDARG;
    }
    if (found <= 0) return S_FALSE;
    set_child(end, found);
    return S_OK;
}

HRESULT PageAccessible::accHitTest(long x, long y, VARIANT* child) {
    if (child == nullptr) return E_INVALIDARG;
    VariantInit(child);
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    POINT point{x, y};
    RECT client{};
    if (!ScreenToClient(window, &point) || !GetClientRect(window, &client)) return E_FAIL;
    // Outside the client area the answer is S_FALSE and empty; inside it but on no part, it is
    // CHILDID_SELF.
    if (!PtInRect(&client, point)) return S_FALSE;
    // No two parts overlap on the pages drawn today; should they, the later
    // one in reading order is taken.
    LONG found = CHILDID_SELF;
    for (int i = 0; i < page->count; ++i) {
        const PagePart& part = page->parts[i];
        // The right and bottom edges are excluded: a part at x 10 and 20 wide covers 10 to 29, so
        // two touching parts do not both claim a point.
        if (point.x >= part.x && point.x < part.x + part.width && point.y >= part.y &&
            point.y < part.y + part.height)
            found = i + 1;
    }
    set_child(child, found);
    return S_OK;
}

HRESULT PageAccessible::accDoDefaultAction(VARIANT child) {
    if (page == nullptr) return CO_E_OBJNOTCONNECTED;
    const PagePart* part = nullptr;
    if (!part_of(child, part)) return E_INVALIDARG;
    if (part == nullptr || part->kind != PagePartKind::button) return NOT_SUPPORTED;
    if (!part->enabled) return E_FAIL;
    // This call comes in while messages are dispatched, between two frames:
    // the press waits in the queue and the page machine fires the button in
    // its next frame, exactly as a click.
    Event press;
    press.type = EventType::activate;
    // The control identifies the button to whoever takes the event from the queue; the child id
    // would be of no use once the page changes.
    press.key = part->control;
    events->push(press);
    return S_OK;
}

HRESULT PageAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT PageAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace platform::win32
