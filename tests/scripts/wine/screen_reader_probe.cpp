// A screen reader's view of the running wizard, from another process, through
// Microsoft Active Accessibility only: finds the wizard's window, asks it for
// its client area's IAccessible (AccessibleObjectFromWindow) and
//   list                 prints every child: name, role, state, value,
//                        default action, place in the client area; checks
//                        that hit testing and navigation agree with it
//   press <name> [--watch <seconds>]
//                        presses the button of that name (accDoDefaultAction);
//                        with --watch prints the progress bar (as list does)
//                        once it is there, then its value each time it
//                        changes, until a "Finish" button appears
//   listen <hook library> <stop file>
//                        sets the library's screen_reader_event as an
//                        in-context WinEvent hook (loaded into the process
//                        that raises the event, as screen readers' hooks are)
//                        and keeps it until the stop file appears
// No mouse or key event is sent. Exit code 0 when every call answered as
// expected, 1 otherwise (a refused press prints "refused" and exits 3).
#include <windows.h>
// windows.h leads; oleacc.h needs its types.
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Defined here: the import library's constant does not marshal under Wine.
const IID ACCESSIBLE_IID = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr wchar_t WINDOW_TITLE[] = L"Stadiora 01/02 Update";

struct Child {
    LONG id = 0;
    std::string name;
    LONG role = 0;
    LONG state = 0;
    std::string value;
    bool has_value = false;
    std::string action;
    long left = 0, top = 0, width = 0, height = 0;
};

std::string utf8(const wchar_t* text) {
    if (text == nullptr) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

VARIANT child_id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A text answer; has is false when the object gave none.
std::string text_of(HRESULT result, BSTR text, bool* has = nullptr) {
    std::string out = result == S_OK && text != nullptr ? utf8(text) : std::string();
    if (has != nullptr) *has = result == S_OK;
    if (text != nullptr) SysFreeString(text);
    return out;
}

const char* role_name(LONG role) {
    switch (role) {
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_PUSHBUTTON: return "push button";
    case ROLE_SYSTEM_PROGRESSBAR: return "progress bar";
    case ROLE_SYSTEM_TEXT: return "editable text";
    default: return "other";
    }
}

std::string state_names(LONG state) {
    static const struct {
        LONG bit;
        const char* name;
    } names[] = {{STATE_SYSTEM_UNAVAILABLE, "unavailable"},
                 {STATE_SYSTEM_FOCUSABLE, "focusable"},
                 {STATE_SYSTEM_FOCUSED, "focused"},
                 {STATE_SYSTEM_DEFAULT, "default"},
                 {STATE_SYSTEM_READONLY, "read-only"}};
    std::string out;
    for (const auto& n : names) {
        if ((state & n.bit) == 0) continue;
        if (!out.empty()) out += ",";
        out += n.name;
    }
    return out.empty() ? "normal" : out;
}

// The wizard's window, waited for up to 30 s.
HWND find_window() {
    for (int i = 0; i < 300; ++i) {
        HWND window = FindWindowW(nullptr, WINDOW_TITLE);
        if (window != nullptr) return window;
        Sleep(100);
    }
    return nullptr;
}

IAccessible* client_of(HWND window) {
    IAccessible* client = nullptr;
    const HRESULT result =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), ACCESSIBLE_IID,
                                   reinterpret_cast<void**>(&client));
    if (FAILED(result) || client == nullptr) {
        std::printf("FAIL AccessibleObjectFromWindow: 0x%08lx\n",
                    static_cast<unsigned long>(result));
        return nullptr;
    }
    return client;
}

