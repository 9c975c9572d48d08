// Windows only: the client area's IAccessible answering from a page
// description (roles, names, states, values, the press that becomes an
// event), and the events that tell screen readers of a change, caught by a
// recorder in place of NotifyWinEvent.
#include <windows.h>
// windows.h leads; oleacc.h needs its types.
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/event_queue.h"
#include "platform/platform.h"
#include "platform/win32/page_accessible.h"
#include "platform/win32/page_announcer.h"

namespace {

using platform::Event;
using platform::EventQueue;
using platform::EventType;
using platform::PageDescription;
using platform::PagePart;
using platform::PagePartKind;
using platform::win32::PageAccessible;
using platform::win32::PageAnnouncer;

// Builds one part for the fake pages. The place on the screen follows from control: every part
// shares x 100 and the y is 20 * control + 100, so control 3 lies at y 160 and control 4 right
// below it at 180. A text keeps control -1 and lands at y 80, above the buttons. The navigation
// test depends on these places.
PagePart part(PagePartKind kind, const char* name, const char* value = "", int control = -1,
              bool enabled = true, bool is_default = false) {
    PagePart p;
    p.kind = kind;
    // snprintf cuts a text that is too long and still ends it with a NUL, so the fixed arrays hold
    // a proper string.
    std::snprintf(p.name, sizeof p.name, "%s", name);
    std::snprintf(p.value, sizeof p.value, "%s", value);
    p.control = control;
    p.enabled = enabled;
    p.is_default = is_default;
    p.x = 100;
    p.y = 20 * control + 100;
    p.width = 80;
    p.height = 20;
    return p;
}

// The ready page as the wizard describes it, shortened.
PageDescription ready_page() {
    PageDescription page;
    // The page number is what tells this page from updating_page(), which has 3. A part's child id
    // is its index plus one, so the text is child 1, Back is 2 and Next is 3.
    page.page = 2;
    page.parts[page.count++] = part(PagePartKind::text, "Current version:");
    page.parts[page.count++] = part(PagePartKind::button, "< Back", "", 3);
    page.parts[page.count++] = part(PagePartKind::button, "Next >", "", 4, true, true);
    return page;
}

// Two results differ only in the value of child 2, the bar, so describing one after the other is a
// change of value and not of page. No button here is the default one.
PageDescription updating_page(const char* percent) {
    PageDescription page;
    page.page = 3;
    page.parts[page.count++] = part(PagePartKind::text, "Updating...");
    page.parts[page.count++] = part(PagePartKind::progress_bar, "Updating...", percent);
    page.parts[page.count++] = part(PagePartKind::button, "Exit", "", 0);
    return page;
}

// Child ids travel as VT_I4 variants: CHILDID_SELF, which is 0, means the client area itself, and
// parts count from 1.
VARIANT child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A text answer as UTF-8 with its result: "<hr>:<text>".
std::string text(HRESULT result, BSTR value) {
    // The result stands in front of the text, so one comparison checks both, and a refusal shows
    // as its number with nothing after the colon.
    std::string out = std::to_string(static_cast<long>(result)) + ":";
    if (value != nullptr) {
        char bytes[1200] = {};
        // The length -1 converts up to and including the terminator, so bytes can be appended as a
        // C string. The caller of an IAccessible getter owns the BSTR, which is why it is freed
        // here.
        WideCharToMultiByte(CP_UTF8, 0, value, -1, bytes, sizeof bytes, nullptr, nullptr);
        out += bytes;
        SysFreeString(value);
    }
    return out;
}

// The answer text() gives for a success: S_OK is 0, so ok("Press") is "0:Press".
std::string ok(const char* answer) {
    return std::to_string(static_cast<long>(S_OK)) + ":" + answer;
}

// The object under test gets the addresses of the fixture's own page and events. A test changes
// page in place and the next call answers from the new description; a press shows up in events.
class ClientObject : public ::testing::Test {
protected:
    ClientObject() : object(new PageAccessible(nullptr, &page, &events)) {}
    // A COM object is let go through its reference count, so the fixture gives back its reference
    // with Release and does not delete the object.
    ~ClientObject() override { object->Release(); }

