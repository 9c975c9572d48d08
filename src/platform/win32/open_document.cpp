#include "platform/win32/open_document.h"

#include <windows.h>
#include <exdisp.h>
#include <objbase.h>
#include <oleauto.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/path_text.h"

namespace platform::win32 {

namespace {

// Holds one COM interface and releases it.
template <typename Interface>
class Held {
public:
    Held() = default;
    ~Held() {
        if (pointer != nullptr) pointer->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface* operator->() const { return pointer; }
    Interface** out() { return &pointer; }
    void** out_void() { return reinterpret_cast<void**>(&pointer); }
    explicit operator bool() const { return pointer != nullptr; }

private:
    Interface* pointer = nullptr;
};

// The desktop's shell (the process that shows the desktop, running as the
// player) reached through its window: its folder view's Application object
// starts programs in that process.
bool open_through_desktop(const std::wstring& path) {
    Held<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.out_void())))
        return false;
    VARIANT location;
    VariantInit(&location);
    long window = 0;
    Held<IDispatch> desktop;
    if (windows->FindWindowSW(&location, &location, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktop.out()) != S_OK ||
        !desktop)
        return false;
    Held<IServiceProvider> services;
    Held<IShellBrowser> browser;
    Held<IShellView> view;
    Held<IDispatch> background;
    Held<IShellFolderViewDual> folder_view;
    Held<IDispatch> application;
    Held<IShellDispatch2> shell;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.out_void())) ||
        FAILED(
            services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.out_void())) ||
        FAILED(browser->QueryActiveShellView(view.out())) ||
        FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.out_void())) ||
        FAILED(background->QueryInterface(IID_IShellFolderViewDual, folder_view.out_void())) ||
        FAILED(folder_view->get_Application(application.out())) ||
        FAILED(application->QueryInterface(IID_IShellDispatch2, shell.out_void())))
        return false;
    BSTR file = SysAllocString(path.c_str());
    BSTR verb = SysAllocString(L"open");
    if (file == nullptr || verb == nullptr) {
        SysFreeString(file);
        SysFreeString(verb);
        return false;
    }
    VARIANT none;
    VariantInit(&none);
    VARIANT operation;
    VariantInit(&operation);
    operation.vt = VT_BSTR;
    operation.bstrVal = verb;
    VARIANT show;
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    const HRESULT result = shell->ShellExecute(file, none, none, operation, show);
    SysFreeString(file);
    SysFreeString(verb);
    return SUCCEEDED(result);
}

// This process's own shell call; the viewer runs with its rights. It must
// have started before the call returns: the program ends right after.
bool open_here(const std::wstring& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != 0;
}

}  // namespace

OpenedBy open_document(const char* path, bool desktop_first) {
    std::wstring wide;
    // The shell's parsing wants '\' and no "\\?\" form.
    if (!path_to_plain_wide(path, wide) || wide.empty()) return OpenedBy::nobody;
    // The shell's objects and the association's COM servers want a
    // single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    OpenedBy opened = OpenedBy::nobody;
    if (desktop_first && open_through_desktop(wide)) opened = OpenedBy::desktop_shell;
    else if (open_here(wide)) opened = OpenedBy::this_process;
    if (SUCCEEDED(com)) CoUninitialize();
    return opened;
}

}  // namespace platform::win32
