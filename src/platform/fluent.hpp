// The Fluent localisation loader: language identifiers, the desktop's
// language request, the resource parser for the subset our resources use,
// negotiation and the loader itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace razavov::fluent {

// A BCP 47 language identifier: language, optional script and region.
struct LanguageIdentifier {
    std::string language;
    std::optional<std::string> script;
    std::optional<std::string> region;
    std::vector<std::string> variants;

    // Parses "cs", "cs-CZ", "cs_CZ.UTF-8", "sr_RS@latin"; "C" and "POSIX" do not parse.
    static std::optional<LanguageIdentifier> parse(std::string_view text);
    std::string to_string() const;

    bool operator==(const LanguageIdentifier&) const = default;
};

// The user-interface languages the locale environment asks for, most wanted first.
std::vector<LanguageIdentifier> desktop_requested_languages();

} // namespace razavov::fluent
