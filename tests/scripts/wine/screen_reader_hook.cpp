// What a screen reader's in-process hook hears: a WinEvent hook procedure
// (SetWinEventHook with WINEVENT_INCONTEXT) that the system loads into the
// wizard's process. For each event on a client area it reads the child the
// event names, as a reader does to speak it, and appends one line to the
// file beside this library ("<library>.log"):
//   reorder 0 | focus <child> "<name>" | value <child> "<value>" | name <child> "<name>"
#include <windows.h>
// windows.h leads; oleacc.h needs its types.
#include <oleacc.h>

#include <cstdio>

namespace {

void append(const char* line) {
    static char path[MAX_PATH + 8];
    if (path[0] == '\0') {
        HMODULE self = nullptr;
        GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&append), &self);
        char module[MAX_PATH] = {};
        GetModuleFileNameA(self, module, MAX_PATH);
        std::snprintf(path, sizeof path, "%s.log", module);
    }
    FILE* file = std::fopen(path, "ab");
    if (file == nullptr) return;
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
}

// The name or value of the child the event names, in UTF-8.
void read_child(HWND window, LONG object, LONG child, bool value, char* out, size_t capacity) {
    out[0] = '\0';
    IAccessible* accessible = nullptr;
    VARIANT which;
    VariantInit(&which);
    if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                         static_cast<DWORD>(child), &accessible, &which)) ||
        accessible == nullptr)
        return;
    BSTR text = nullptr;
    const HRESULT result =
        value ? accessible->get_accValue(which, &text) : accessible->get_accName(which, &text);
    if (result == S_OK && text != nullptr)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out, static_cast<int>(capacity), nullptr,
                            nullptr);
    if (text != nullptr) SysFreeString(text);
    accessible->Release();
}

}  // namespace

extern "C" __declspec(dllexport) void CALLBACK
    screen_reader_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                        DWORD) {
    if (object != OBJID_CLIENT) return;
    char text[1200];
    char line[1300];
    switch (event) {
    case EVENT_OBJECT_REORDER: std::snprintf(line, sizeof line, "reorder %ld", child); break;
    case EVENT_OBJECT_FOCUS:
        read_child(window, object, child, false, text, sizeof text);
        std::snprintf(line, sizeof line, "focus %ld \"%s\"", child, text);
        break;
    case EVENT_OBJECT_VALUECHANGE:
        read_child(window, object, child, true, text, sizeof text);
        std::snprintf(line, sizeof line, "value %ld \"%s\"", child, text);
        break;
    case EVENT_OBJECT_NAMECHANGE:
        read_child(window, object, child, false, text, sizeof text);
        std::snprintf(line, sizeof line, "name %ld \"%s\"", child, text);
        break;
    default: return;
    }
    append(line);
}
