// The main page as an element tree, rebuilt from the state on every message.
#include "app/views/main_page.hpp"

#include <string>
#include <utility>
#include <vector>

#include "app/search_key.hpp"
#include "app/views/entry_fields.hpp"
#include "app/views/text_styles.hpp"
#include "i18n/translation.hpp"

namespace razavov {

namespace {

using namespace toolkit;
using El = Element<Message>;
using Children = std::vector<El>;

// The three spacing steps of the page, read once per build.
struct PageSpacing {
    // The theme's spacing values, converted to float once for every row of the build.
    float xs, s, l;
};

// Single-line text that shrinks to its content unless a width is given.
El text(std::string content, Font font, Length width = Length::shrink())
{
    return Text{.content = std::move(content), .font = font, .width = width};
}

// Descriptions and the empty state are prose: they wrap. Names and command
// lines stay on one line.
El prose(std::string content, Font font)
{
    return Text{.content = std::move(content), .font = font, .wrap = true};
}

// Used for the page title and for each section's heading.
El heading_column(std::string heading, std::string description, Font heading_font)
{
    return Column<Message>{.children = {text(std::move(heading), heading_font),
                                        prose(std::move(description), text_style::body())}};
}

// The colours the menu is drawn with: the menu sits on the background layer.
const ContainerColors& menu_layer(const Theme& theme)
{
    // A transparent theme draws the menu with its transparent background set.
    return theme.is_transparent ? theme.transparent_background : theme.background;
}

El menu_button(std::uint32_t row)
{
    return IconButton<Message>{.icon = Icon::named("view-more-symbolic", 16), .on_press = TogglePopover{row}};
}

// Called only for the row whose menu is open, so `open` equals `row`. The item's ViewInFiles
// carries that row, and its arm shows the file and clears open_popover.
El row_menu(std::uint32_t row, std::uint32_t open)
{
    El item = Button<Message>{
        .content = El(Container<Message>{
            .content = text(translate_attr("popover-menu", "view-in-files"), text_style::menu_item()),
            .style = menu_item_style,
        }),
        .style = ButtonClass::MenuItem,
        .padding = Padding::all(5),
        .on_press = menu_item_press(MenuItemPress{ViewInFiles{open}}),
    };
    El popup = Container<Message>{
        .content = El(Column<Message>{.children = Children{std::move(item)}, .padding = Padding::symmetric(2, 8)}),
        .style = popover_style,
    };
    // The popup anchors to the same menu button. Closing sends TogglePopover with the open row,
    // which the arm turns into a reset because it equals open_popover.
    return Popover<Message>{.anchor = menu_button(row), .popup = std::move(popup), .on_close = TogglePopover{open}};
}

// The name and command arrive already computed by list_box, which needed them to filter, and are
// moved into the row.
El entry_row(const EntryRecord& entry, std::string name, std::string command, std::uint32_t row, bool user_row,
             const AppState& state, const PageSpacing& spacing)
{
    Children children;
    // Icon and text always; a User row adds its action row.
    children.reserve(user_row ? 3 : 2);
    children.push_back(Icon::named(entry_icon(entry), 32, {"application-default"}));
    children.push_back(Column<Message>{
        .children = {text(std::move(name), text_style::entry_name(), Length::fill()),
                     text(std::move(command), text_style::command())},
        .align_x = Align::Start,
    });
    if (user_row) {
        Children actions;
        actions.reserve(2);
        actions.push_back(IconButton<Message>{.icon = Icon::named("edit-delete-symbolic", 16),
                                              .on_press = RequestRemoval{entry, AutostartLocation::User}});
        // `row` is the index in the unfiltered list, so an open menu stays on the same entry while
        // a search hides others. An absent open_popover never equals a row.
        if (state.open_popover == row) {
            actions.push_back(row_menu(row, *state.open_popover));
        } else {
            actions.push_back(menu_button(row));
        }
        children.push_back(Row<Message>{.children = std::move(actions), .spacing = spacing.xs});
    }
    return Row<Message>{.children = std::move(children), .spacing = spacing.xs, .align_y = Align::Center};
}

El empty_state()
{
    return Column<Message>{
        .children = {prose(translate("no-applications-selected"), text_style::empty_heading()),
                     prose(translate("no-applications-caption"), text_style::empty_caption())},
        .width = Length::fill(),
        .align_x = Align::Center,
    };
}

El list_box(const std::vector<EntryRecord>& entries, bool user, const std::optional<std::string>& key,
            const AppState& state, const PageSpacing& spacing)
{
    ListColumn<Message> list;
    // An empty location shows the placeholder and no keys.
    if (entries.empty()) {
        list.children.push_back(empty_state());
        return list;
    }
    // With the search closed (no key) or holding only white space (empty key), every entry is
    // shown.
    const bool filtering = key && !key->empty();
    // Grown once: a list's vector is large, and growing it step by step
    // costs more than the rows a search leaves out.
    list.children.reserve(entries.size());
    list.keys.reserve(entries.size());
    // Counts hidden entries too. If entries A, B and C are listed and a search hides A, then B
    // keeps row 1 and C keeps row 2, as ViewInFiles and file_to_show expect.
    std::uint32_t row = 0;
    for (const auto& entry : entries) {
        std::string name = display_name(entry, state.locales);
        std::string command = entry_command(entry);
        // The main page matches the lower-cased display name or the raw command, while the drawer
        // matches Name only.
        const bool shown = !filtering || contains_key(lower_case(name), *key) ||
                           contains_key(lower_case(command), *key);
        if (shown) {
            list.children.push_back(entry_row(entry, std::move(name), std::move(command), row, user, state, spacing));
            list.keys.push_back(entry.path);
        }
        ++row;
    }
    // Entries exist but the search hid all of them.
    if (list.children.empty()) {
        list.children.push_back(text(translate("no-applications-found"), text_style::entry_name()));
    }
    return list;
}

El button_bar(const PageSpacing& spacing)
{
    Children buttons;
    // Where the icon theme lacks the pop-out icon, an arrow leaving its box
    // says the same: the script is chosen in another window.
    buttons.push_back(TextButton<Message>{
        .label = translate("add-script"),
        .trailing_icon = "window-pop-out-symbolic",
        .style = ButtonClass::Standard,
        .on_press = AddScript{AutostartLocation::User},
        .trailing_fallbacks = {"send-to-symbolic"},
    });
    // Both buttons target the User location: AddScript starts the chooser job, and this one opens
    // the drawer.
    buttons.push_back(TextButton<Message>{
        .label = translate("add-application"),
        .trailing_icon = "list-add-symbolic",
        .style = ButtonClass::Accent,
        .on_press = OpenAddApplication{AutostartLocation::User},
    });
    // A full-width container with End alignment pushes the buttons to the right-hand edge.
    return Container<Message>{
        .content = El(Row<Message>{.children = std::move(buttons), .spacing = spacing.xs}),
        .width = Length::fill(),
        .align_x = Align::End,
    };
}

El section(const AppState& state, AutostartLocation location, const PageSpacing& spacing)
{
    const bool user = location == AutostartLocation::User;
    // Picks the translation key for both the heading and its description attribute.
    const char* key_name = user ? "user-applications" : "system-applications";

    Children children;
    children.push_back(
        heading_column(translate(key_name), translate_attr(key_name, "description"), text_style::section_heading()));

    // Trimmed and lower-cased afresh for each section, giving the same key for both.
    std::optional<std::string> key;
    if (state.header_search) {
        key = search_key(*state.header_search);
    }
    const auto list = state.autostart_lists.find(location);
    // A section shows its heading alone when autostart_lists holds no list for its location.
    if (list != state.autostart_lists.end()) {
        children.push_back(list_box(list->second, user, key, state, spacing));
        // Adding is offered only in the User section, and only while the search is closed or
        // empty.
        if (user && (!key || key->empty())) {
            children.push_back(button_bar(spacing));
        }
    }
    return Column<Message>{.children = std::move(children), .spacing = spacing.s};
}

} // namespace

// The title, the User section, then the System section, in one scrollable column. Every spacing
// comes from the current theme's steps.
El main_page(const AppState& state)
{
    const Spacing& theme_spacing = current_theme().spacing;
    const PageSpacing spacing{static_cast<float>(theme_spacing.xs), static_cast<float>(theme_spacing.s),
                              static_cast<float>(theme_spacing.l)};

    Children page;
    page.push_back(heading_column(translate("window-title"), translate("application-description"),
                                  text_style::page_title()));
    page.push_back(section(state, AutostartLocation::User, spacing));
    page.push_back(section(state, AutostartLocation::System, spacing));
    // Keeps 64 units of blank space below the System list inside the scrolled area.
    page.push_back(Space{.height = Length::fixed(64)});

    return Container<Message>{
        .content = El(Scrollable<Message>{
            .content = El(Column<Message>{.children = std::move(page), .spacing = spacing.l}),
            .scrollbar_width = 8,
            .scrollbar_margin = 0,
            .scroller_width = 8,
            .spacing = spacing.l,
        }),
        .padding = {0, 0, 0, spacing.l},
        .width = Length::fill(),
        .height = Length::fill(),
    };
}

// Invokes the press object and returns the message it yields.
Message menu_item_press(const MenuItemPress& press)
{
    return press();
}

// Takes the press by value and moves its message out without invoking it.
Message menu_item_press_once(MenuItemPress press)
{
    return std::move(press.message);
}

// No background, so the item sits on the popover's own fill. Text and icons use the menu layer's
// "on" colour, and the corners use radius_s.
ContainerStyle menu_item_style(const Theme& theme)
{
    const ComponentColors& colors = menu_layer(theme).component;
    const float radius = theme.corner_radii.radius_s;
    return ContainerStyle{
        .text_color = colors.on,
        .icon_color = colors.on,
        .background = std::nullopt,
        .border = Border{.width = 0, .radius = {radius, radius, radius, radius}},
    };
}

// The same style as menu_item_style, computed afresh on each call.
ContainerStyle menu_item_style_once(const Theme& theme)
{
    return menu_item_style(theme);
}

// Filled with the menu layer's base colour, with a one-unit border in its divider colour, a
// default shadow and radius_s corners.
ContainerStyle popover_style(const Theme& theme)
{
    const ContainerColors& colors = menu_layer(theme);
    const float radius = theme.corner_radii.radius_s;
    return ContainerStyle{
        .text_color = colors.on,
        .icon_color = colors.on,
        .background = colors.base,
        .border = Border{.color = colors.component.divider, .width = 1, .radius = {radius, radius, radius, radius}},
        .shadow = Shadow{},
    };
}

// The same style as popover_style, computed afresh on each call.
ContainerStyle popover_style_once(const Theme& theme)
{
    return popover_style(theme);
}

} // namespace razavov
