// The add-application drawer's element tree: shown only with the drawer
// flag, its search field, its rows, and the filter by localised Name.
#include <gtest/gtest.h>

#include "app/views/add_application_drawer.hpp"
#include "app_fixtures.hpp"
#include "toolkit/theme.hpp"

namespace razavov::test {
namespace {

using namespace toolkit;

// Sets the drawer flag, because the drawer is built only while it is set; `installed` can be left
// absent (nullopt) or empty, and `search` is stored verbatim as the text of the search field.
AppState with_installed(std::optional<std::vector<EntryRecord>> installed, std::string search = "")
{
    AppState state = make_state({});
    state.toolkit_core.context_drawer_visible = true;
    state.installed = std::move(installed);
    state.installed_search = std::move(search);
    return state;
}

// Each entry holds "fire" in a different place: the Name, the Name as part of a word, only the
// command path, only the app id with Name missing, and an upper-cased Name. The filter tests can
// then tell which field is searched.
std::vector<EntryRecord> fire_entries()
{
    return {
        make_entry("org.example.alarm", {"Fire Alarm", "alarm"}),
        make_entry("camp", {"Campfire", "camp --fire"}),
        make_entry("water", {"Water", "/usr/bin/firewater"}),
        make_entry("firefly", {std::nullopt, "firefly"}),
        make_entry("shouting", {"BONFIRE NIGHT", "bonfire"}),
    };
}

// The list is the first and only child of the drawer's content column, as
// HasTitleCloseMessageSearchFieldAndList asserts, so the other tests reach it this way.
const ListColumn<Message>& drawer_list(const ContextDrawer<Message>& drawer)
{
    const auto& content = drawer.content.as<Column<Message>>();
    return content.children.at(0).as<ListColumn<Message>>();
}

// Collects the first text of each row's middle child, the column of name and command, in row
// order. This is the name the drawer shows, which for an entry without Name is its app id.
std::vector<std::string> shown(const ContextDrawer<Message>& drawer)
{
    std::vector<std::string> names;
    for (const auto& row : drawer_list(drawer).children) {
        const auto& texts = row.as<Row<Message>>().children.at(1).as<Column<Message>>();
        names.push_back(texts.children.at(0).as<Text>().content);
    }
    return names;
}

TEST(AddApplicationDrawer, HiddenWhileTheDrawerFlagIsClear)
{
    AppState state = with_installed(fire_entries());
    state.toolkit_core.context_drawer_visible = false;
    // With the flag clear, the builder returns an empty result even though installed entries
    // exist.
    EXPECT_FALSE(add_application_drawer(state));
}

TEST(AddApplicationDrawer, HasTitleCloseMessageSearchFieldAndList)
{
    // The leading space in " Fi" checks that the field shows the search text untrimmed, although
    // the filter itself trims it.
    const auto drawer = add_application_drawer(with_installed(fire_entries(), " Fi"));
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->title, "Add Application");
    EXPECT_EQ(drawer->on_close, Message(ToggleContextDrawer{}));

    const auto& search = drawer->header.as<SearchInput<Message>>();
    EXPECT_EQ(search.value, " Fi");
    EXPECT_EQ(search.placeholder, "Type to search...");
    EXPECT_EQ(search.width, std::nullopt);
    EXPECT_EQ(search.id, std::nullopt);
    EXPECT_EQ(search.on_clear, Message(InstalledSearchChanged{""}));
    EXPECT_EQ(search.on_submit, std::nullopt);
    ASSERT_TRUE(search.on_input);
    // Input passes through unchanged, spaces included; trimming is left to the filter.
    EXPECT_EQ(search.on_input(" Fir "), Message(InstalledSearchChanged{" Fir "}));
    EXPECT_EQ(on_installed_search_input("x"), Message(InstalledSearchChanged{"x"}));

