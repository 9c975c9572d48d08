// The client area as screen readers see it: an IAccessible (Microsoft Active
// Accessibility) answering from the page description the program gave last.
// Each part of the page is a simple child (child id = its place in reading
// order, from 1). Pressing a button queues an activate event; the program
// fires it in its next frame, as it does a click.
#pragma once

#include <windows.h>
// windows.h leads; oleacc.h needs its types.
#include <oleacc.h>

#include "platform/event_queue.h"
#include "platform/platform.h"

namespace platform::win32 {

// IAccessible's interface id, defined here rather than taken from the import
// library: with that one Wine's marshaller answers E_NOINTERFACE.
extern const IID ACCESSIBLE_IID;

class PageAccessible final : public IAccessible {
public:
    // window: where the page is (screen positions, focus, the title);
    // page and events: the backend's, which outlive this object's use.
    PageAccessible(HWND window, const PageDescription* page, EventQueue* events);
    PageAccessible(const PageAccessible&) = delete;
    PageAccessible& operator=(const PageAccessible&) = delete;

    // The window is going: from now on every question fails, as COM
    // expects of an object whose source is gone.
    void disconnect();

    // The child that has the keyboard: the default button, else the folder
    // box; 0 (CHILDID_SELF) when neither is on the page.
    static LONG focus_child(const PageDescription& page);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* bad_argument) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~PageAccessible() = default;  // through Release only

    // The part a child id names, null for CHILDID_SELF; false when the id
    // names nothing on the page now.
    bool part_of(const VARIANT& child, const PagePart*& part) const;
    bool window_focused() const;
    // The child id of the part nearest in one direction from a part.
    LONG nearest_towards(long direction, const PagePart& from) const;

    LONG references = 1;
    HWND window;
    const PageDescription* page;
    EventQueue* events;
};

}  // namespace platform::win32
