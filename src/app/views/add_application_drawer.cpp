// The drawer as an element tree.
#include "app/views/add_application_drawer.hpp"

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

// Only the localised Name counts here: no app id, no command. The locale
// list is read afresh, so a changed environment shows at once.
bool name_matches(const EntryRecord& entry, const std::string& key)
{
    // An entry without a Name counts as the empty text. Since an empty key never reaches this
    // call, such an entry is hidden whenever a search is typed.
    const auto name = localized_value(entry, "Desktop Entry", "Name", environment_locales());
    // The key is already trimmed and lower-cased. For example, "fire" matches "Firefox" because
    // the name becomes "firefox" before the byte search.
    return contains_key(lower_case(name.value_or(std::string())), key);
}

// A 24-pixel icon, then a name and command column that takes the spare width, then Add. Add sends
// a copy of the entry, which the AddApplication arm links into the target location.
El application_row(const EntryRecord& entry, const AppState& state, const std::string& add_label, float xs)
{
    Children children;
    children.reserve(3);
    children.push_back(Icon::named(entry_icon(entry), 24, {"application-default"}));
    children.push_back(Column<Message>{
        .children = {Text{.content = display_name(entry, state.locales), .font = text_style::entry_name()},
                     Text{.content = entry_command(entry), .font = text_style::command()}},
        .width = Length::fill(),
    });
    children.push_back(
        TextButton<Message>{.label = add_label, .style = ButtonClass::Text, .on_press = AddApplication{entry}});
    return Row<Message>{
        .children = std::move(children),
        .spacing = xs,
        .padding = Padding::all(xs),
        .align_y = Align::Center,
    };
}

} // namespace

std::optional<ContextDrawer<Message>> add_application_drawer(const AppState& state)
{
    // OpenAddApplication loads the installed list before it sets this flag through
    // ToggleContextDrawer.
    if (!state.toolkit_core.context_drawer_visible) {
        return std::nullopt;
    }
    const Spacing& spacing = current_theme().spacing;

    // Clearing sends empty text, so the field empties but the drawer stays open.
    SearchInput<Message> search{
        .value = state.installed_search,
        .placeholder = "Type to search...",
        .on_input = on_installed_search_input,
        .on_clear = InstalledSearchChanged{""},
    };

    // Computed once per build, not once per row. A search of only white space gives an empty key
    // and shows every application.
    const std::string key = search_key(state.installed_search);
    ListColumn<Message> list{.spacing = static_cast<float>(spacing.xs)};
    // The installed list is absent until the first OpenAddApplication, and the drawer then shows
    // an empty list.
    if (state.installed) {
        // Translated once and shared by every row.
        const std::string add_label = translate_attr("actions", "add");
        list.children.reserve(state.installed->size());
        list.keys.reserve(state.installed->size());
        for (const auto& entry : *state.installed) {
            if (key.empty() || name_matches(entry, key)) {
                list.children.push_back(application_row(entry, state, add_label, static_cast<float>(spacing.xs)));
                // One key per shown row, kept in step with the children.
                list.keys.push_back(entry.path);
            }
        }
    }

    return ContextDrawer<Message>{
        .title = translate("add-application"),
        .on_close = ToggleContextDrawer{},
        .header = std::move(search),
        .content = Column<Message>{.children = Children{El(std::move(list))}, .spacing = static_cast<float>(spacing.m)},
    };
}

Message on_installed_search_input(std::string text)
{
    return InstalledSearchChanged{std::move(text)};
}

} // namespace razavov
