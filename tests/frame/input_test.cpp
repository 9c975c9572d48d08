/*
 * Follows keys, mouse events and cursor changes from the headless backend to KEYBOARD and MOUSE.
 * The event tests push input, pump the messages and then read what was latched. Reading a key uses
 * it up, while the mouse position stays until the next move.
 */
#include "frame_fixture.h"

namespace {

TEST(KeyTable, TranslatesOnlyTheKeysTheProgramNames) {
    // An expected 0 means the key has no code in the program. Neighbours differ: 120 gives KEY_F9
    // but 121 gives 0, and 107 gives KEY_PLUS while the main plus key, 187, gives 0.
    struct Case {
        int virtual_key;
        int expected;
    } cases[] = {
        {37, KEY_LEFT},
        {39, KEY_RIGHT},
        {8, KEY_BACKSPACE},
        {46, KEY_DELETE},
        {27, KEY_ESCAPE},
        {13, KEY_ENTER},
        {9, KEY_TAB},
        {45, KEY_INSERT},
        {107, KEY_PLUS},
        {109, KEY_MINUS},
        {112, KEY_F1},
        {120, KEY_F9},
        {121, 0} /* F10 */,
        {123, 0},
        {187, 0} /* main + */,
        {189, 0} /* main - */,
        {'A', 0},
        {'Z', 0},
        {'0', 0},
        {32, 0},
        {0, 0},
        {38, 0} /* up */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(KEYBOARD::translate_key(c.virtual_key), c.expected) << c.virtual_key;
}

TEST_F(FrameTest, OnlyTheLaterOfTwoKeysBetweenFramesIsSeen) {
    KEYBOARD keyboard;
    backend->push_key_char('A', 'a');
    backend->push_key_char('B', 'b');
    // Both keys arrive in this one pump, and the latch holds a single key, so the second replaces
    // the first.
    QMIO::pump_messages();
    uint8_t ch = 0;
    int key = 0;
    EXPECT_TRUE(keyboard.read(ch, key));
    EXPECT_EQ(ch, 'b');
    EXPECT_EQ(key, 'B');
    // The latch is empty now, and a failed read still writes zero to both outputs.
    EXPECT_FALSE(keyboard.read(ch, key));
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(key, 0);
}

TEST_F(FrameTest, AKeyWithoutACharacterStillCounts) {
    KEYBOARD keyboard;
    backend->push_key(platform::VKEY_F1);
    QMIO::pump_messages();
    // Starts at 1 so that the 0 checked below must have been written by read.
    uint8_t ch = 1;
    int key = 0;
    EXPECT_TRUE(keyboard.read(ch, key));
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(KEYBOARD::translate_key(key), KEY_F1);
}

TEST_F(FrameTest, PositionChangesOnlyOnMovesAndTheButtonLatches) {
    MOUSE mouse;
    backend->push_mouse_move(100, 200);
    backend->push_button(true);
    QMIO::pump_messages();
    int16_t x = 0, y = 0;
    bool down = false;
    mouse.get_position(x, y);
    mouse.get_left_button(down);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_TRUE(down);
    backend->push_button(false);  // a release without movement is at the last position
    QMIO::pump_messages();
    mouse.get_position(x, y);
    mouse.get_left_button(down);
    EXPECT_EQ(x, 100);
    EXPECT_FALSE(down);
}

TEST_F(FrameTest, MouseSelectsCursorsAndRestoresTheOneFoundAtStart) {
    // A known cursor is put in place first, so the last check can tell that it was restored.
    platform::Cursor before = backend->system_cursor(platform::SystemCursor::wait);
    backend->set_cursor(before);
    {
        // The inner scope ends the MOUSE before the final checks, which depend on its destructor.
        MOUSE mouse;
        EXPECT_EQ(mouse.get_mode(), CURSOR_BUSY);
        platform::Cursor busy = backend->cursor;
        EXPECT_NE(busy, before);
        mouse.set_mode(CURSOR_NORMAL);
        platform::Cursor normal = backend->cursor;
        EXPECT_NE(normal, busy);
        const size_t changes = backend->cursor_log.size();
        mouse.set_mode(CURSOR_NORMAL);  // same mode: untouched
        EXPECT_EQ(backend->cursor_log.size(), changes);
        mouse.set_mode(7);  // recorded, cursor unchanged, refresh does nothing
        EXPECT_EQ(backend->cursor, normal);
        backend->set_cursor(before);
        // With mode 7 a move leaves the foreign cursor alone; in normal mode, below, a move puts
        // the normal cursor back.
        backend->push_mouse_move(1, 1);
        QMIO::pump_messages();
        EXPECT_EQ(backend->cursor, before);
        mouse.set_mode(CURSOR_NORMAL);
        backend->set_cursor(before);  // something else changed the cursor
        backend->push_mouse_move(2, 2);
        QMIO::pump_messages();
        EXPECT_EQ(backend->cursor, normal);
        EXPECT_EQ(backend->cursor_shown, 0);  // hide/show always paired
    }
    EXPECT_EQ(backend->cursor, before);
    EXPECT_EQ(backend->cursors_loaded, backend->cursors_destroyed);
}

}  // namespace
