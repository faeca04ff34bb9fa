// The fonts the desktop configures: the monospace family for command lines.
// The interface font needs no lookup: GTK draws labels with it already.
#pragma once

#include <string>

namespace razavov::toolkit {

// The family of the desktop's monospace font, or "monospace".
const std::string& monospace_family();

} // namespace razavov::toolkit
