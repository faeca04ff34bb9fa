// The style sheet: one CSS provider for the display, reloaded after a tree
// asked for rule sets it had not seen, and the CSS the rule sets are made of.
#include "toolkit/gtk/style_sheet.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/glib_handle.hpp"
#include "toolkit/gtk/fonts.hpp"

namespace razavov::toolkit {

namespace {

// "%g" gives at most six significant digits and drops trailing zeros: 1.5F prints as "1.5" and
// 2.0F as "2".
std::string number(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string css_color(const Color& color)
{
    // Each channel is clamped to 0..1 and rounded onto 0..255, so 0.5 becomes lround(127.5) = 128.
    // Alpha stays a fraction through number().
    auto channel = [](float value) { return std::to_string(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F)); };
    return "rgba(" + channel(color.r) + "," + channel(color.g) + "," + channel(color.b) + "," + number(color.a) + ")";
}

std::string sides(const Padding& padding)
{
    // CSS shorthand order is top, right, bottom, left, each in px.
    return number(padding.top) + "px " + number(padding.right) + "px " + number(padding.bottom) + "px " +
           number(padding.left) + "px";
}

} // namespace

std::string css_string(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F || c == '&') {
            // A line break cannot stand in a string, and "&" stands for the
            // selector in a rule set: both go in as code points.
            char escape[8];
            // A line feed (0x0A) becomes "\a ". The trailing space ends the hex escape, so a hex
            // digit that follows is not read into it.
            std::snprintf(escape, sizeof escape, "\\%x ", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string padding_rules(const Padding& padding) { return "& { padding: " + sides(padding) + "; }"; }

std::string font_rules(const Font& font)
{
    std::string body;
    if (font.family == FontFamily::Monospace) {
        body += " font-family: " + css_string(monospace_family()) + ";";
    }
    // The configured weight is written out too: a text keeps it wherever it
    // stands, also in a button whose style is bold.
    const int weight = font.weight ? *font.weight
                                   : (font.family == FontFamily::Monospace ? monospace_weight() : interface_weight());
    body += " font-weight: " + std::to_string(weight) + ";";
    // Size and line height are written only when set, and the Default line height writes nothing,
    // so those properties keep whatever other rules give them.
    if (font.size) {
        body += " font-size: " + number(*font.size) + "px;";
    }
    switch (font.line_height.kind) {
    case LineHeight::Kind::Absolute:
        body += " line-height: " + number(font.line_height.value) + "px;";
        break;
    case LineHeight::Kind::Relative:
        body += " line-height: " + number(font.line_height.value) + ";";
        break;
    case LineHeight::Kind::Default:
        break;
    }
    return "& {" + body + " }";
}

std::string container_rules(const ContainerStyle& style)
{
    std::string body;
    if (style.text_color) {
        body += " color: " + css_color(*style.text_color) + ";";
    }
    if (style.background) {
        body += " background-color: " + css_color(*style.background) + ";";
    }
    const Border& border = style.border;
    // A border is written only for a positive width. The radii are always written, so a style with
    // zero radii still sets them to 0.
    if (border.width > 0) {
        body += " border: " + number(border.width) + "px solid " + css_color(border.color) + ";";
    }
    body += " border-radius: " + number(border.radius[0]) + "px " + number(border.radius[1]) + "px " +
            number(border.radius[2]) + "px " + number(border.radius[3]) + "px;";
    const Shadow& shadow = style.shadow;
    // A shadow is written only when it would show: its colour is not fully transparent, and it has
    // a blur or an offset.
    if (shadow.color.a > 0 && (shadow.blur_radius > 0 || shadow.offset_x != 0 || shadow.offset_y != 0)) {
        body += " box-shadow: " + number(shadow.offset_x) + "px " + number(shadow.offset_y) + "px " +
                number(shadow.blur_radius) + "px " + css_color(shadow.color) + ";";
    }
    std::string rules = "& {" + body + " }";
    // The image rule is added only when the icon colour is set and differs from the text colour.
    // An equal colour would only repeat what the images already take from the container's color.
    if (style.icon_color && style.icon_color != style.text_color) {
        rules += " & image { color: " + css_color(*style.icon_color) + "; }";
    }
    return rules;
}

std::string list_row_rules(const Padding& padding) { return "& > row { padding: " + sides(padding) + "; }"; }

// The gap is the bar's own margin, so that it takes room only while the bar
// shows; the theme's trough padding and border are dropped, so the bar
// shows as wide as asked.
std::string scrollbar_rules(const std::array<float, 4>& bar)
{
    const auto [width, margin, slider, gap] = bar;
    // The inset centres the slider in the bar: width 10 and slider 6 give (10-6)/2 = 2px on each
    // side. It is clamped at 0 when the slider is wider. The left margin is margin plus gap, so
    // margin 2 and gap 4 write "margin: 0 2px 0 6px".
    const std::string inset = number(std::max(0.0F, (width - slider) / 2));
    return "& > scrollbar.vertical { min-width: " + number(width) + "px; margin: 0 " + number(margin) + "px 0 " +
           number(margin + gap) +
           "px; padding: 0; border: none; box-shadow: none; background: none; }"
           " & > scrollbar.vertical > range > trough { margin: 0; }"
           " & > scrollbar.vertical > range > trough > slider { min-width: " +
           number(slider) + "px; margin: 0 " + inset + "px; border: none; }";
}

struct StyleSheet::Provider {
    // Holds a reference to the default display and owns the provider. The constructor adds it at
    // application priority and the destructor removes it, so it applies exactly as long as the
    // sheet lives.
    const glib::Object<GdkDisplay> display = glib::ref(gdk_display_get_default());
    const glib::Object<GtkCssProvider> css{gtk_css_provider_new()};

    Provider()
    {
        gtk_style_context_add_provider_for_display(display.get(), GTK_STYLE_PROVIDER(css.get()),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    ~Provider() { gtk_style_context_remove_provider_for_display(display.get(), GTK_STYLE_PROVIDER(css.get())); }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
};

// dirty_ starts true, so the first flush loads the sheet even if nothing was added.
StyleSheet::StyleSheet() : provider_(std::make_unique<Provider>()), dirty_(true) {}
StyleSheet::~StyleSheet() = default;

void StyleSheet::add_fixed(std::string_view rules)
{
    fixed_ += rules;
    dirty_ = true;
}

const std::string* StyleSheet::class_for(const std::string& rules)
{
    // The full rule text is the key, so identical rule sets share one class. Names are numbered
    // from the map size after insertion (razavov-s1, razavov-s2, and so on), and since entries are
    // never erased, each name is unique.
    auto [it, inserted] = classes_.try_emplace(rules);
    if (inserted) {
        it->second = "razavov-s" + std::to_string(classes_.size());
        const std::string selector = "." + it->second;
        std::string css;
        // Every "&" is replaced, including those in nested selectors such as "& image". A literal
        // "&" inside a string survives only because css_string writes it as an escape.
        for (char c : rules) {
            if (c == '&') {
                css += selector;
            } else {
                css += c;
            }
        }
        generated_ += css + "\n";
        dirty_ = true;
    }
    // Points into the map's value. unordered_map keeps element addresses across rehashing, and
    // nothing is erased, so the pointer stays valid as long as the sheet does.
    return &it->second;
}

void StyleSheet::flush()
{
    if (!dirty_) {
        return;
    }
    // The whole sheet is reloaded each time. The fixed rules come first, so a generated class of
    // equal specificity wins because it comes later in the cascade.
    const std::string css = fixed_ + generated_;
    gtk_css_provider_load_from_data(provider_->css.get(), css.c_str(), static_cast<gssize>(css.size()));
    dirty_ = false;
}

} // namespace razavov::toolkit
