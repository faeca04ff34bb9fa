// The header search (button or field) and the removal dialog.
#include <gtest/gtest.h>

#include "app/views/header_search.hpp"
#include "app/views/remove_dialog.hpp"
#include "app_fixtures.hpp"

namespace razavov::test {
namespace {

using namespace toolkit;

// With no header_search in a fresh state, header_actions gives a single element: a search icon
// button, highlighted, padded 8 on every side, whose press sends OpenSearch.
TEST(HeaderActions, ClosedSearchIsTheHighlightedSearchButton)
{
    const auto actions = header_actions(make_state({}));
    ASSERT_EQ(actions.size(), 1U);
    const auto& button = actions[0].as<IconButton<Message>>();
    EXPECT_EQ(button.icon.name, "system-search-symbolic");
    EXPECT_TRUE(button.icon.symbolic);
    EXPECT_TRUE(button.highlighted);
    EXPECT_EQ(button.padding, Padding::all(8));
    EXPECT_EQ(button.on_press, Message(OpenSearch{}));
}

// Covers an empty text, one letter and a text with spaces at both ends, so the field is shown to
// carry state.header_search exactly as stored. The field's id must equal the state's
// header_search_id so that rebuilds address the same widget.
TEST(HeaderActions, OpenSearchIsTheFieldWithTheStateIdAndFixedWidth)
{
    for (const std::string text : {"", "a", " Some Long Search Text That Goes On "}) {
        AppState state = make_state({});
        state.header_search = text;
        const auto actions = header_actions(state);
        ASSERT_EQ(actions.size(), 1U);
        const auto& field = actions[0].as<SearchInput<Message>>();
        EXPECT_EQ(field.value, text);
        EXPECT_EQ(field.placeholder, "");
        EXPECT_EQ(field.width, 240.0F);
        EXPECT_EQ(field.id, state.header_search_id);
        EXPECT_EQ(field.on_clear, Message(CloseSearch{}));
        EXPECT_EQ(field.on_submit, std::nullopt);
        // on_input is called below, so it is checked to be set first. The spaces and mixed case of
        // " FoO " must reach SearchChanged untouched.
        ASSERT_TRUE(field.on_input);
        EXPECT_EQ(field.on_input(" FoO "), Message(SearchChanged{" FoO "})) << "passed on unchanged";
    }
}

// Each keystroke yields the whole current text rather than the added letter, so typing f, o, o
// gives three messages carrying "f", "fo" and "foo".
TEST(HeaderActions, TypingSendsTheWholeTextEachTime)
{
    std::vector<Message> sent;
    for (const std::string text : {"f", "fo", "foo"}) {
        sent.push_back(on_header_search_input(text));
    }
    EXPECT_EQ(sent, (std::vector<Message>{SearchChanged{"f"}, SearchChanged{"fo"}, SearchChanged{"foo"}}));
}

// A state that has entries but no pending_removal yields an empty optional, so no dialog is drawn.
TEST(RemoveDialog, AbsentWithoutAPendingRemoval)
{
    EXPECT_FALSE(remove_dialog(make_state({make_entry("a", {"A"})})));
}

TEST(RemoveDialog, AsksTheSameQuestionForEveryEntryConfirmFirstCancelLast)
{
    std::optional<Dialog<Message>> first;
    // One entry has a name and a command, and the other has neither, so the question is shown not
    // to depend on the entry. The context drawer is open in both cases, and this does not stop the
    // dialog.
    for (const EntryRecord& entry : {make_entry("alpha", {"Alpha", "alpha"}), make_entry("beta", {})}) {
        AppState state = make_state({entry});
        state.pending_removal = entry;
        state.toolkit_core.context_drawer_visible = true;
        const auto dialog = remove_dialog(state);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title, "Are you sure?");
        EXPECT_EQ(dialog->body, "Are you sure you want to remove this application?");
        ASSERT_TRUE(dialog->icon);
        EXPECT_EQ(dialog->icon->name, "dialog-error-symbolic");
        EXPECT_EQ(dialog->icon->size, 64);
        EXPECT_TRUE(dialog->icon->symbolic);

        // The destructive "Yes" fills the secondary slot and the accent "No" fills the primary
        // one. Neither button has a trailing icon.
        ASSERT_TRUE(dialog->secondary_action);
        const auto& confirm = dialog->secondary_action->as<TextButton<Message>>();
        EXPECT_EQ(confirm.label, "Yes");
        EXPECT_EQ(confirm.style, ButtonClass::Destructive);
        EXPECT_EQ(confirm.on_press, Message(ConfirmRemoval{}));
        ASSERT_TRUE(dialog->primary_action);
        const auto& cancel = dialog->primary_action->as<TextButton<Message>>();
        EXPECT_EQ(cancel.label, "No");
        EXPECT_EQ(cancel.style, ButtonClass::Accent);
        EXPECT_EQ(cancel.on_press, Message(CancelRemoval{}));
        EXPECT_EQ(confirm.trailing_icon, std::nullopt);
        EXPECT_EQ(cancel.trailing_icon, std::nullopt);

        // The first pass stores its dialog, and the second compares its title and body against
        // that dialog.
        if (first) {
            EXPECT_EQ(dialog->title, first->title);
            EXPECT_EQ(dialog->body, first->body);
        } else {
            first = dialog;
        }
    }
}

} // namespace
} // namespace razavov::test
