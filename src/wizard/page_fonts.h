// The fonts the pages draw their texts in (slots of render/font.h) and the
// step from one line of text to the next.
#pragma once

// Every widget caption and label, the explanation lines and the folder box:
// wrapped texts and typed folder names are measured in it.
constexpr int CAPTION_FONT = 1;
// The new version text under the title, the caption above the progress bar
// and the language buttons' size.
constexpr int VERSION_FONT = 2;
constexpr int TITLE_FONT = 5;

// From one line of text to the next, whatever the caption font's height.
constexpr int LINE_STEP = 17;