    const auto& content = drawer->content.as<Column<Message>>();
    EXPECT_EQ(content.spacing, current_theme().spacing.m);
    ASSERT_EQ(content.children.size(), 1U);
    // The list spacing is the theme's xs step converted to float, while the column takes the m
    // step directly.
    EXPECT_EQ(drawer_list(*drawer).spacing, static_cast<float>(current_theme().spacing.xs));
}

TEST(AddApplicationDrawer, RowShowsIconNameCommandAndAddButton)
{
    // An icon name that no theme holds is still passed on unchanged; the fallback list deals with
    // it when drawing.
    const EntryRecord alarm = make_entry("org.example.alarm", {"Fire Alarm", "alarm --loud", "no-such-icon-anywhere"});
    const auto drawer = add_application_drawer(with_installed(std::vector<EntryRecord>{alarm}));
    const auto& row = drawer_list(*drawer).children.at(0).as<Row<Message>>();
    const float xs = current_theme().spacing.xs;
    EXPECT_EQ(row.spacing, xs);
    EXPECT_EQ(row.padding, Padding::all(xs));
    EXPECT_EQ(row.align_y, Align::Center);
    ASSERT_EQ(row.children.size(), 3U);

    const auto& icon = row.children[0].as<Icon>();
    EXPECT_EQ(icon.name, "no-such-icon-anywhere");
    EXPECT_EQ(icon.size, 24);
    EXPECT_EQ(icon.fallbacks, std::vector<std::string>{"application-default"});

    const auto& texts = row.children[1].as<Column<Message>>();
    EXPECT_EQ(texts.width, Length::fill());
    EXPECT_EQ(texts.children.at(0).as<Text>().content, "Fire Alarm");
    EXPECT_EQ(texts.children.at(0).as<Text>().font,
              (Font{.family = FontFamily::Interface,
                    .weight = 700,
                    .size = 14,
                    .line_height = LineHeight::absolute(21)}));
    EXPECT_EQ(texts.children.at(1).as<Text>().content, "alarm --loud");
    EXPECT_EQ(texts.children.at(1).as<Text>().font,
              (Font{.family = FontFamily::Monospace, .size = 10, .line_height = LineHeight::absolute(20)}));

    const auto& add = row.children[2].as<TextButton<Message>>();
    EXPECT_EQ(add.label, "Add");
    EXPECT_EQ(add.style, ButtonClass::Text);
    EXPECT_EQ(add.trailing_icon, std::nullopt);
    EXPECT_EQ(add.on_press, Message(AddApplication{alarm}));
}

TEST(AddApplicationDrawer, EntryWithoutIconOrNameShowsTheDefaultsUnfiltered)
{
    // An entry with no fields shows the default icon, its app id "bare" as name and an empty
    // command line. It passes the empty search filter.
    const auto drawer = add_application_drawer(with_installed(std::vector<EntryRecord>{make_entry("bare", {})}));
    const auto& row = drawer_list(*drawer).children.at(0).as<Row<Message>>();
    EXPECT_EQ(row.children[0].as<Icon>().name, "application-default");
    EXPECT_EQ(shown(*drawer), std::vector<std::string>{"bare"});
    EXPECT_EQ(row.children[1].as<Column<Message>>().children.at(1).as<Text>().content, "");
}

TEST(AddApplicationDrawer, FiltersByTheLowerCasedNameOnly)
{
    // LANG=C with LANGUAGES unset makes the filter use the unlocalised Name of each entry.
    ScopedEnv env{{"LANG", "C"}, {"LANGUAGES", std::nullopt}};
    struct Case {
        std::string search;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> all{"Fire Alarm", "Campfire", "Water", "firefly", "BONFIRE NIGHT"};
    // Search text is trimmed, including the ideographic space U+3000, and lower-cased. "  FIRE  "
    // thus becomes "fire", which is found in "campfire" and "bonfire night". "e a" matches only
    // "fire alarm", across the space. Whitespace alone acts like an empty search.
    const Case cases[] = {
        {"", all},
        {" \t\u3000", all},
        {"  FIRE  ", {"Fire Alarm", "Campfire", "BONFIRE NIGHT"}},
        {"fire", {"Fire Alarm", "Campfire", "BONFIRE NIGHT"}},
        {"e a", {"Fire Alarm"}},
        {"org.example", {}},   // the app id is not searched
        {"firefly", {}},       // nor is it a name when Name is missing
        {"firewater", {}},     // nor is the command
        {"alarm --", {}},
    };
    for (const auto& c : cases) {
        const auto drawer = add_application_drawer(with_installed(fire_entries(), c.search));
        EXPECT_EQ(shown(*drawer), c.shown) << "'" << c.search << "'";
        // Each row is keyed by its application's path.
        std::vector<std::string> keys;
        // The expected keys come from a fresh copy of the entries, chosen by display name with no
        // locales. Their order follows fire_entries, so keys must be in row order.
        for (const auto& entry : fire_entries()) {
            if (std::find(c.shown.begin(), c.shown.end(), display_name(entry, {})) != c.shown.end()) {
                keys.push_back(entry.path);
            }
        }
        EXPECT_EQ(drawer_list(*drawer).keys, keys) << "'" << c.search << "'";
    }
}

TEST(AddApplicationDrawer, FilterReadsTheLocalesFromTheEnvironment)
{
    EntryRecord alarm = make_entry("alarm", {"Fire Alarm", "alarm"});
    auto groups = alarm.groups.unpacked();
    // The German Name is added to the unpacked groups, which are then assigned back because
    // `groups` is edited only in its unpacked form.
    groups["Desktop Entry"]["Name"].localized["de"] = "Feueralarm";
    alarm.groups = groups;
    AppState state = with_installed(std::vector<EntryRecord>{alarm}, "feuer");
    // The state's locales control only what is displayed. The filter follows LANG, so "feuer"
    // matches through the German Name, while the row still reads "Fire Alarm".
    state.locales = {"C"};

    ScopedEnv env{{"LANG", "de_DE.UTF-8"}, {"LANGUAGES", std::nullopt}};
    EXPECT_EQ(shown(*add_application_drawer(state)), std::vector<std::string>{"Fire Alarm"})
        << "matched by the German Name, shown by the state's locales";
    // LANG changes within the same scope. The filter then reads the C Name only, and "feuer" is
    // not in "fire alarm".
    env.set("LANG", "C");
    EXPECT_TRUE(shown(*add_application_drawer(state)).empty());
}

TEST(AddApplicationDrawer, AbsentOrEmptyInstalledListGivesAnEmptyList)
{
    // Both an absent list (not yet loaded) and an empty list, with or without a search, still give
    // a drawer whose list has no rows.
    for (const auto& installed : {std::optional<std::vector<EntryRecord>>{},
                                  std::optional<std::vector<EntryRecord>>{std::vector<EntryRecord>{}}}) {
        for (const std::string search : {"", "fire"}) {
            const auto drawer = add_application_drawer(with_installed(installed, search));
            ASSERT_TRUE(drawer);
            EXPECT_TRUE(drawer_list(*drawer).children.empty());
        }
    }
}

} // namespace
} // namespace razavov::test
