// A wizard run on the headless backend with its own working folder and its
// own registry folder, and a game installation the test can shape.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/frame_state.h"
#include "install/registry.h"
#include "support/program.h"
#include "support/system.h"
#include "wizard/messages.h"
#include "wizard/updater.h"

namespace wizard_test {

namespace fs = std::filesystem;

// A registry of the test's own for the lifetime of the object.
using RegistryFolder = testing_support::ScopedRegistry;

class WizardTest : public ::testing::Test {
protected:
    WizardTest() : registry(registry_root.path()), working(work.path()) {
        testing_support::copy_fonts(work.path());
    }

    // A game folder with its executable and a key pointing at it.
    fs::path install_game(const std::string& version = "Version 3.9.60") {
        const fs::path folder = game.path() / "Stadiora";
        fs::create_directories(folder);
        std::ofstream(folder / "st0102.exe") << "MZ";
        EXPECT_TRUE(registry_write(PRODUCT_KEY_NAME, "Version", version.c_str()));
        EXPECT_TRUE(registry_write(PRODUCT_KEY_NAME, "Location", folder.string().c_str()));
        return folder;
    }

    // Start-up, then frames until the language page has passed on by itself.
    void start() {
        program.start();
        ASSERT_TRUE(program.run_until([&] { return updater().page != PAGE_LANGUAGE; }, 5));
    }

    UPDATER& updater() { return program.updater(); }
    platform::headless::HeadlessBackend& backend() { return program.backend(); }

    // Shows a page the way the page machine does.
    void show(int16_t page) {
        updater().page = page;
        updater().redraw_screen();
    }

    void key(int virtual_key, uint8_t ch = 0) {
        if (ch != 0) backend().push_key_char(virtual_key, ch);
        else backend().push_key(virtual_key);
    }

    // Press at one point, release at another, one frame each.
    void press_release(int x0, int y0, int x1, int y1) {
        backend().push_mouse_move(x0, y0);
        backend().push_button(true);
        program.frame();
        backend().push_mouse_move(x1, y1);
        backend().push_button(false);
        program.frame();
    }

    const WIDGET& slot(int index) {
        const WIDGET* widget = updater().widgets[index];
        EXPECT_NE(widget, nullptr) << "slot " << index;
        static const WIDGET none{};
        return widget != nullptr ? *widget : none;
    }

    testing_support::TempFolder work;
    testing_support::TempFolder registry_root;
    testing_support::TempFolder game;
    RegistryFolder registry;
    testing_support::WorkingFolder working;
    testing_support::TestProgram program;
};

}  // namespace wizard_test
