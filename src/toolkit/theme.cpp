// The theme's values, light and dark, and the theme in use now.
#include "toolkit/theme.hpp"

#include <atomic>
#include <deque>
#include <mutex>

namespace razavov::toolkit {

namespace {

constexpr Color rgb(unsigned hex, float alpha = 1.0F)
{
    return Color{static_cast<float>((hex >> 16) & 0xff) / 255.0F, static_cast<float>((hex >> 8) & 0xff) / 255.0F,
                 static_cast<float>(hex & 0xff) / 255.0F, alpha};
}

constexpr Color with_alpha(Color color, float alpha)
{
    color.a = alpha;
    return color;
}

// The spacing scale is ten steps on a 4-pixel grid and the corner radii run
// from 0 to 160 pixels. The colours are those of libadwaita 1.2's named
// colours (window_bg, view_bg, card_bg, headerbar_bg, accent_bg,
// destructive_bg, borders, shade ...), so that what a style function computes
// matches what the stylesheet draws around it.
constexpr Spacing spacing{0, 4, 8, 12, 16, 24, 32, 48, 64, 128};
constexpr CornerRadii radii{0, 4, 8, 16, 32, 160};

// Transparent variants of the containers keep the colours and lower the
// opacity of the base, for surfaces a compositor would blur.
constexpr float transparent_alpha = 0.8F;

ContainerColors transparent(ContainerColors colors)
{
    colors.base = with_alpha(colors.base, colors.base.a * transparent_alpha);
    return colors;
}

Theme make_light()
{
    const Color fg = rgb(0x000000, 0.8F);
    const Color borders = rgb(0x000000, 0.15F);
    Theme theme;
    theme.is_dark = false;
    theme.spacing = spacing;
    theme.corner_radii = radii;
    theme.background = {rgb(0xfafafa), fg, borders, {rgb(0xffffff), fg, borders}};
    theme.primary = {rgb(0xffffff), fg, borders, {rgb(0xf6f5f4), fg, borders}};
    theme.secondary = {rgb(0xebebeb), fg, borders, {rgb(0xffffff), fg, borders}};
    theme.transparent_background = transparent(theme.background);
    theme.transparent_primary = transparent(theme.primary);
    theme.transparent_secondary = transparent(theme.secondary);
    theme.accent = rgb(0x1c71d8);
    theme.standard_button = {rgb(0x000000, 0.08F), rgb(0x000000, 0.12F), rgb(0x000000, 0.24F), fg};
    theme.accent_button = {rgb(0x3584e4), rgb(0x4990e7), rgb(0x1c71d8), rgb(0xffffff)};
    theme.destructive_button = {rgb(0xe01b24), rgb(0xe4323a), rgb(0xc01c28), rgb(0xffffff)};
    theme.text_button = {rgb(0x000000, 0.0F), rgb(0x000000, 0.07F), rgb(0x000000, 0.16F), fg};
    return theme;
}

Theme make_dark()
{
    const Color fg = rgb(0xffffff);
    const Color borders = rgb(0xffffff, 0.15F);
    Theme theme;
    theme.is_dark = true;
    theme.spacing = spacing;
    theme.corner_radii = radii;
    theme.background = {rgb(0x242424), fg, borders, {rgb(0xffffff, 0.08F), fg, borders}};
    theme.primary = {rgb(0x1e1e1e), fg, borders, {rgb(0xffffff, 0.08F), fg, borders}};
    theme.secondary = {rgb(0x303030), fg, borders, {rgb(0xffffff, 0.08F), fg, borders}};
    theme.transparent_background = transparent(theme.background);
    theme.transparent_primary = transparent(theme.primary);
    theme.transparent_secondary = transparent(theme.secondary);
    theme.accent = rgb(0x78aeed);
    theme.standard_button = {rgb(0xffffff, 0.10F), rgb(0xffffff, 0.15F), rgb(0xffffff, 0.30F), fg};
    theme.accent_button = {rgb(0x3584e4), rgb(0x4990e7), rgb(0x1c71d8), rgb(0xffffff)};
    theme.destructive_button = {rgb(0xc01c28), rgb(0xc9333e), rgb(0xa51d2d), rgb(0xffffff)};
    theme.text_button = {rgb(0xffffff, 0.0F), rgb(0xffffff, 0.07F), rgb(0xffffff, 0.16F), fg};
    return theme;
}

std::atomic<const Theme*> current{nullptr};

} // namespace

const Theme& Theme::light()
{
    static const Theme theme = make_light();
    return theme;
}

const Theme& Theme::dark()
{
    static const Theme theme = make_dark();
    return theme;
}

const Theme& current_theme()
{
    const Theme* theme = current.load(std::memory_order_acquire);
    return theme != nullptr ? *theme : Theme::light();
}

void set_current_theme(const Theme& theme)
{
    if (&theme == &Theme::light() || &theme == &Theme::dark()) {
        current.store(&theme, std::memory_order_release);
        return;
    }
    // A theme of the caller's own is copied and kept for the life of the
    // process, so references handed out by current_theme() stay valid.
    static std::mutex mutex;
    static std::deque<Theme> kept;
    const std::lock_guard lock(mutex);
    current.store(&kept.emplace_back(theme), std::memory_order_release);
}

} // namespace razavov::toolkit