    LONG role(LONG id) {
        VARIANT v;
        EXPECT_EQ(object->get_accRole(child(id), &v), S_OK);
        return v.lVal;
    }
    LONG state(LONG id) {
        VARIANT v;
        EXPECT_EQ(object->get_accState(child(id), &v), S_OK);
        return v.lVal;
    }
    std::string name(LONG id) {
        BSTR b = nullptr;
        const HRESULT r = object->get_accName(child(id), &b);
        return text(r, b);
    }
    std::string value(LONG id) {
        BSTR b = nullptr;
        const HRESULT r = object->get_accValue(child(id), &b);
        return text(r, b);
    }
    std::string action(LONG id) {
        BSTR b = nullptr;
        const HRESULT r = object->get_accDefaultAction(child(id), &b);
        return text(r, b);
    }

    // page and events stand before object because members are constructed in this order: both
    // exist by the time the object is given their addresses.
    PageDescription page = ready_page();
    EventQueue events;
    PageAccessible* object;
};

TEST_F(ClientObject, EachPartIsAChildWithItsRoleNameStateAndValue) {
    long count = 0;
    ASSERT_EQ(object->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(role(1), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(name(1), ok("Current version:"));
    EXPECT_EQ(state(1), STATE_SYSTEM_READONLY);
    EXPECT_EQ(role(2), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(name(3), ok("Next >"));
    EXPECT_EQ(action(3), ok("Press"));
    // No window has the keyboard here, so nothing is focused.
    EXPECT_EQ(state(3), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT);
    EXPECT_EQ(state(2), STATE_SYSTEM_FOCUSABLE);
    // Texts and buttons have no value; a child that is not there is refused.
    EXPECT_EQ(value(1), std::to_string(static_cast<long>(DISP_E_MEMBERNOTFOUND)) + ":");
    EXPECT_EQ(name(4), std::to_string(static_cast<long>(E_INVALIDARG)) + ":");
    IDispatch* simple = nullptr;
    // S_FALSE with a null pointer is how IAccessible says that a child is a simple element without
    // an object of its own; callers go on asking the parent with the child's id.
    EXPECT_EQ(object->get_accChild(child(2), &simple), S_FALSE);
    EXPECT_EQ(simple, nullptr);

    // The object keeps its pointer to page, so child 2 turns from the Back button into the bar
    // without any call to the object.
    page = updating_page("41%");
    EXPECT_EQ(role(2), ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_EQ(value(2), ok("41%"));
    EXPECT_EQ(action(2), std::to_string(static_cast<long>(DISP_E_MEMBERNOTFOUND)) + ":");

    // The path is UTF-8 in the description, UTF-16 in the BSTR and UTF-8 again after text(), so
    // the Cyrillic folder name must survive both conversions.
    page.parts[1] = part(PagePartKind::folder_box, "", "C:\\Игры\\Stadiora");
    EXPECT_EQ(role(2), ROLE_SYSTEM_TEXT);
    EXPECT_EQ(value(2), ok("C:\\Игры\\Stadiora"));  // the folder as held, not as drawn
    EXPECT_EQ(state(2), STATE_SYSTEM_FOCUSABLE);
}

TEST_F(ClientObject, ADisabledButtonIsUnavailableAndCannotBePressed) {
    page.parts[1].enabled = false;
    EXPECT_EQ(state(2), STATE_SYSTEM_UNAVAILABLE);
    // Two kinds of refusal: E_FAIL for a button that has an action but is disabled,
    // DISP_E_MEMBERNOTFOUND for a child that has no action at all. Neither may leave an event
    // behind.
    EXPECT_EQ(object->accDoDefaultAction(child(2)), E_FAIL);
    EXPECT_EQ(object->accDoDefaultAction(child(1)), DISP_E_MEMBERNOTFOUND);  // a text
    EXPECT_EQ(object->accDoDefaultAction(child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(events.idle());
}

TEST_F(ClientObject, APressWaitsInTheQueueAsAnEventForTheNextFrame) {
    EXPECT_EQ(object->accDoDefaultAction(child(3)), S_OK);
    ASSERT_TRUE(events.ready());
    Event event;
    ASSERT_TRUE(events.take(event));
    EXPECT_EQ(event.type, EventType::activate);
    // Child 3 is the third part, Next, which ready_page() built with control 4. The event carries
    // that control and not the child id.
    EXPECT_EQ(event.key, 4);  // the slot, which the page machine fires
    EXPECT_FALSE(events.take(event));
}

TEST_F(ClientObject, NavigationWalksThePartsInReadingOrder) {
    VARIANT at;
    ASSERT_EQ(object->accNavigate(NAVDIR_FIRSTCHILD, child(CHILDID_SELF), &at), S_OK);
    EXPECT_EQ(at.lVal, 1);
    ASSERT_EQ(object->accNavigate(NAVDIR_NEXT, child(1), &at), S_OK);
    EXPECT_EQ(at.lVal, 2);
    ASSERT_EQ(object->accNavigate(NAVDIR_PREVIOUS, child(2), &at), S_OK);
    EXPECT_EQ(at.lVal, 1);
    // At either end the answer is S_FALSE with an empty variant, so a caller that walks the parts
    // knows where to stop.
    EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, child(3), &at), S_FALSE);
    EXPECT_EQ(at.vt, VT_EMPTY);
    EXPECT_EQ(object->accNavigate(NAVDIR_PREVIOUS, child(1), &at), S_FALSE);
    ASSERT_EQ(object->accNavigate(NAVDIR_LASTCHILD, child(CHILDID_SELF), &at), S_OK);
    EXPECT_EQ(at.lVal, 3);
    // On the screen: Back stands above Next here (part() places by control).
    ASSERT_EQ(object->accNavigate(NAVDIR_DOWN, child(2), &at), S_OK);
    EXPECT_EQ(at.lVal, 3);
    // The text at y 80 is the nearest part above Back at y 160.
    ASSERT_EQ(object->accNavigate(NAVDIR_UP, child(2), &at), S_OK);
    EXPECT_EQ(at.lVal, 1);
    // All parts share one column at x 100, so nothing lies to the right.
    EXPECT_EQ(object->accNavigate(NAVDIR_RIGHT, child(2), &at), S_FALSE);
}

// A screen reader may hold its reference longer than the window lives. After disconnect() the
// object must refuse calls and queue nothing, though the page it was given still exists here.
TEST_F(ClientObject, AnObjectWhoseWindowIsGoneAnswersNotConnected) {
    object->disconnect();
    long count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(object->accDoDefaultAction(child(3)), CO_E_OBJNOTCONNECTED);
    EXPECT_TRUE(events.idle());
}

TEST_F(ClientObject, AnswersAsIAccessibleIDispatchAndIUnknown) {
    void* answer = nullptr;
    ASSERT_EQ(object->QueryInterface(platform::win32::ACCESSIBLE_IID, &answer), S_OK);
    // A successful QueryInterface adds a reference, which is given back at once so that the
    // fixture's own Release stays the last one.
    static_cast<IUnknown*>(answer)->Release();
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, &answer), S_OK);
    static_cast<IUnknown*>(answer)->Release();
    EXPECT_EQ(object->QueryInterface(IID_IStream, &answer), E_NOINTERFACE);
    // answer still held the pointer from the call before, so null here shows that a refused
    // QueryInterface clears it.
    EXPECT_EQ(answer, nullptr);
}

// ---------------------------------------------------------------- events

struct Raised {
    DWORD event;
    LONG object;
    LONG child;
};
// record() is a free function with no fixture to write to, so the events are collected at file
// level.
std::vector<Raised> raised;
void record(DWORD event, HWND, LONG object, LONG child) {
    raised.push_back({event, object, child});
}

// Gives the events in the order raised, each with its child id, as in "reorder 0, focus 3"; no
// events give an empty string.
std::string names(const std::vector<Raised>& events) {
    std::string out;
    for (const Raised& r : events) {
        if (!out.empty()) out += ", ";
        out += r.event == EVENT_OBJECT_REORDER       ? "reorder"
               : r.event == EVENT_OBJECT_FOCUS       ? "focus"
               : r.event == EVENT_OBJECT_VALUECHANGE ? "value"
               : r.event == EVENT_OBJECT_NAMECHANGE  ? "name"
                                                     : "other";
        out += " " + std::to_string(r.child);
        if (r.object != OBJID_CLIENT) out += " (not the client area)";
    }
    return out;
}

class PageEvents : public ::testing::Test {
protected:
    PageEvents() {
        // The list outlives each test, so what an earlier one raised is dropped first.
        raised.clear();
        announcer.sink = record;
    }
    // Describes a page as the backend does, at a given time.
    std::string describe(const PageDescription& page, uint64_t ms, bool focused = true) {
        // Returns only what this call raised. The page is then kept as before for the next call,
        // so the order of calls in a test matters; the first call compares with an empty
        // description. Time is an argument, so no test has to wait.
        raised.clear();
        announcer.described(window, before, page, focused, ms);
        before = page;
        return names(raised);
    }

    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    PageAnnouncer announcer;
    PageDescription before;
};

TEST_F(PageEvents, ANewPageReordersTheChildrenAndFocusesItsDefaultButton) {
    EXPECT_EQ(describe(ready_page(), 0), "reorder 0, focus 3");
    // The same page again tells nothing.
    EXPECT_EQ(describe(ready_page(), 10), "");
    // A page without a default button focuses the client area itself.
    EXPECT_EQ(describe(updating_page("0%"), 20), "reorder 0, focus 0");
    // Without the keyboard the focus is not moved.
    EXPECT_EQ(describe(ready_page(), 30, false), "reorder 0");
}

TEST_F(PageEvents, TheBarsValueIsToldAtMostFourTimesASecond) {
    EXPECT_EQ(describe(updating_page("0%"), 1000), "reorder 0, focus 0");
    // The first growth is told at once: a short run may end within the interval.
    EXPECT_EQ(describe(updating_page("2%"), 1010), "value 2");
    // 1150 is 140 ms after the value told at 1010, so this one is held back; 1260 is the full 250
    // ms after it.
    EXPECT_EQ(describe(updating_page("4%"), 1150), "");
    EXPECT_EQ(describe(updating_page("6%"), 1260), "value 2");
    EXPECT_EQ(describe(updating_page("8%"), 1400), "");
    // What was held back is told with a later frame, even at the same value.
    EXPECT_EQ(describe(updating_page("8%"), 1510), "value 2");
    // Nothing is held back any more, so the same value stays untold although 390 ms have passed.
    EXPECT_EQ(describe(updating_page("8%"), 1900), "");
    // Frames every 10 ms for 2 s: at most 8 values told.
    int told = 0;
    // The percentage grows every 25 ms, from 10 to 89, so there is nearly always something new to
    // tell. With one value every 250 ms they fall at 2000, 2250 and so on up to 3750, which makes
    // 8.
    for (int ms = 0; ms < 2000; ms += 10) {
        char percent[8];
        std::snprintf(percent, sizeof percent, "%d%%", 10 + ms / 25);
        if (!describe(updating_page(percent), 2000 + static_cast<uint64_t>(ms)).empty()) ++told;
    }
    EXPECT_GE(told, 7);
    EXPECT_LE(told, 8);
}

TEST_F(PageEvents, TheFolderBoxsValueIsToldAsItIsTyped) {
    PageDescription folder;
    folder.page = 8;
    folder.parts[folder.count++] = part(PagePartKind::folder_box, "", "c:\\st01demo");
    folder.parts[folder.count++] = part(PagePartKind::button, "Next >", "", 3);
    // Neither part is a default button, yet the focus goes to the folder box, child 1, and not to
    // the client area.
    EXPECT_EQ(describe(folder, 0), "reorder 0, focus 1");
    std::snprintf(folder.parts[0].value, sizeof folder.parts[0].value, "c:\\st01dem");
    // Only the text changed, by one character, so the page counts as the same: no reorder and no
    // new focus.
    EXPECT_EQ(describe(folder, 5), "value 1");
}

}  // namespace
