// Every message and attribute that the program's code looks up.
#pragma once

#include <string>

#include "platform/fluent.hpp"

namespace razavov::test {

// One text the program asks the loader for: the message's own value when attribute is null,
// otherwise that attribute of the message.
struct Lookup {
    const char* key;
    const char* attribute; // none: the message's own text

    // Spelled "key" or "key.attribute", as resources_test spells entries, for trace messages.
    std::string name() const { return std::string(key) + (attribute ? std::string(".") + attribute : ""); }
    std::optional<std::string> in(const fluent::LanguageLoader& loader) const
    {
        return attribute ? loader.attribute(key, attribute) : loader.message(key);
    }
};

// The tests check that each of these exists in every language and comes from the first chosen
// language, so a key the program starts looking up belongs here.
inline const Lookup looked_up_keys[] = {
    {"app-title", nullptr},
    {"window-title", nullptr},
    {"application-description", nullptr},
    {"add-script", nullptr},
    {"add-application", nullptr},
    {"no-applications-selected", nullptr},
    {"no-applications-caption", nullptr},
    {"no-applications-found", nullptr},
    {"popover-menu", "view-in-files"},
    {"actions", "yes"},
    {"actions", "no"},
    {"actions", "add"},
    {"dialog-remove-application", nullptr},
    {"dialog-remove-application", "body"},
    {"user-applications", nullptr},
    {"user-applications", "description"},
    {"system-applications", nullptr},
    {"system-applications", "description"},
    {"script-chooser", nullptr},
};

} // namespace razavov::test
