// The program's texts: the process-wide Fluent loader over the embedded
// resources, the language selection at start-up, and the lookups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fluent.hpp"

namespace razavov {

// Negotiates `requested` against the embedded resources and makes the chosen
// languages current; on failure prints one line to standard error.
void apply_languages(const std::vector<fluent::LanguageIdentifier>& requested);

// The text of a message, or "No localization for id: \"key\"".
std::string translate(std::string_view key);

// The text of an attribute, or the "No localization for message id: " text.
std::string translate_attr(std::string_view key, std::string_view attribute);

} // namespace razavov
