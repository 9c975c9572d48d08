#include "frame/qmio.h"

#include <cstdlib>

#include "frame/event_dispatch.h"
#include "frame/frame_state.h"
#include "platform/platform.h"

QMIO::QMIO() {
    frame::AppState& app = frame::context().app;
    if (app.active_qmio != nullptr) {
        message_box("Error", "Second QMIO class declared.");
        std::exit(-1);
    }
    app.active_qmio = this;
}

QMIO::~QMIO() {
    close_graphics();
    frame::AppState& app = frame::context().app;
    if (app.active_qmio == this) app.active_qmio = nullptr;
}

const ProgramOptions& QMIO::get_options() { return frame::context().app.options; }

void QMIO::message_box(const char* caption, const char* text) {
    frame::context().backend().message_box(caption, text);
}

void QMIO::set_exit_code(int code) { frame::context().app.exit_code = code; }

void QMIO::run_next_frame_at_once() { frame::context().app.work_pending = true; }

void QMIO::run_next_frame_within(int ms) {
    frame::AppState& app = frame::context().app;
    if (ms <= 0) app.work_pending = true;
    else if (app.frame_due_ms == platform::WAIT_FOREVER || ms < app.frame_due_ms)
        app.frame_due_ms = ms;
}

int QMIO::take_activated_control() {
    int32_t& activated = frame::context().input.activated_control;
    const int control = activated;
    activated = -1;
    return control;
}

void QMIO::describe_page(const platform::PageDescription& page) {
    frame::context().backend().describe_page(page);
}

void QMIO::pump_messages() {
    frame::Context& context = frame::context();
    frame::AppState& app = context.app;
    platform::Backend& backend = context.backend();
    backend.pump_started();
    // Nothing to do and nothing to show: sleep until the user does something
    // instead of spinning, or until the frame the application said is due
    // (a retry); work in progress never waits.
    const bool idle = !app.work_pending && context.surface.dirty_x0 == -1;
    const int due_ms = app.frame_due_ms;
    app.work_pending = false;
    app.frame_due_ms = platform::WAIT_FOREVER;
    if (idle && !backend.event_pending()) backend.wait_event(due_ms);

    // A press ends the round: a press and its release in one round (a tap,
    // a fast click, a tool or remote desktop sending both at once) would
    // cancel out before any frame saw the button down. The frame sees the
    // press where it happened; the release and anything after it come with
    // the next round, which does not wait since they are pending.
    platform::Event event;
    while (backend.event_pending()) {
        if (!backend.next_event(event)) continue;
        frame::dispatch_event(event);
        if (event.type == platform::EventType::button_down) break;
    }
    present();
}
