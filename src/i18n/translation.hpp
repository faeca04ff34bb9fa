// The program's texts: the process-wide Fluent loader over the embedded
// resources, the language selection at start-up, and the lookups.
#pragma once

#include <mutex>
#include <optional>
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

// ---- The same on a loader of one's own ---------------------------------------

// A loader with the domain "razavov" and the fallback "en" loaded from
// `assets`; when the fallback does not load, the process stops with
// "Error while loading fallback language" and the reason.
fluent::LanguageLoader create_translation_loader(const fluent::AssetSource& assets);

void apply_languages(fluent::LanguageLoader& loader, const fluent::AssetSource& assets,
                     const std::vector<fluent::LanguageIdentifier>& requested);
std::string translate(const fluent::LanguageLoader& loader, std::string_view key);
std::string translate_attr(const fluent::LanguageLoader& loader, std::string_view key, std::string_view attribute);

// ---- The process-wide loader -------------------------------------------------

// The loader over the embedded resources, made by the first user.
fluent::LanguageLoader init_translation_loader();

// Creates its loader with `init_translation_loader` on first use, exactly
// once; a thread that asks meanwhile waits, later users read it unlocked.
class LazyTranslationLoader {
public:
    constexpr LazyTranslationLoader() = default;
    LazyTranslationLoader(const LazyTranslationLoader&) = delete;
    LazyTranslationLoader& operator=(const LazyTranslationLoader&) = delete;

    fluent::LanguageLoader& get();
    fluent::LanguageLoader& operator*() { return get(); }
    fluent::LanguageLoader* operator->() { return &get(); }

private:
    std::once_flag once_;
    std::optional<fluent::LanguageLoader> loader_;
};

extern LazyTranslationLoader TRANSLATION_LOADER;

} // namespace razavov
