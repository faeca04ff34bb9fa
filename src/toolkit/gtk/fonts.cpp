// Reads the fonts the desktop configures, once: the monospace font where
// the desktop's interface settings are installed (elsewhere fontconfig's
// "monospace" alias serves), and the interface font from GTK's settings.
#include "toolkit/gtk/fonts.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <memory>

#include "platform/glib_handle.hpp"

namespace razavov::toolkit {

namespace {

struct ConfiguredFont {
    std::string family;
    int weight = PANGO_WEIGHT_NORMAL;
};

// The family and weight a font name such as "Mono Bold 11" gives, over
// `fallback` where it names none.
ConfiguredFont parse_font(const char* name, ConfiguredFont fallback)
{
    if (name == nullptr) {
        return fallback;
    }
    const std::unique_ptr<PangoFontDescription, glib::Release<pango_font_description_free>> description(
        pango_font_description_from_string(name));
    const char* family = pango_font_description_get_family(description.get());
    if (family != nullptr && *family != '\0') {
        fallback.family = family;
    }
    if ((pango_font_description_get_set_fields(description.get()) & PANGO_FONT_MASK_WEIGHT) != 0) {
        fallback.weight = pango_font_description_get_weight(description.get());
    }
    return fallback;
}

ConfiguredFont read_monospace_font()
{
    const ConfiguredFont fallback{"monospace"};
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return fallback;
    }
    const std::unique_ptr<GSettingsSchema, glib::Release<g_settings_schema_unref>> schema(
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), "monospace-font-name")) {
        return fallback;
    }
    const glib::Object<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const glib::Memory<> name(g_settings_get_string(settings.get(), "monospace-font-name"));
    return parse_font(name.get(), fallback);
}

const ConfiguredFont& monospace_font()
{
    static const ConfiguredFont font = read_monospace_font();
    return font;
}

int read_interface_weight()
{
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) {
        return PANGO_WEIGHT_NORMAL;
    }
    gchar* name = nullptr;
    g_object_get(settings, "gtk-font-name", &name, nullptr);
    const glib::Memory<> owned(name);
    return parse_font(owned.get(), {}).weight;
}

} // namespace

const std::string& monospace_family() { return monospace_font().family; }

int monospace_weight() { return monospace_font().weight; }

int interface_weight()
{
    static const int weight = read_interface_weight();
    return weight;
}

} // namespace razavov::toolkit
