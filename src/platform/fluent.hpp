// The Fluent localisation loader: language identifiers, the desktop's
// language request, the resource parser for the subset our resources use,
// negotiation and the loader itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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
//
// The precedence is GNU gettext's: the locale of the messages is the first
// non-empty one of LC_ALL, LC_MESSAGES and LANG. When that locale is unset,
// "C" or "POSIX", nothing is requested and LANGUAGE is ignored (the C locale
// asks for untranslated texts). Otherwise a non-empty LANGUAGE, a list split
// at ":", is the request; without it the locale alone is. Items that are not
// language identifiers are left out.
std::vector<LanguageIdentifier> desktop_requested_languages();

// Chooses among `available` for `requested`: for each request in order, every
// available language with the same language subtag that is not chosen yet;
// then `fallback` unless it was chosen already.
std::vector<LanguageIdentifier> negotiate_languages(const std::vector<LanguageIdentifier>& requested,
                                                    const std::vector<LanguageIdentifier>& available,
                                                    const LanguageIdentifier& fallback);

// A failure of the loader, described for a person in one line.
struct Error {
    std::string description;
};

// ---- Resources -------------------------------------------------------------

struct Attribute {
    std::string name;
    std::string text;
};

struct Message {
    std::string key;
    std::optional<std::string> text; // a message may carry only attributes
    std::vector<Attribute> attributes;
};

// The messages of one resource, in file order.
struct Resource {
    std::vector<Message> messages;
};

struct ParseError {
    std::size_t line; // counted from 1
    std::string reason;
};

// Parses Fluent text made of messages and their attributes, each text on one
// line. Anything else Fluent knows (comments, terms, placeables, selectors,
// texts over several lines) is refused with the line where it starts, so a
// resource never loads with a text other than the one written.
std::variant<Resource, ParseError> parse_resource(std::string_view source);

// ---- Where the loader reads resources from ---------------------------------

// The file names of an asset source, one at a time.
class FileNameSequence {
public:
    virtual ~FileNameSequence() = default;
    virtual std::optional<std::string> file_names_next() = 0;
    // A lower bound and, when known, an upper bound of the names still to come.
    virtual std::pair<std::size_t, std::optional<std::size_t>> file_names_size_hint() const = 0;
    // Moves past up to `n` names; returns how many of the `n` steps were left undone.
    virtual std::size_t file_names_advance_by(std::size_t n) = 0;
    virtual std::optional<std::string> file_names_nth(std::size_t n) = 0;
};

// Kept while an asset source should report changes; a source that never
// changes hands out this one, which does nothing.
class Watcher {
public:
    virtual ~Watcher() = default;
};

using ChangeCallback = std::function<void()>;

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The contents filed under `path` ("<language>/<domain>.ftl"): read-only
    // views that stay valid as long as the source; empty when there are none.
    virtual std::vector<std::string_view> translation_file(std::string_view path) const = 0;
    virtual std::unique_ptr<FileNameSequence> translation_file_names() const = 0;
    virtual std::variant<std::unique_ptr<Watcher>, Error>
    watch_translations(std::shared_ptr<ChangeCallback> on_change) const = 0;
};

// ---- The loader --------------------------------------------------------------

// Holds a domain, a fallback language and the current languages with their
// parsed resources. The current languages are replaced as a whole, so a
// lookup running beside a selection sees the former list or the new one.
class LanguageLoader {
public:
    LanguageLoader(std::string domain, LanguageIdentifier fallback);
    LanguageLoader(const LanguageLoader& other);
    LanguageLoader& operator=(const LanguageLoader& other);
    ~LanguageLoader();

    const std::string& domain() const { return domain_; }
    const LanguageIdentifier& fallback_language() const { return fallback_; }

    // Makes the fallback language the only current one.
    std::optional<Error> load_fallback_language(const AssetSource& assets);

    // Negotiates `requested` against the available languages and, once every
    // chosen resource has loaded, makes the chosen list current. On failure
    // the current languages stay as they were.
    std::variant<std::vector<LanguageIdentifier>, Error>
    select_languages(const AssetSource& assets, const std::vector<LanguageIdentifier>& requested);

    // The fallback, then the language of every "<language>/<domain>.ftl" the
    // source names, each once.
    std::vector<LanguageIdentifier> available_languages(const AssetSource& assets) const;

    std::vector<LanguageIdentifier> current_languages() const;

    // The text of a message, or of one of its attributes, from the first
    // current language that has it.
    std::optional<std::string> message(std::string_view key) const;
    std::optional<std::string> attribute(std::string_view key, std::string_view attribute) const;

private:
    struct Bundle {
        LanguageIdentifier language;
        std::map<std::string, Message, std::less<>> messages;
    };
    using Bundles = std::vector<Bundle>;

    std::variant<Bundle, Error> load_bundle(const AssetSource& assets, const LanguageIdentifier& language) const;

    std::string domain_;
    LanguageIdentifier fallback_;
    std::atomic<std::shared_ptr<const Bundles>> current_;
};

} // namespace razavov::fluent
