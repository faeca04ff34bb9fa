// The theme: spacing scale, corner radii, container and button colour sets,
// light and dark. The runtime picks the variant that follows the desktop's
// style preference; views read it through current_theme().
#pragma once

#include <array>
#include <cstdint>

namespace razavov::toolkit {

struct Color {
    float r = 0, g = 0, b = 0, a = 0; // 0..1

    bool operator==(const Color&) const = default;
};

struct Spacing {
    std::uint16_t none, xxxs, xxs, xs, s, m, l, xl, xxl, xxxl;
};

// Corner radii in rising order: zero, extra-small, small, medium, large, extra-large.
struct CornerRadii {
    float radius_0, radius_xs, radius_s, radius_m, radius_l, radius_xl;
};

// The colours of a widget drawn on a container.
struct ComponentColors {
    Color base, on, divider;
};

struct ContainerColors {
    Color base;                 // background of the container
    Color on;                   // text and icons on it
    Color divider;              // separators on it
    ComponentColors component;  // widgets (lists, entries) on it
};

struct ButtonColors {
    Color base, hover, pressed, on;
};

struct Theme {
    bool is_dark = false;
    bool is_transparent = false; // true where the compositor blurs translucent surfaces
    Spacing spacing;
    CornerRadii corner_radii;
    ContainerColors background, primary, secondary;
    ContainerColors transparent_background, transparent_primary, transparent_secondary;
    Color accent;
    ButtonColors standard_button, accent_button, destructive_button, text_button;

    static const Theme& light();
    static const Theme& dark();
};

// The theme the window is drawn with now (light until the runtime says otherwise).
const Theme& current_theme();
void set_current_theme(const Theme& theme);

} // namespace razavov::toolkit
