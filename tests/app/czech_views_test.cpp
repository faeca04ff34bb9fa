// The views in Czech: texts come from the selected language.
#include <gtest/gtest.h>

#include "app/views/main_page.hpp"
#include "app/views/remove_dialog.hpp"
#include "app_fixtures.hpp"
#include "i18n/translation.hpp"

namespace razavov::test {
namespace {

using namespace toolkit;

TEST(CzechViews, EmptyUserListAndDialogReadInCzech)
{
    // The language is chosen before any view is built.
    apply_languages({*fluent::LanguageIdentifier::parse("cs")});

    AppState state = make_state({});
    state.pending_removal = make_entry("a", {"A"});
    const El page = main_page(state);
    // The page is a container holding a scrollable column. The column's second child is the user
    // section.
    const auto& user = page.as<Container<Message>>()
                           .content->as<Scrollable<Message>>()
                           .content->as<Column<Message>>()
                           .children.at(1)
                           .as<Column<Message>>();
    EXPECT_EQ(user.children.at(0).as<Column<Message>>().children.at(0).as<Text>().content, "Uživatelské aplikace");
    // An empty user list shows a placeholder column with two texts.
    const auto& empty = user.children.at(1).as<ListColumn<Message>>().children.at(0).as<Column<Message>>();
    EXPECT_EQ(empty.children.at(0).as<Text>().content, "Nejsou vybrány žádné aplikace");
    EXPECT_EQ(empty.children.at(1).as<Text>().content, "Stiskněte tlačítko + pro přidání nové aplikace");

    // A pending removal makes the dialog present.
    const auto dialog = remove_dialog(state);
    ASSERT_TRUE(dialog);
    // The secondary action is "yes" and the primary action is "no".
    EXPECT_EQ(dialog->title, "Jste si jisti?");
    EXPECT_EQ(dialog->secondary_action->as<TextButton<Message>>().label, "Ano");
    EXPECT_EQ(dialog->primary_action->as<TextButton<Message>>().label, "Ne");
}

} // namespace
} // namespace razavov::test
