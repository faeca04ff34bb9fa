// The main page's element tree: its frame, the sections, the rows of each
// list and what they send, the search filter, the row menu and the button
// bar; and the menu's press handler and style functions.
#include <gtest/gtest.h>

#include "app/views/main_page.hpp"
#include "app_fixtures.hpp"
#include "toolkit/theme.hpp"

namespace razavov::test {
namespace {

using namespace toolkit;
using Location = AutostartLocation;

// Builds the Font that the tests compare against. An absent weight or size stays nullopt, as it
// does in the body, command, caption and menu item fonts.
Font font(FontFamily family, std::optional<std::uint16_t> weight, std::optional<float> size, LineHeight line)
{
    return Font{.family = family, .weight = weight, .size = size, .line_height = line};
}
const Font page_title_font = font(FontFamily::Interface, 600, 35, LineHeight::absolute(52));
const Font body_font = font(FontFamily::Interface, std::nullopt, std::nullopt, LineHeight::relative(1.4F));
const Font heading_font = font(FontFamily::Interface, 700, 18, LineHeight::absolute(21));
const Font name_font = font(FontFamily::Interface, 700, 14, LineHeight::absolute(21));
const Font command_font = font(FontFamily::Monospace, std::nullopt, 10, LineHeight::absolute(20));
const Font empty_heading_font = font(FontFamily::Interface, 700, 24, LineHeight::absolute(36));
const Font empty_caption_font = font(FontFamily::Interface, std::nullopt, 12, LineHeight::absolute(17));
const Font menu_item_font = font(FontFamily::Interface, std::nullopt, 14, LineHeight::absolute(21));

// These read the current theme at call time, so the expected spacings follow whatever theme is
// active instead of fixed numbers.
float spacing_xs() { return current_theme().spacing.xs; }
float spacing_s() { return current_theme().spacing.s; }
float spacing_l() { return current_theme().spacing.l; }

// Walks the frame: a Container holding a Scrollable holding a Column. Each as<> assumes the
// element has that kind, so a change in this nesting breaks every helper built on it.
const Column<Message>& page_column(const El& page)
{
    return page.as<Container<Message>>().content->as<Scrollable<Message>>().content->as<Column<Message>>();
}

// Child 0 of the page column is the title block and child 3 is the spacer, so User maps to child 1
// and any other location to child 2.
const Column<Message>& section(const El& page, Location location)
{
    return page_column(page).children.at(location == Location::User ? 1 : 2).as<Column<Message>>();
}

// Within a section, child 0 is the heading column and child 1 is the list box.
const ListColumn<Message>& list_box(const El& page, Location location)
{
    return section(page, location).children.at(1).as<ListColumn<Message>>();
}

// A User section with a heading, a list and the bar has three children, and without the bar it has
// two.
bool has_button_bar(const El& page)
{
    return section(page, Location::User).children.size() == 3;
}

// What a row shows and holds, read from its elements.
struct RowView {
    // Only row, icon, name and command are set for a row with no actions. The action pointers stay
    // null for system rows, and popover also stays null while the menu button is not wrapped in a
    // Popover.
    const Row<Message>* row = nullptr;
    const Icon* icon = nullptr;
    const Text* name = nullptr;
    const Text* command = nullptr;
    const Row<Message>* actions = nullptr;
    const IconButton<Message>* remove = nullptr;
    const IconButton<Message>* menu = nullptr;
    const Popover<Message>* popover = nullptr;
};

// Expects child 0 to be an Icon and child 1 a Column holding the name and then the command. A
// third child is the actions row: the delete button, then either a Popover anchored on the menu
// button or the bare button. So menu is found in both cases, and popover only in the first.
RowView read_row(const El& element)
{
    RowView view;
    view.row = &element.as<Row<Message>>();
    view.icon = &view.row->children.at(0).as<Icon>();
    const auto& texts = view.row->children.at(1).as<Column<Message>>();
    view.name = &texts.children.at(0).as<Text>();
    view.command = &texts.children.at(1).as<Text>();
    if (view.row->children.size() > 2) {
        view.actions = &view.row->children.at(2).as<Row<Message>>();
        view.remove = &view.actions->children.at(0).as<IconButton<Message>>();
        const El& second = view.actions->children.at(1);
        if (second.is<Popover<Message>>()) {
            view.popover = &second.as<Popover<Message>>();
            view.menu = &view.popover->anchor->as<IconButton<Message>>();
        } else {
            view.menu = &second.as<IconButton<Message>>();
        }
    }
    return view;
}

// The texts of a list box's items: a row's name, or the lone text.
std::vector<std::string> shown(const ListColumn<Message>& list)
{
    // Each item becomes a string: a row gives its name, a lone Text gives "text: " plus its
    // content, and anything else gives "other". A comparison then shows what kind of item stood at
    // each place.
    std::vector<std::string> names;
    for (const auto& item : list.children) {
        if (item.is<Row<Message>>()) {
            names.push_back(read_row(item).name->content);
        } else if (item.is<Text>()) {
            names.push_back("text: " + item.as<Text>().content);
        } else {
            names.push_back("other");
        }
    }
    return names;
}

// Three user and two system entries. Only beta's command contains "foo" and only gamma's contains
// "--x", while every command contains "/usr/bin/". The search cases below rely on this.
AppState alpha_beta_gamma()
{
    return make_state({make_entry("alpha", {"Alpha", "/usr/bin/alpha"}), make_entry("beta", {"Beta", "/usr/bin/foo"}),
                       make_entry("gamma", {"Gamma", "/usr/bin/gamma --x"})},
                      {make_entry("sys-one", {"System One", "/usr/bin/one"}),
                       make_entry("sys-two", {"System Two", "/usr/bin/two"})});
}

TEST(MainPage, FrameScrollsTheTitleBothSectionsAndTheSpacer)
{
    const El page = main_page(alpha_beta_gamma());

    const auto& outer = page.as<Container<Message>>();
    EXPECT_EQ(outer.width, Length::fill());
    EXPECT_EQ(outer.height, Length::fill());
    // Padding is zero in every component but the fourth, which takes the theme's large spacing,
    // matching the scroll and column spacing.
    EXPECT_EQ(outer.padding, (Padding{0, 0, 0, spacing_l()}));
    EXPECT_EQ(outer.align_x, Align::Start);
    EXPECT_EQ(outer.align_y, Align::Start);
    EXPECT_FALSE(outer.style) << "a plain container";

    const auto& scroll = outer.content->as<Scrollable<Message>>();
    EXPECT_EQ(scroll.scrollbar_width, 8);
    EXPECT_EQ(scroll.scroller_width, 8);
    EXPECT_EQ(scroll.scrollbar_margin, 0);
    EXPECT_EQ(scroll.spacing, spacing_l());

    const auto& column = page_column(page);
    EXPECT_EQ(column.spacing, spacing_l());
    // Exactly four children: the title block, the User section, the System section and a spacer
    // with a fixed height of 64.
    ASSERT_EQ(column.children.size(), 4U);
    const auto& title = column.children[0].as<Column<Message>>();
    EXPECT_EQ(title.spacing, 0);
    ASSERT_EQ(title.children.size(), 2U);
    EXPECT_EQ(title.children[0].as<Text>().content, "Startup Applications");
    EXPECT_EQ(title.children[0].as<Text>().font, page_title_font);
    EXPECT_EQ(title.children[1].as<Text>().content,
              "This application will help you configure applications which are launched at startup.");
    EXPECT_EQ(title.children[1].as<Text>().font, body_font);

    const auto& spacer = column.children[3].as<Space>();
    EXPECT_EQ(spacer.height, Length::fixed(64));
}

TEST(MainPage, SectionsHaveTheirHeadingsAndDescriptions)
{
    struct Case {
        Location location;
        const char* heading;
        const char* description;
    };
    const Case cases[] = {
        {Location::User, "User specific applications",
         "These applications load whenever you log in to your current user."},
        {Location::System, "System wide applications", "These applications load whenever you log in to any user."},
    };
    const El page = main_page(alpha_beta_gamma());
    // Both sections share one layout: small spacing between children, and a heading column with no
    // spacing, whose first text uses the heading font and whose second uses the body font.
    for (const auto& c : cases) {
        const auto& column = section(page, c.location);
        EXPECT_EQ(column.spacing, spacing_s());
        const auto& heading = column.children.at(0).as<Column<Message>>();
        EXPECT_EQ(heading.spacing, 0);
        EXPECT_EQ(heading.children.at(0).as<Text>().content, c.heading);
        EXPECT_EQ(heading.children.at(0).as<Text>().font, heading_font);
        EXPECT_EQ(heading.children.at(1).as<Text>().content, c.description);
        EXPECT_EQ(heading.children.at(1).as<Text>().font, body_font);
    }
    // Only the User section gets the button bar, so the System section holds just its heading and
    // list.
    EXPECT_EQ(section(page, Location::System).children.size(), 2U) << "no button bar under the system list";
}

TEST(MainPage, RowsShowIconNameAndCommandInListOrder)
{
    const El page = main_page(alpha_beta_gamma());
    // The list box sets neither spacing nor padding, and its rows follow the order of the state's
    // list.
    const auto& list = list_box(page, Location::User);
    EXPECT_EQ(list.spacing, std::nullopt);
    EXPECT_EQ(list.padding, std::nullopt);
    EXPECT_EQ(shown(list), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(shown(list_box(page, Location::System)), (std::vector<std::string>{"System One", "System Two"}));

    // Gamma, the third row, is read to check the row layout and to show that its command keeps its
    // arguments as written.
    const RowView gamma = read_row(list.children[2]);
    EXPECT_EQ(gamma.row->spacing, spacing_xs());
    EXPECT_EQ(gamma.row->padding, Padding{});
    EXPECT_EQ(gamma.row->align_y, Align::Center);
    EXPECT_EQ(gamma.row->children.at(1).as<Column<Message>>().align_x, Align::Start);
    EXPECT_EQ(gamma.name->font, name_font);
    EXPECT_EQ(gamma.name->width, Length::fill());
    EXPECT_EQ(gamma.command->content, "/usr/bin/gamma --x");
    EXPECT_EQ(gamma.command->font, command_font);
}

TEST(MainPage, UserRowsCarryDeleteAndMenuButtonsSystemRowsNone)
{
    // This entry carries a gettext domain, an extra action group with a localized Exec, and a
    // localized name. RequestRemoval is compared against the whole record, so a field lost on the
    // way to the button would make the messages unequal.
    EntryRecord full = make_entry("full", {"Full", "full --run"});
    full.gettext_domain = "full-domain";
    auto groups = full.groups.unpacked();
    groups["Desktop Action New"]["Exec"] = KeyEntry{"full --new", {{"de", "neu"}}};
    groups["Desktop Entry"]["Name"].localized["cs"] = "Plný";
    full.groups = groups;
    AppState state = make_state({full}, {make_entry("sys", {"Sys"})});
    state.open_popover = 0; // the index of the system row too

    const El page = main_page(state);
    const RowView user = read_row(list_box(page, Location::User).children.at(0));
    ASSERT_NE(user.remove, nullptr);
    EXPECT_EQ(user.actions->spacing, spacing_xs());
    EXPECT_EQ(user.remove->icon.name, "edit-delete-symbolic");
    EXPECT_TRUE(user.remove->icon.symbolic);
    EXPECT_FALSE(user.remove->highlighted);
    EXPECT_EQ(user.remove->on_press, Message(RequestRemoval{full, Location::User}));
    EXPECT_EQ(user.menu->icon.name, "view-more-symbolic");
    EXPECT_TRUE(user.menu->icon.symbolic);
    EXPECT_FALSE(user.menu->highlighted);
    // The menu button sends the row's index in the list, here 0. With open_popover also 0, the
    // User row is drawn with its popover, yet the system row below stays bare.
    EXPECT_EQ(user.menu->on_press, Message(TogglePopover{0}));

    const auto& system_row = list_box(page, Location::System).children.at(0).as<Row<Message>>();
    EXPECT_EQ(system_row.children.size(), 2U) << "icon and texts only, no popover either";
}

TEST(MainPage, IconsUseTheRawIconNameWithTheDefaultAsFallback)
{
    struct Case {
        std::optional<std::string> icon;
        std::string name;
        bool symbolic;
    };
    // The icon name is passed through unchanged, even an absolute file path, and only a missing
    // icon gives "application-default". In these cases symbolic is true just for the name ending
    // in "-symbolic".
    const Case cases[] = {
        {"utilities-terminal", "utilities-terminal", false},
        {"audio-volume-high-symbolic", "audio-volume-high-symbolic", true},
        {std::nullopt, "application-default", false},
        {"/opt/app/icon.png", "/opt/app/icon.png", false},
    };
    for (const auto& c : cases) {
        const AppState state = make_state({make_entry("a", {"A", "a", c.icon})}, {make_entry("s", {"S", "s", c.icon})});
        const El page = main_page(state);
        // Both locations get the same icon handling: size 32 and the single fallback
        // "application-default".
        for (const Location location : {Location::User, Location::System}) {
            const Icon& icon = *read_row(list_box(page, location).children.at(0)).icon;
            EXPECT_EQ(icon.name, c.name);
            EXPECT_EQ(icon.size, 32);
            EXPECT_EQ(icon.fallbacks, std::vector<std::string>{"application-default"});
            EXPECT_EQ(icon.symbolic, c.symbolic) << c.name;
        }
    }
}

TEST(MainPage, MissingNameShowsTheAppIdAndMissingExecAnEmptyLine)
{
    // Clearing groups leaves the entry with no Name, Exec or Icon at all. Its row then shows the
    // app id "bare", an empty command line and the default icon, as the user rows without a name
    // or an exec do.
    EntryRecord no_group = make_entry("bare", {});
    no_group.groups = EntryGroups();
    const AppState state = make_state({make_entry("noexec", {"No Exec"}), make_entry("noname", {std::nullopt, "x"})},
                                      {no_group});
    const El page = main_page(state);

    const auto& user = list_box(page, Location::User);
    EXPECT_EQ(shown(user), (std::vector<std::string>{"No Exec", "noname"}));
    EXPECT_EQ(read_row(user.children[0]).command->content, "");
    const RowView bare = read_row(list_box(page, Location::System).children.at(0));
    EXPECT_EQ(bare.name->content, "bare");
    EXPECT_EQ(bare.command->content, "");
    EXPECT_EQ(bare.icon->name, "application-default");
}

TEST(MainPage, SearchMatchesLowerCasedNameOrCommandAndHidesTheButtonBar)
{
    struct Case {
        std::optional<std::string> search;
        std::vector<std::string> user;
        std::vector<std::string> system;
        bool button_bar;
    };
    const std::vector<std::string> all{"Alpha", "Beta", "Gamma"};
    const std::vector<std::string> all_system{"System One", "System Two"};
    const std::vector<std::string> none{"text: No applications found"};
    // Absent, empty or blank searches show everything and keep the bar, while any other search
    // hides the bar even when every row matches, as "/usr/bin/" does. The search is trimmed, here
    // also of U+3000 and U+00A0, and lower-cased. "FOO" then finds beta through its command. "A"
    // finds all three user names but no system name or command. A list with no match shows the
    // lone text.
    const Case cases[] = {
        {std::nullopt, all, all_system, true},
        {"", all, all_system, true},
        {"   \t", all, all_system, true},
        {"FOO", {"Beta"}, none, false},
        {"  FOO  ", {"Beta"}, none, false},
        {"\u3000foo\u00a0", {"Beta"}, none, false},
        {"A", {"Alpha", "Beta", "Gamma"}, none, false},
        {"system", none, all_system, false},
        {"--X", {"Gamma"}, none, false},
        {"/usr/bin/", all, all_system, false},
        {"alpha.desktop", none, none, false}, // the path is not searched
        {"nothing", none, none, false},
    };
    for (const auto& c : cases) {
        AppState state = alpha_beta_gamma();
        state.header_search = c.search;
        const El page = main_page(state);
        // The label names the case in failure output, and a closed search prints as "closed".
        const std::string label = c.search ? "'" + *c.search + "'" : "closed";
        EXPECT_EQ(shown(list_box(page, Location::User)), c.user) << label;
        EXPECT_EQ(shown(list_box(page, Location::System)), c.system) << label;
        EXPECT_EQ(has_button_bar(page), c.button_bar) << label;
    }
}

TEST(MainPage, RowsAreKeyedByTheirEntrysPathAndTheLoneTextsByNothing)
{
    struct Case {
        std::optional<std::string> search;
        // Positions index the state's unfiltered list, so FOO keeps only position 1, which is
        // beta.
        std::vector<std::size_t> user; // positions in the list of the keyed rows
        std::vector<std::size_t> system;
    };
    const Case cases[] = {
        {std::nullopt, {0, 1, 2}, {0, 1}},
        {"FOO", {1}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        AppState state = alpha_beta_gamma();
        state.header_search = c.search;
        const El page = main_page(state);
        for (const auto& [location, positions] :
             {std::pair{Location::User, c.user}, std::pair{Location::System, c.system}}) {
            std::vector<std::string> expected;
            for (const std::size_t position : positions) {
                // The expected key is the path of the entry at that position in the unfiltered
                // list, so the keys follow the entries themselves, not their order on screen.
                expected.push_back(state.autostart_lists.at(location)[position].path);
            }
            const auto& list = list_box(page, location);
            EXPECT_EQ(list.keys, expected) << (c.search ? *c.search : "closed");
        }
    }
    // The empty state stands alone, without a key.
    EXPECT_TRUE(list_box(main_page(make_state({}, {})), Location::User).keys.empty());
}

// The page description and section descriptions wrap, while the page title, the headings, the row
// names and the commands stay on one line. Both texts of the empty state wrap.
TEST(MainPage, ProseWrapsNamesAndCommandsStayOnOneLine)
{
    const El page = main_page(alpha_beta_gamma());
    const auto& title = page_column(page).children.at(0).as<Column<Message>>();
    EXPECT_FALSE(title.children.at(0).as<Text>().wrap);
    EXPECT_TRUE(title.children.at(1).as<Text>().wrap);
    const auto& heading = section(page, Location::User).children.at(0).as<Column<Message>>();
    EXPECT_FALSE(heading.children.at(0).as<Text>().wrap);
    EXPECT_TRUE(heading.children.at(1).as<Text>().wrap);
    const RowView row = read_row(list_box(page, Location::User).children.at(0));
    EXPECT_FALSE(row.name->wrap);
    EXPECT_FALSE(row.command->wrap);
    const El empty_page = main_page(make_state({}, {}));
    const auto& empty = list_box(empty_page, Location::User).children.at(0).as<Column<Message>>();
    for (const auto& text : empty.children) {
        EXPECT_TRUE(text.as<Text>().wrap);
    }
}

// With no system row matching "zzz", the list holds one Text set in the same font as a row's name.
TEST(MainPage, NoApplicationsFoundUsesTheEntryNameStyle)
{
    AppState state = alpha_beta_gamma();
    state.header_search = "zzz";
    const El page = main_page(state);
    const auto& list = list_box(page, Location::System);
    ASSERT_EQ(list.children.size(), 1U);
    EXPECT_EQ(list.children[0].as<Text>().font, name_font);
}

TEST(MainPage, NonAsciiNamesMatchAcrossCase)
{
    const std::string greek = "\u039f\u0394\u039f\u03a3"; // ΟΔΟΣ, lower-cased with a final sigma
    AppState state = make_state({make_entry("greek", {greek}), make_entry("czech", {"Čtečka"})});
    state.header_search = "\u03bf\u03b4\u03bf\u03c3"; // with a middle sigma
    // The final and middle sigma differ after lower-casing, so this search finds nothing. The
    // upper-case name plus a trailing space does match once both sides are trimmed and
    // lower-cased.
    EXPECT_EQ(shown(list_box(main_page(state), Location::User)),
              std::vector<std::string>{"text: No applications found"});
    state.header_search = greek + " ";
    EXPECT_EQ(shown(list_box(main_page(state), Location::User)), std::vector<std::string>{greek});
    state.header_search = "ČTE";
    EXPECT_EQ(shown(list_box(main_page(state), Location::User)), std::vector<std::string>{"Čtečka"});
}

TEST(MainPage, EmptyListsShowTheEmptyStateWhateverTheSearch)
{
    // An empty list shows the two-line empty state rather than "No applications found", whether
    // the search is closed or open.
    for (const std::optional<std::string>& search : {std::optional<std::string>{}, std::optional<std::string>{"foo"}}) {
        AppState state = make_state({}, {});
        state.header_search = search;
        const El page = main_page(state);
        for (const Location location : {Location::User, Location::System}) {
            const auto& list = list_box(page, location);
            ASSERT_EQ(list.children.size(), 1U);
            const auto& empty = list.children[0].as<Column<Message>>();
            EXPECT_EQ(empty.width, Length::fill());
            EXPECT_EQ(empty.align_x, Align::Center);
            ASSERT_EQ(empty.children.size(), 2U);
            EXPECT_EQ(empty.children[0].as<Text>().content, "No applications selected");
            EXPECT_EQ(empty.children[0].as<Text>().font, empty_heading_font);
            EXPECT_EQ(empty.children[1].as<Text>().content, "Press the + button to add a new application");
            EXPECT_EQ(empty.children[1].as<Text>().font, empty_caption_font);
        }
        // The bar still follows the search alone: present when the search is closed and absent
        // when it is open, even with both lists empty.
        EXPECT_EQ(has_button_bar(page), !search);
    }
}

TEST(MainPage, ButtonBarAddsAScriptOrAnApplicationAtTheRight)
{
    const El page = main_page(make_state({}));
    // The bar fills the width and aligns its row to the end. "Add Script" comes first in standard
    // style and "Add Application" second in accent style, and both carry the User location.
    const auto& bar = section(page, Location::User).children.at(2).as<Container<Message>>();
    EXPECT_EQ(bar.width, Length::fill());
    EXPECT_EQ(bar.align_x, Align::End);
    const auto& row = bar.content->as<Row<Message>>();
    EXPECT_EQ(row.spacing, spacing_xs());
    ASSERT_EQ(row.children.size(), 2U);

    const auto& script = row.children[0].as<TextButton<Message>>();
    EXPECT_EQ(script.label, "Add Script");
    EXPECT_EQ(script.trailing_icon, "window-pop-out-symbolic");
    EXPECT_EQ(script.style, ButtonClass::Standard);
    EXPECT_EQ(script.on_press, Message(AddScript{Location::User}));

    const auto& add = row.children[1].as<TextButton<Message>>();
    EXPECT_EQ(add.label, "Add Application");
    EXPECT_EQ(add.trailing_icon, "list-add-symbolic");
    EXPECT_EQ(add.style, ButtonClass::Accent);
    EXPECT_EQ(add.on_press, Message(OpenAddApplication{Location::User}));
}

// With no list under either key, each section holds only its heading: no list box, and for User no
// button bar either.
TEST(MainPage, LocationWithoutAListShowsOnlyItsHeading)
{
    AppState state = alpha_beta_gamma();
    state.autostart_lists.clear();
    const El page = main_page(state);
    EXPECT_EQ(section(page, Location::User).children.size(), 1U);
    EXPECT_EQ(section(page, Location::System).children.size(), 1U);
}

// TogglePopover carries the row's index in the unfiltered list. Beta sends 1 whether it is drawn
// second with the search closed or first under FOO.
TEST(RowMenu, RowIndicesCountTheRowsTheSearchHides)
{
    for (const std::optional<std::string>& search : {std::optional<std::string>{}, std::optional<std::string>{"FOO"}}) {
        AppState state = alpha_beta_gamma();
        state.header_search = search;
        const El page = main_page(state);
        const auto& list = list_box(page, Location::User);
        const RowView beta = read_row(list.children.at(search ? 0 : 1));
        ASSERT_EQ(beta.name->content, "Beta");
        EXPECT_EQ(beta.menu->on_press, Message(TogglePopover{1}));
        EXPECT_EQ(beta.popover, nullptr);
    }
}

TEST(RowMenu, OpenRowShowsThePopoverWithItsItem)
{
    for (const std::optional<std::string>& search : {std::optional<std::string>{}, std::optional<std::string>{"FOO"}}) {
        AppState state = alpha_beta_gamma();
        state.header_search = search;
        // Index 1 is beta, so with the search closed or under FOO, beta's menu button is the
        // anchor of the only popover on the page.
        state.open_popover = 1;
        const El page = main_page(state);
        const auto& list = list_box(page, Location::User);
        const RowView beta = read_row(list.children.at(search ? 0 : 1));
        ASSERT_NE(beta.popover, nullptr);
        // Closing the popover sends the same TogglePopover{1} as the menu button, so one message
        // both opens and closes the menu.
        EXPECT_EQ(beta.popover->on_close, Message(TogglePopover{1}));
        EXPECT_EQ(beta.menu->icon.name, "view-more-symbolic");
        EXPECT_EQ(beta.menu->on_press, Message(TogglePopover{1}));

        const auto& popup = beta.popover->popup->as<Container<Message>>();
        EXPECT_EQ(popup.padding, Padding{});
        EXPECT_EQ(popup.width, Length::shrink());
        ASSERT_TRUE(popup.style);
        // Style functions cannot be compared directly, so each is compared by its output under the
        // current theme.
        EXPECT_EQ(popup.style(current_theme()), popover_style(current_theme()));
        const auto& column = popup.content->as<Column<Message>>();
        EXPECT_EQ(column.padding, (Padding{2, 8, 2, 8}));
        EXPECT_EQ(column.width, Length::shrink());
        ASSERT_EQ(column.children.size(), 1U);

        const auto& item = column.children[0].as<Button<Message>>();
        EXPECT_EQ(item.style, ButtonClass::MenuItem);
        EXPECT_EQ(item.padding, Padding::all(5));
        // The menu item sends ViewInFiles with the unfiltered index, so the handler can find beta
        // even while the search hides rows.
        EXPECT_EQ(item.on_press, Message(ViewInFiles{1}));
        const auto& inner = item.content->as<Container<Message>>();
        ASSERT_TRUE(inner.style);
        EXPECT_EQ(inner.style(current_theme()), menu_item_style(current_theme()));
        EXPECT_EQ(inner.content->as<Text>().content, "View in files");
        EXPECT_EQ(inner.content->as<Text>().font, menu_item_font);

        // Every row other than beta stays without a popover.
        for (const auto& other : list.children) {
            if (&other != &list.children.at(search ? 0 : 1)) {
                EXPECT_EQ(read_row(other).popover, nullptr);
            }
        }
    }
}

TEST(RowMenu, IndexOfAHiddenOrMissingRowShowsNoPopover)
{
    struct Case {
        std::uint32_t open;
        std::optional<std::string> search;
    };
    // The cases are index 0 while FOO hides alpha, index 3 which equals the list's size, and an
    // index far past the end. None of them may give any row a popover.
    for (const Case& c : {Case{0, "FOO"}, Case{3, std::nullopt}, Case{4000000000U, std::nullopt}}) {
        AppState state = alpha_beta_gamma();
        state.open_popover = c.open;
        state.header_search = c.search;
        const El page = main_page(state);
        for (const auto& item : list_box(page, Location::User).children) {
            EXPECT_EQ(read_row(item).popover, nullptr) << c.open;
        }
    }
}

TEST(MenuItemPress, HandsOutCopiesAndTheConsumingFormTakesTheMessage)
{
    // The press can be called repeatedly and returns the same message each time, whether through
    // menu_item_press or its own call operator. menu_item_press_once takes a temporary.
    const MenuItemPress press{ViewInFiles{2}};
    EXPECT_EQ(menu_item_press(press), Message(ViewInFiles{2}));
    EXPECT_EQ(menu_item_press(press), Message(ViewInFiles{2}));
    EXPECT_EQ(press(), Message(ViewInFiles{2}));
    EXPECT_EQ(menu_item_press_once(MenuItemPress{ViewInFiles{5}}), Message(ViewInFiles{5}));
}

// A theme whose every colour is distinct, so a style that reads the wrong
// colour shows.
Theme distinct_theme(bool transparent)
{
    // Each of the six containers has six colours, so 36 greys are set, stepping by 0.01 from 0.01
    // up to about 0.36. No two colours are equal.
    Theme theme = Theme::light();
    float next = 0.01F;
    const auto fill = [&](ContainerColors& colors) {
        for (Color* color : {&colors.base, &colors.on, &colors.divider, &colors.component.base,
                             &colors.component.on, &colors.component.divider}) {
            *color = Color{next, next, next, 1};
            next += 0.01F;
        }
    };
    for (ContainerColors* colors : {&theme.background, &theme.primary, &theme.secondary, &theme.transparent_background,
                                    &theme.transparent_primary, &theme.transparent_secondary}) {
        fill(*colors);
    }
    // Every corner radius differs, so a style that reads the wrong slot produces a radius other
    // than the 8 both style tests expect.
    theme.corner_radii = CornerRadii{0, 2, 8, 12, 16, 32};
    theme.is_transparent = transparent;
    return theme;
}

TEST(MenuStyles, PopoverTakesTheBackgroundContainerWithADividerBorder)
{
    // is_transparent decides the source: transparent_background when set, background otherwise.
    // Text and icon take its on colour and the fill takes its base colour. The border is 1 wide in
    // the component divider colour, and the consuming form gives the same style.
    for (const bool transparent : {false, true}) {
        const Theme theme = distinct_theme(transparent);
        const ContainerColors& colors = transparent ? theme.transparent_background : theme.background;
        const ContainerStyle style = popover_style(theme);
        EXPECT_EQ(style.text_color, colors.on);
        EXPECT_EQ(style.icon_color, colors.on);
        EXPECT_EQ(style.background, colors.base);
        EXPECT_EQ(style.border.color, colors.component.divider);
        EXPECT_EQ(style.border.width, 1);
        EXPECT_EQ(style.border.radius, (std::array<float, 4>{8, 8, 8, 8}));
        EXPECT_EQ(style.shadow, Shadow{});
        EXPECT_EQ(popover_style_once(theme), style);
    }
}

TEST(MenuStyles, MenuItemTakesTheComponentColoursWithoutBackgroundOrBorder)
{
    // The item takes its text and icon colour from the chosen container's component on colour, has
    // no fill, and has a zero-width border that still keeps radius 8. The consuming form gives the
    // same style.
    for (const bool transparent : {false, true}) {
        const Theme theme = distinct_theme(transparent);
        const ContainerColors& colors = transparent ? theme.transparent_background : theme.background;
        const ContainerStyle style = menu_item_style(theme);
        EXPECT_EQ(style.text_color, colors.component.on);
        EXPECT_EQ(style.icon_color, colors.component.on);
        EXPECT_EQ(style.background, std::nullopt);
        EXPECT_EQ(style.border.width, 0);
        EXPECT_EQ(style.border.radius, (std::array<float, 4>{8, 8, 8, 8}));
        EXPECT_EQ(style.shadow, Shadow{});
        EXPECT_EQ(menu_item_style_once(theme), style);
    }
}

} // namespace
} // namespace razavov::test
