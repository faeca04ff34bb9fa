// The process-wide loader, the language selection and the lookups.
#include "i18n/translation.hpp"

#include <cstdlib>
#include <iostream>

#include "i18n/translation_assets.hpp"

namespace razavov {

constinit LazyTranslationLoader TRANSLATION_LOADER;

fluent::LanguageLoader& LazyTranslationLoader::get()
{
    std::call_once(once_, [this] { loader_.emplace(init_translation_loader()); });
    return *loader_;
}

fluent::LanguageLoader create_translation_loader(const fluent::AssetSource& assets)
{
    fluent::LanguageLoader loader("razavov", *fluent::LanguageIdentifier::parse("en"));
    if (const auto error = loader.load_fallback_language(assets)) {
        // Only a broken build gets here: the English resource is part of the program.
        std::cerr << "Error while loading fallback language: " << error->description << std::endl;
        std::abort();
    }
    return loader;
}

fluent::LanguageLoader init_translation_loader()
{
    return create_translation_loader(TranslationAssets{});
}

void apply_languages(fluent::LanguageLoader& loader, const fluent::AssetSource& assets,
                     const std::vector<fluent::LanguageIdentifier>& requested)
{
    // The chosen list is of no further use; a failure leaves the former
    // languages current, and start-up goes on with them.
    const auto result = loader.select_languages(assets, requested);
    if (const auto* error = std::get_if<fluent::Error>(&result)) {
        std::cerr << "error while loading fluent localizations: " << error->description << '\n';
    }
}

std::string translate(const fluent::LanguageLoader& loader, std::string_view key)
{
    if (auto text = loader.message(key)) {
        return std::move(*text);
    }
    return "No localization for id: \"" + std::string(key) + "\"";
}

std::string translate_attr(const fluent::LanguageLoader& loader, std::string_view key, std::string_view attribute)
{
    if (auto text = loader.attribute(key, attribute)) {
        return std::move(*text);
    }
    return "No localization for message id: \"" + std::string(key) + "\" and attribute id: \"" +
           std::string(attribute) + "\"";
}

void apply_languages(const std::vector<fluent::LanguageIdentifier>& requested)
{
    apply_languages(*TRANSLATION_LOADER, TranslationAssets{}, requested);
}

std::string translate(std::string_view key)
{
    return translate(*TRANSLATION_LOADER, key);
}

std::string translate_attr(std::string_view key, std::string_view attribute)
{
    return translate_attr(*TRANSLATION_LOADER, key, attribute);
}

} // namespace razavov
