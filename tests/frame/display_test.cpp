/*
 * Checks the back buffer, its dirty rectangle and the life of the window against the headless
 * backend. The pixel tests write straight into the shared surface, call present and compare what
 * arrived in the backend. The dirty bounds are inclusive, and -1 in them means there is nothing to
 * present.
 */
#include "frame_fixture.h"

namespace {

// The stride counts bytes and a pixel takes two, hence the halving: at width 5 the stride is 12,
// so row y starts at index 6 * y.
uint16_t& back_pixel(int x, int y) { return surface().back_buffer[y * surface().stride / 2 + x]; }

TEST_F(FrameTest, StrideRoundsOddWidthsUpToFourBytes) {
    // Two bytes per pixel, rounded up to a multiple of four: 641 needs 1282 and gets 1284, and 3
    // needs 6 and gets 8.
    struct Case {
        int16_t width;
        int32_t stride;
    } cases[] = {{640, 1280}, {641, 1284}, {1, 4}, {3, 8}};
    for (const Case& c : cases) {
        ASSERT_EQ(QMIO::allocate_back_buffer(c.width, 2), 0);
        EXPECT_EQ(surface().stride, c.stride) << c.width;
        EXPECT_EQ(surface().dirty_x1, c.width - 1);
        EXPECT_EQ(surface().dirty_y1, 1);
    }
    QMIO::close_graphics();
}

TEST_F(FrameTest, PresentCopiesExactlyTheDirtyRectangleAndEmptiesIt) {
    open_window(5, 4);  // odd width: rows carry two unseen bytes
    QMIO::present();    // the new buffer is black and wholly dirty
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) back_pixel(x, y) = 0x7C00;
    // Writing through back_pixel does not touch the dirty bounds, so they are set by hand.
    surface().dirty_x0 = 1;
    surface().dirty_x1 = 3;
    surface().dirty_y0 = 2;
    surface().dirty_y1 = 3;
    QMIO::present();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // No upper test on y is needed: dirty_y1 is 3, the last of the four rows.
            const bool inside = x >= 1 && x <= 3 && y >= 2;
            EXPECT_EQ(backend->pixel(x, y), inside ? 0x7C00 : 0) << x << "," << y;
        }
    EXPECT_EQ(surface().dirty_x0, -1);
    EXPECT_EQ(surface().dirty_y1, -1);

    const size_t calls = backend->presents.size();
    QMIO::present();  // nothing dirty: no platform call at all
    EXPECT_EQ(backend->presents.size(), calls);
    QMIO::close_graphics();
}

TEST_F(FrameTest, PresentIgnoresBitFifteen) {
    open_window(2, 1);
    // Bit fifteen is set here; without it the value is 0x7FE0.
    back_pixel(0, 0) = 0xFFE0;
    QMIO::present();
    EXPECT_EQ(backend->pixel(0, 0), 0x7FE0);
    QMIO::close_graphics();
}

TEST_F(FrameTest, RestoreRemakesABlackWhollyDirtyBuffer) {
    open_window(8, 6);
    RecordingApp app;
    app.fill_on_redraw = true;
    frame::context().app.running = true;
    KEYBOARD keyboard;
    back_pixel(3, 3) = 0x1111;
    // Empties the dirty rectangle, so the full bounds seen later must come from the restore.
    QMIO::present();
    backend->push_minimise();
    backend->push_key(platform::VKEY_RETURN);
    backend->push_restore();               // restored, then paint
    frame::context().app.running = false;  // see the buffer the restore made, before any redraw
    platform::Event event;
    while (backend->next_event(event)) {
        frame::dispatch_event(event);
        if (event.type == platform::EventType::restored) {
            EXPECT_EQ(back_pixel(3, 3), 0);
            EXPECT_EQ(surface().dirty_x0, 0);
            EXPECT_EQ(surface().dirty_x1, 7);
            EXPECT_EQ(surface().dirty_y1, 5);
            // Running again in time for the paint that follows, which would otherwise draw nothing
            // and leave the log empty.
            frame::context().app.running = true;
        }
    }
    EXPECT_EQ(app.log, (std::vector<std::string>{"redraw"}));
    uint8_t ch = 0;
    int key = 0;
    EXPECT_FALSE(keyboard.read(ch, key));  // the paint forgot the key
}

TEST_F(FrameTest, OpenGraphicsFitsTheWindowIntoASmallDesktop) {
    backend->desktop = {600, 400};
    backend->border_x = 4;
    backend->border_y = 4;
    backend->caption = 20;
    // No fonts are found here, but window and buffer come first.
    QMIO::open_graphics(640, 480, "small", nullptr);
    // Two borders of 4 leave 592 of the width; the caption of 20 and two borders leave 372 of the
    // height.
    EXPECT_EQ(QMIO::screen_width(), 600 - 8);
    EXPECT_EQ(QMIO::screen_height(), 400 - 24 - 4);
    EXPECT_EQ(backend->client.width, 592);
    EXPECT_TRUE(QMIO::graphics_ready());
    QMIO::close_graphics();
    EXPECT_FALSE(QMIO::graphics_ready());
    EXPECT_FALSE(backend->window_exists);
}

TEST_F(FrameTest, RefusedWindowLeavesGraphicsNotReady) {
    backend->refuse_window = true;
    EXPECT_EQ(QMIO::open_graphics(640, 480, "t", nullptr), 1);
    EXPECT_TRUE(frame::context().surface.opening);
    EXPECT_FALSE(QMIO::graphics_ready());
}

TEST_F(FrameTest, TitleIsSetOnlyWhileTheWindowExists) {
    QMIO::set_title("before");
    open_window();
    QMIO::set_title("during");
    QMIO::close_graphics();
    QMIO::set_title("after");
    // The title "test" comes from the fixture creating the window; the calls made before and after
    // its life leave no trace.
    EXPECT_EQ(backend->titles, (std::vector<std::string>{"test", "during"}));
}

}  // namespace
