// The end of the header bar: the search button while the search is closed,
// the search field while it is open.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "toolkit/element.hpp"

namespace razavov {

// Always exactly one element.
std::vector<toolkit::Element<Message>> header_actions(const AppState& state);

// The header field's input callback: the text as typed, unchanged.
Message on_header_search_input(std::string text);

} // namespace razavov
