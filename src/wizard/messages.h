// The wizard's texts in nine languages, as code page 1252 bytes.
#pragma once

#include <cstdint>

// The length every table below shares. The language number chosen on the language page indexes
// them directly, so entry i must mean the same language in each one.
constexpr int LANGUAGE_COUNT = 9;

using MessageTable = const char* const[LANGUAGE_COUNT];

// An entry of zero gives its language no button on the language page.
extern const uint8_t language_enabled[LANGUAGE_COUNT];
extern const char* const LANGUAGE_CODES[LANGUAGE_COUNT];  // "ENG" .. "DUT"

extern MessageTable MSG_README_FILE;
extern MessageTable MSG_LANGUAGE_NAME;
extern MessageTable MSG_BACK;
extern MessageTable MSG_NEXT;
extern MessageTable MSG_FINISH;
extern MessageTable MSG_EXIT;
extern MessageTable MSG_YES;
extern MessageTable MSG_NO;
extern MessageTable MSG_SOURCE_MISSING;
extern MessageTable MSG_CLICK_NEXT_CONTINUE;
extern MessageTable MSG_TITLE;
extern MessageTable MSG_NOT_INSTALLED;
extern MessageTable MSG_REINSTALL;
extern MessageTable MSG_CURRENT_VERSION;
extern MessageTable MSG_NEW_VERSION;
extern MessageTable MSG_CLICK_NEXT_UPDATE;
extern MessageTable MSG_INCOMPATIBLE;
// Used twice on the updating page: drawn above the bar and given as the bar's name.
extern MessageTable MSG_UPDATING;
extern MessageTable MSG_COMPLETED;
extern MessageTable MSG_INSTALL_CORRUPT;
extern MessageTable MSG_UPDATE_CORRUPT;
extern MessageTable MSG_QUICKSTART_OLD;
extern MessageTable MSG_QUICKSTART_DELETE;
// Also names the folder box for screen readers.
extern MessageTable MSG_FOLDER_PROMPT;
extern MessageTable MSG_WRITE_ERROR;
