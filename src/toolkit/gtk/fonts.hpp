// The fonts the desktop configures: the monospace family for command lines,
// and the weights of both fonts. A text that keeps the configured weight
// says so, or it would take whatever weight its container's style gives
// (bold inside a button).
#pragma once

#include <string>

namespace razavov::toolkit {

// The family of the desktop's monospace font, or "monospace".
const std::string& monospace_family();
// The weights (100 to 1000) of the desktop's monospace and interface fonts.
int monospace_weight();
int interface_weight();

} // namespace razavov::toolkit
