// The add-application drawer: the installed applications, filtered by their
// Name, each with an Add button, under a search field.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "toolkit/element.hpp"

namespace razavov {

// Nothing while the toolkit's drawer flag is clear.
std::optional<toolkit::ContextDrawer<Message>> add_application_drawer(const AppState& state);

// The drawer field's input callback: the field's whole new text.
Message on_installed_search_input(std::string text);

} // namespace razavov
