#include <ostream>
#include <string>

#include "frame_fixture.h"
#include "support/system.h"

namespace {

RecordingApp* app_under_test = nullptr;
QMIO* make_recording_app() { return app_under_test; }
void forget_app(QMIO*) {}

class MainLoopTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        open_window();
        app = std::make_unique<RecordingApp>();
        app_under_test = app.get();
    }
    void TearDown() override {
        app.reset();
        FrameTest::TearDown();
    }
    std::unique_ptr<RecordingApp> app;
};

TEST_F(MainLoopTest, FirstFrameRunsBeforeAnyEventIsDispatched) {
    // The window's first paint is queued, but the first frame comes first.
    app->frame_limit = 2;
    EXPECT_EQ(frame::run_program({}, make_recording_app, forget_app), 0);
    EXPECT_EQ(app->log, (std::vector<std::string>{"frame", "redraw", "frame"}));
}

TEST_F(MainLoopTest, FalseFromTheFirstFrameEndsBeforeAnyDispatch) {
    app->frame_limit = 1;
    frame::run_program({}, make_recording_app, forget_app);
    EXPECT_EQ(app->log, (std::vector<std::string>{"frame"}));
    EXPECT_TRUE(backend->presents.empty());
}

TEST_F(MainLoopTest, CloseRequestIsSeenOnlyAtTheTopOfAnIteration) {
    // A close arriving during a pump is followed by one more present and one
    // more frame; the window stays until shut-down.
    backend->push_close();
    frame::ProgramRun run;
    run.start({}, make_recording_app);
    EXPECT_TRUE(run.step());
    EXPECT_TRUE(frame::context().app.close_requested);
    EXPECT_TRUE(backend->window_exists);
    EXPECT_EQ(app->frames, 2);
    EXPECT_EQ(backend->presents.size(), 1u);
    EXPECT_FALSE(run.step());
    EXPECT_EQ(app->frames, 2);
    run.finish(forget_app);
}

TEST_F(MainLoopTest, OnePresentPerPumpAndOnlyWhenSomethingIsDirty) {
    frame::ProgramRun run;
    run.start({}, make_recording_app);
    run.step();  // the new buffer is wholly dirty
    ASSERT_EQ(backend->presents.size(), 1u);
    EXPECT_EQ(backend->presents[0].x1, 639);
    EXPECT_EQ(backend->presents[0].y1, 479);
    run.step();
    run.step();
    EXPECT_EQ(backend->presents.size(), 1u);
    run.finish(forget_app);
}

TEST_F(MainLoopTest, IdlePumpWaitsButWorkInProgressNeverDoes) {
    frame::ProgramRun run;
    run.start({}, make_recording_app);
    run.step();  // something to present: no wait
    EXPECT_EQ(backend->waits, 0);
    run.step();  // nothing at all: waits for an event
    EXPECT_EQ(backend->waits, 1);
    frame::context().app.work_pending = true;
    run.step();
    EXPECT_EQ(backend->waits, 1);
    backend->push_key(platform::VKEY_ESCAPE);
    run.step();  // an event is already pending
    EXPECT_EQ(backend->waits, 1);
    run.finish(forget_app);
}

TEST_F(MainLoopTest, PaintWhileNotRunningDrawsNothing) {
    app->fill_on_redraw = true;
    backend->push_paint();
    QMIO::pump_messages();  // running is still false, as during start-up
    EXPECT_TRUE(std::find(app->log.begin(), app->log.end(), "redraw") == app->log.end());
}

TEST_F(MainLoopTest, PaintRedrawsAndForgetsLatchedInput) {
    QMIO::pump_messages();  // the window's first paint, while not running
    frame::context().app.running = true;
    KEYBOARD keyboard;
    MOUSE mouse;
    backend->push_key_char('A', 'a');
    backend->push_button(true);
    backend->push_paint();
    QMIO::pump_messages();  // a press ends a round: the paint comes with the next
    EXPECT_TRUE(app->log.empty());
    QMIO::pump_messages();
    EXPECT_EQ(app->log, (std::vector<std::string>{"redraw"}));
    uint8_t ch = 1;
    int key = 1;
    EXPECT_FALSE(keyboard.read(ch, key));
    bool down = true;
    mouse.get_left_button(down);
    EXPECT_FALSE(down);
}

TEST_F(MainLoopTest, RepeatedPaintRequestsRedrawOnceAfterTheInputOfTheSamePump) {
    QMIO::pump_messages();  // the window's first paint, while not running
    frame::context().app.running = true;
    KEYBOARD keyboard;
    backend->push_paint();
    backend->push_key_char('A', 'a');
    backend->push_paint();
    backend->push_restore();  // restored, then a paint request
    QMIO::pump_messages();
    EXPECT_EQ(app->log, (std::vector<std::string>{"redraw"}));
    // The key came before the one redraw, which forgot it.
    uint8_t ch = 1;
    int key = 1;
    EXPECT_FALSE(keyboard.read(ch, key));
}

// The classes of which one object at a time may live: the second ends the
// process, naming the class.
struct OneAtATime {
    const char* name;  // the class, as the message names it
    void (*declare_two)();
};

void PrintTo(const OneAtATime& one, std::ostream* out) { *out << one.name; }

template <typename Class>
void declare_two() {
    Class first;
    Class second;
}

class SingleInstance : public ::testing::TestWithParam<OneAtATime> {};

TEST_P(SingleInstance, ASecondObjectEndsTheProcessWithMinusOne) {
    EXPECT_EXIT(
        {
            frame::reset_state();
            platform::headless::select_fresh();
            GetParam().declare_two();
        },
        ::testing::ExitedWithCode(testing_support::EXIT_STATUS_MINUS_ONE),
        std::string("Error: Second ") + GetParam().name + " class declared\\.");
}

INSTANTIATE_TEST_SUITE_P(Classes, SingleInstance,
                         ::testing::Values(OneAtATime{"QMIO", declare_two<RecordingApp>},
                                           OneAtATime{"MOUSE", declare_two<MOUSE>},
                                           OneAtATime{"KEYBOARD", declare_two<KEYBOARD>}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(FrameTest, DestroyingTheApplicationClearsItsRegistration) {
    {
        RecordingApp first;
        EXPECT_EQ(frame::context().app.active_qmio, &first);
    }
    EXPECT_EQ(frame::context().app.active_qmio, nullptr);
    RecordingApp again;  // allowed once the first is gone
    EXPECT_EQ(frame::context().app.active_qmio, &again);
}

}  // namespace
