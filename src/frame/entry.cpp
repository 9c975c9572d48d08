/*
 * Runs the application object from creation to destruction: start makes it and runs one frame,
 * step alternates pumping with frames until something ends the loop, and finish destroys it.
 */
#include "frame/entry.h"

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"

namespace frame {

void ProgramRun::start(const ProgramOptions& options, QMIO* (*make_app)()) {
    AppState& app = context().app;
    // Stored before make_app, so the application's constructor can already read them.
    app.options = options;
    app.exit_code = 0;
    app_object = make_app();
    // Set only after construction, since paint events call redraw_screen only while this is set.
    app.running = true;
    loop = app.active_qmio != nullptr && app.active_qmio->run_frame();
}

bool ProgramRun::step() {
    AppState& app = context().app;
    if (!loop) return false;
    // A stop asked for from outside (SIGTERM, a hang-up) ends the program
    // as closing the window does, between two frames.
    if (app.close_requested || platform::interruption() != 0) {
        loop = false;
        return false;
    }
    QMIO::pump_messages();
    if (!app.active_qmio->run_frame()) loop = false;
    return loop;
}

int ProgramRun::finish(void (*destroy_app)(QMIO*)) {
    AppState& app = context().app;
    loop = false;
    app.running = false;
    if (app_object != nullptr) destroy_app(app_object);
    app_object = nullptr;
    // Read after the destruction, so a code set by the destructor still counts.
    return app.exit_code;
}

int run_program(const ProgramOptions& options, QMIO* (*make_app)(), void (*destroy_app)(QMIO*)) {
    ProgramRun run;
    run.start(options, make_app);
    while (run.step()) {
    }
    return run.finish(destroy_app);
}

}  // namespace frame
