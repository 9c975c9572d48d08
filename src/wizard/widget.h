// The one on-screen element: a label, a panel, a text box or a push button.
#pragma once

#include <cstdint>

constexpr int WIDGET_TEXT_SIZE = 200;

enum : int32_t {
    ACT_TEXTBOX = -2,
    ACT_LABEL = -1,
    ACT_FRAME = 0,
    ACT_LANGUAGE = 1,
    ACT_GOTO = 2,
    ACT_EXIT = 3,
    ACT_DELETE_QUICKSTART = 4,
    ACT_SKIP_QUICKSTART = 5,
};

constexpr uint16_t FACE_COLOUR = 0x6739;
constexpr uint16_t LIGHT_COLOUR = 0x7fff;
constexpr uint16_t SHADOW_COLOUR = 0x2108;
constexpr uint16_t TITLE_COLOUR = 0xffe0;

struct WIDGET {
    char text[WIDGET_TEXT_SIZE] = {};
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int32_t target = 0;
    int32_t action = 0;
    bool pressed = false;
    bool last_button = false;
    bool activate = false;
    uint16_t colour = 0;
};
