// What is on the page, in words: the wizard's widgets and the texts it draws
// itself as the plain list the backend turns into what screen readers read.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class UPDATER;
struct WIDGET;

// Pages on which Enter fires the button in SLOT_ENTER_BUTTON.
bool enter_honoured(int16_t page);

// A button that does something when pressed (not an engraved, disabled one).
bool fires_when_pressed(const WIDGET& widget);

// The page as the wizard shows it now, in reading order: the title and
// version line, the page's texts, its progress bar or folder box, then its
// buttons from top to bottom and left to right. A button's control is its
// slot.
void build_page_description(const UPDATER& updater, platform::PageDescription& out);