bool read_child(IAccessible* client, LONG id, Child& child) {
    child = Child{};
    child.id = id;
    const VARIANT v = child_id(id);
    BSTR text = nullptr;
    HRESULT result = client->get_accName(v, &text);
    child.name = text_of(result, text);
    text = nullptr;
    result = client->get_accValue(v, &text);
    child.value = text_of(result, text, &child.has_value);
    text = nullptr;
    result = client->get_accDefaultAction(v, &text);
    child.action = text_of(result, text);
    VARIANT role;
    VARIANT state;
    VariantInit(&role);
    VariantInit(&state);
    if (FAILED(client->get_accRole(v, &role)) || role.vt != VT_I4) return false;
    if (FAILED(client->get_accState(v, &state)) || state.vt != VT_I4) return false;
    child.role = role.lVal;
    child.state = state.lVal;
    return SUCCEEDED(client->accLocation(&child.left, &child.top, &child.width, &child.height, v));
}

bool read_children(IAccessible* client, std::vector<Child>& children) {
    children.clear();
    long count = 0;
    if (FAILED(client->get_accChildCount(&count))) return false;
    for (LONG id = 1; id <= count; ++id) {
        Child child;
        if (!read_child(client, id, child)) return false;
        children.push_back(child);
    }
    return true;
}

// One child as a line: id, role, name, states, value, action, place in the
// client area (whose top left corner is origin on the screen).
void print_child(const Child& c, POINT origin) {
    std::printf("%ld %s \"%s\" [%s]", c.id, role_name(c.role), c.name.c_str(),
                state_names(c.state).c_str());
    if (c.has_value) std::printf(" value \"%s\"", c.value.c_str());
    if (!c.action.empty()) std::printf(" action \"%s\"", c.action.c_str());
    std::printf(" at %ld,%ld %ldx%ld\n", c.left - origin.x, c.top - origin.y, c.width, c.height);
}

int list(HWND window, IAccessible* client) {
    int faults = 0;
    Child self;
    if (!read_child(client, CHILDID_SELF, self)) {
        std::printf("FAIL the client area does not describe itself\n");
        return 1;
    }
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("client \"%s\" role %s, %ldx%ld", self.name.c_str(), role_name(self.role),
                self.width, self.height);
    std::printf(", at the window's client area: %s\n",
                self.left == origin.x && self.top == origin.y ? "yes" : "NO");
    if (self.left != origin.x || self.top != origin.y) ++faults;

    std::vector<Child> children;
    if (!read_children(client, children)) {
        std::printf("FAIL a child did not answer\n");
        return 1;
    }
    for (const Child& c : children) print_child(c, origin);
    VARIANT focus;
    VariantInit(&focus);
    const HRESULT focus_result = client->get_accFocus(&focus);
    if (focus_result == S_OK && focus.vt == VT_I4) std::printf("focus %ld\n", focus.lVal);
    else std::printf("focus elsewhere\n");

    // Each child's centre hits that child; navigation walks them in order.
    int agree = 0;
    for (const Child& c : children) {
        VARIANT hit;
        VariantInit(&hit);
        if (client->accHitTest(c.left + c.width / 2, c.top + c.height / 2, &hit) == S_OK &&
            hit.vt == VT_I4 && hit.lVal == c.id)
            ++agree;
        else std::printf("FAIL hit test at the centre of child %ld\n", c.id), ++faults;
    }
    VARIANT at;
    VariantInit(&at);
    LONG walked = 0;
    HRESULT step = client->accNavigate(NAVDIR_FIRSTCHILD, child_id(CHILDID_SELF), &at);
    while (step == S_OK && at.vt == VT_I4 && at.lVal == walked + 1) {
        ++walked;
        step = client->accNavigate(NAVDIR_NEXT, child_id(walked), &at);
    }
    VARIANT last;
    VariantInit(&last);
    client->accNavigate(NAVDIR_LASTCHILD, child_id(CHILDID_SELF), &last);
    const bool navigated =
        walked == static_cast<LONG>(children.size()) && last.vt == VT_I4 && last.lVal == walked;
    std::printf("hit test %d of %zu, navigation %s\n", agree, children.size(),
                navigated ? "in order" : "BROKEN");
    if (!navigated) ++faults;
    return faults == 0 ? 0 : 1;
}

