// Reads the desktop's monospace font once, where the desktop interface
// settings schema is installed; everywhere else fontconfig's "monospace"
// alias serves.
#include "toolkit/fonts.hpp"

#include <gio/gio.h>
#include <pango/pango.h>

namespace razavov::toolkit {

namespace {

// Every early return falls back to the fontconfig alias. The lookup passes TRUE so that parent
// schema sources are searched too.
std::string read_monospace_family()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return "monospace";
    }
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (schema == nullptr) {
        return "monospace";
    }
    std::string family = "monospace";
    if (g_settings_schema_has_key(schema, "monospace-font-name")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* name = g_settings_get_string(settings, "monospace-font-name");
        // The setting is parsed as a Pango description and only its family is kept, so a value
        // such as "Mono 11" gives "Mono". An empty family keeps the alias.
        PangoFontDescription* description = pango_font_description_from_string(name);
        const char* parsed = pango_font_description_get_family(description);
        if (parsed != nullptr && *parsed != '\0') {
            family = parsed;
        }
        pango_font_description_free(description);
        g_free(name);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return family;
}

} // namespace

const std::string& monospace_family()
{
    // The function-local static is initialised on the first call only, so later changes to the
    // desktop setting are not seen.
    static const std::string family = read_monospace_family();
    return family;
}

} // namespace razavov::toolkit
