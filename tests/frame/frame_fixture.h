// A minimal application object that records what the main loop does to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/entry.h"
#include "frame/event_dispatch.h"
#include "frame/frame_state.h"
#include "frame/input.h"
#include "frame/qmio.h"
#include "platform/headless/headless.h"

// Gives frame tests a fresh headless backend and a recording application. FrameTest resets the
// shared frame state before a test runs, and surface() reads that same state, so a test and the
// code it drives work on one back buffer.
inline render::Surface& surface() { return frame::context().surface; }

class RecordingApp final : public QMIO {
public:
    void redraw_screen() override {
        log.push_back("redraw");
        if (fill_on_redraw) fill_screen(fill_colour);
    }
    bool run_frame() override {
        log.push_back("frame");
        ++frames;
        // The call that reaches the limit is logged too: with frame_limit 2 the first returns true
        // and the second false.
        return frames < frame_limit;
    }
    static void fill_screen(uint16_t colour) {
        render::Surface& s = frame::context().surface;
        for (int y = 0; y < s.screen_height; ++y)
            for (int x = 0; x < s.screen_width; ++x) *s.pixel_at(x, y) = colour;
        // Direct pixel writes mark nothing, so the whole screen is made dirty here for the next
        // present.
        s.dirty_x0 = 0;
        s.dirty_y0 = 0;
        s.dirty_x1 = static_cast<int16_t>(s.screen_width - 1);
        s.dirty_y1 = static_cast<int16_t>(s.screen_height - 1);
    }

    std::vector<std::string> log;
    int frames = 0;
    int frame_limit = 1000;
    bool fill_on_redraw = false;
    uint16_t fill_colour = 0x1234;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame::reset_state();
        backend = &platform::headless::select_fresh();
    }
    void TearDown() override { platform::set_backend(nullptr); }

    // Opens a window and back buffer without fonts (no folder needed).
    void open_window(int width = 640, int height = 480) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(backend->create_window("test", width, height, platform::Image{}));
        // Set by hand because this path bypasses open_graphics.
        frame::context().window.window = true;
        ASSERT_EQ(
            QMIO::allocate_back_buffer(static_cast<int16_t>(width), static_cast<int16_t>(height)),
            0);
        frame::context().surface.opening = false;
    }

    platform::headless::HeadlessBackend* backend = nullptr;
};
