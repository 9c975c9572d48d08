// Failures explained for this run (its working folder, its open log, its
// system's way of writing paths), and such texts as the fonts show them.
#pragma once

#include <string>
#include <vector>

#include "platform/last_failure.h"
#include "wizard/failure_explanation.h"

std::vector<std::string> explain_failure_here(const CapturedFailure& captured);
std::vector<std::string> explain_startup_failure_here(int graphics_status,
                                                      const platform::Failure& failure);

// A text held as paths are, in the fonts' code page.
std::string shown_text(const std::string& held);
