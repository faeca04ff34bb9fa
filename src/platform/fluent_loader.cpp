// The Fluent loader: loads resources through an asset source and looks texts
// up through the current languages.
#include <algorithm>

#include "platform/fluent.hpp"

namespace razavov::fluent {

LanguageLoader::LanguageLoader(std::string domain, LanguageIdentifier fallback)
    : domain_(std::move(domain)), fallback_(std::move(fallback)), current_(std::make_shared<const Bundles>())
{
}

// The copy shares the other loader's immutable list; a later selection in either loader stores a
// new list and leaves the other's list as it was.
LanguageLoader::LanguageLoader(const LanguageLoader& other)
    : domain_(other.domain_), fallback_(other.fallback_), current_(other.current_.load())
{
}

LanguageLoader& LanguageLoader::operator=(const LanguageLoader& other)
{
    if (this != &other) {
        domain_ = other.domain_;
        fallback_ = other.fallback_;
        current_.store(other.current_.load());
    }
    return *this;
}

LanguageLoader::~LanguageLoader() = default;

std::variant<LanguageLoader::Bundle, Error> LanguageLoader::load_bundle(const AssetSource& assets,
                                                                        const LanguageIdentifier& language) const
{
    // For domain "app" and cs-CZ this is "cs-CZ/app.ftl", so folders must use the written form.
    const std::string path = language.to_string() + "/" + domain_ + ".ftl";
    const auto files = assets.translation_file(path);
    if (files.empty()) {
        return Error{"no resource for language \"" + language.to_string() + "\" (\"" + path + "\")"};
    }
    Bundle bundle{language, {}};
    // Several files under one path merge into one bundle; a parse error or a key repeated across
    // them fails the whole language.
    for (const auto file : files) {
        auto parsed = parse_resource(file);
        if (const auto* error = std::get_if<ParseError>(&parsed)) {
            return Error{"\"" + path + "\", line " + std::to_string(error->line) + ": " + error->reason};
        }
        for (auto& message : std::get<Resource>(parsed).messages) {
            if (bundle.messages.contains(message.key)) {
                return Error{"\"" + path + "\": message \"" + message.key + "\" is defined in two files"};
            }
            // The key is copied first because the stored message keeps its own key; moving the key
            // and the message out of the same object would leave one of them empty.
            auto key = message.key;
            bundle.messages.emplace(std::move(key), std::move(message));
        }
    }
    return bundle;
}

std::optional<Error> LanguageLoader::load_fallback_language(const AssetSource& assets)
{
    auto loaded = load_bundle(assets, fallback_);
    if (auto* error = std::get_if<Error>(&loaded)) {
        return std::move(*error);
    }
    // Readers that loaded the former list keep it alive until they finish.
    current_.store(std::make_shared<const Bundles>(Bundles{std::move(std::get<Bundle>(loaded))}));
    return std::nullopt;
}

std::variant<std::vector<LanguageIdentifier>, Error>
LanguageLoader::select_languages(const AssetSource& assets, const std::vector<LanguageIdentifier>& requested)
{
    // The fallback is always available, so it is always among the chosen languages.
    auto chosen = negotiate_languages(requested, available_languages(assets), fallback_);
    Bundles bundles;
    // Every bundle is loaded before the store, so one missing or broken resource refuses the whole
    // selection and leaves the current list in place.
    for (const auto& language : chosen) {
        auto loaded = load_bundle(assets, language);
        if (auto* error = std::get_if<Error>(&loaded)) {
            return std::move(*error);
        }
        bundles.push_back(std::move(std::get<Bundle>(loaded)));
    }
    current_.store(std::make_shared<const Bundles>(std::move(bundles)));
    return chosen;
}

std::vector<LanguageIdentifier> LanguageLoader::available_languages(const AssetSource& assets) const
{
    // Listed first, so the fallback is available even when the source names no files.
    std::vector<LanguageIdentifier> available{fallback_};
    const std::string file_name = domain_ + ".ftl";
    auto names = assets.translation_file_names();
    while (auto name = names->file_names_next()) {
        const auto slash = name->find('/');
        // The first slash splits the name, so "a/b/app.ftl" leaves "b/app.ftl" and is skipped.
        if (slash == std::string::npos || std::string_view(*name).substr(slash + 1) != file_name) {
            continue;
        }
        // Only a folder named as the identifier writes itself is found again
        // when the language's resource is loaded.
        const auto folder = std::string_view(*name).substr(0, slash);
        // A folder "cs_CZ" parses, but writes itself as "cs-CZ" and is left out.
        auto language = LanguageIdentifier::parse(folder);
        if (language && language->to_string() == folder && std::find(available.begin(), available.end(), *language) == available.end()) {
            available.push_back(std::move(*language));
        }
    }
    return available;
}

std::vector<LanguageIdentifier> LanguageLoader::current_languages() const
{
    // The snapshot keeps this list alive through the loop even if another thread stores a new one
    // meanwhile.
    const auto current = current_.load();
    std::vector<LanguageIdentifier> languages;
    for (const auto& bundle : *current) {
        languages.push_back(bundle.language);
    }
    return languages;
}

std::optional<std::string> LanguageLoader::message(std::string_view key) const
{
    const auto current = current_.load();
    for (const auto& bundle : *current) {
        const auto found = bundle.messages.find(key);
        // A message that has only attributes does not end the search; the next language is tried.
        if (found != bundle.messages.end() && found->second.text) {
            return *found->second.text;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LanguageLoader::attribute(std::string_view key, std::string_view attribute) const
{
    const auto current = current_.load();
    for (const auto& bundle : *current) {
        const auto found = bundle.messages.find(key);
        if (found == bundle.messages.end()) {
            continue;
        }
        // A language that has the message but not this attribute passes the search on to the next
        // language.
        for (const auto& candidate : found->second.attributes) {
            if (candidate.name == attribute) {
                return candidate.text;
            }
        }
    }
    return std::nullopt;
}

} // namespace razavov::fluent