// The id of the button of that name, 0 when there is none.
LONG button_named(IAccessible* client, const char* name) {
    std::vector<Child> children;
    if (!read_children(client, children)) return 0;
    for (const Child& c : children)
        if (c.role == ROLE_SYSTEM_PUSHBUTTON && c.name == name) return c.id;
    return 0;
}

int press(HWND window, IAccessible* client, int argc, char** argv) {
    const char* name = argv[0];
    const int watch_seconds =
        argc == 3 && std::strcmp(argv[1], "--watch") == 0 ? std::atoi(argv[2]) : 0;
    const LONG id = button_named(client, name);
    if (id == 0) {
        std::printf("FAIL no button \"%s\"\n", name);
        return 1;
    }
    const HRESULT result = client->accDoDefaultAction(child_id(id));
    if (FAILED(result)) {
        std::printf("refused \"%s\": 0x%08lx\n", name, static_cast<unsigned long>(result));
        return 3;
    }
    std::printf("pressed \"%s\"\n", name);
    // The wizard answers one call a frame and the run replaces one file a
    // frame: between two pages only the bar's value is asked for, so the
    // run is seen part-way. A failed value means another page.
    LONG bar = 0;
    std::string shown;
    const DWORD end = GetTickCount() + static_cast<DWORD>(watch_seconds) * 1000;
    while (watch_seconds > 0 && static_cast<LONG>(end - GetTickCount()) > 0) {
        if (bar == 0) {
            long count = 0;
            if (FAILED(client->get_accChildCount(&count))) break;
            for (LONG child = 1; child <= count && bar == 0; ++child) {
                VARIANT role;
                VariantInit(&role);
                if (client->get_accRole(child_id(child), &role) == S_OK && role.vt == VT_I4 &&
                    role.lVal == ROLE_SYSTEM_PROGRESSBAR)
                    bar = child;
            }
            Child found;
            if (bar != 0 && read_child(client, bar, found)) {
                POINT origin{0, 0};
                ClientToScreen(window, &origin);
                print_child(found, origin);
            }
            if (bar == 0 && button_named(client, "Finish") != 0) {
                std::printf("completed page\n");
                break;
            }
            continue;
        }
        BSTR text = nullptr;
        const HRESULT asked = client->get_accValue(child_id(bar), &text);
        const std::string value = text_of(asked, text);
        if (asked != S_OK) {
            bar = 0;
        } else if (value != shown) {
            std::printf("bar %s\n", value.c_str());
            shown = value;
        }
    }
    std::fflush(stdout);
    return 0;
}

int listen(const char* library, const char* stop_file) {
    HMODULE hook_library = LoadLibraryW(wide(library).c_str());
    FARPROC procedure =
        hook_library != nullptr ? GetProcAddress(hook_library, "screen_reader_event") : nullptr;
    if (procedure == nullptr) {
        std::printf("FAIL cannot load %s\n", library);
        return 1;
    }
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, hook_library,
                        reinterpret_cast<WINEVENTPROC>(reinterpret_cast<void*>(procedure)), 0, 0,
                        WINEVENT_INCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) {
        std::printf("FAIL SetWinEventHook\n");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    const std::wstring stop = wide(stop_file);
    for (int i = 0; i < 3000 && GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
    UnhookWinEvent(hook);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_reader_probe list | press <name> [options]\n");
        return 2;
    }
    if (std::strcmp(argv[1], "listen") == 0 && argc == 4) return listen(argv[2], argv[3]);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = find_window();
    if (window == nullptr) {
        std::printf("FAIL no wizard window\n");
        return 1;
    }
    IAccessible* client = client_of(window);
    if (client == nullptr) return 1;
    int rc = 2;
    if (std::strcmp(argv[1], "list") == 0) rc = list(window, client);
    else if (std::strcmp(argv[1], "press") == 0 && argc >= 3)
        rc = press(window, client, argc - 2, argv + 2);
    client->Release();
    CoUninitialize();
    std::fflush(stdout);
    return rc;
}
