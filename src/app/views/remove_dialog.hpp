// The dialog that asks to confirm the removal of a user entry.
#pragma once

#include <optional>

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "toolkit/element.hpp"

namespace razavov {

// Shown while an entry is pending removal; the same for every entry.
std::optional<toolkit::Dialog<Message>> remove_dialog(const AppState& state);

} // namespace razavov
