// The pages' names as the log writes them.
#pragma once

#include <cstdint>

// "ready", "write-error", ...; "unknown" for a number that is no page.
const char* page_name(int16_t page);
