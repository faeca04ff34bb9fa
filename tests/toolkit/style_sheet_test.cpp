// The style sheet on a real display: a family name goes into a rule set as
// a CSS string and reaches the text whole, whatever characters it holds.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "toolkit/gtk/style_sheet.hpp"
#include "toolkit/gtk/testing.hpp"

namespace razavov::toolkit {
namespace {

// Each family is written into its own rule set on its own label, then read back from the label's
// Pango context, so a character that `css_string` fails to quote would end the string early, break
// the rule, or reach the text altered. The last name is split into two literals so that the hex
// escapes stop after two digits instead of taking in the letters that follow.
TEST(StyleSheet, AFamilyNameReachesTheTextWholeWhateverItHolds)
{
    ASSERT_NE(testing::application(), nullptr) << "this test needs a display (DISPLAY)";
    const std::vector<std::string> families = {
        "Plain Mono",   "Quoted \"Mono\"", "Back\\slash", "Ends with \\",  "Ends with \"", "Two\nLines",
        "Tab\tStop",    "Fish & Chips",    "Brace } Mono", "Semi; Colon", "Comment /* */",
        "\xc3\x9c"
        "berschrift",
    };
    StyleSheet sheet;
    GtkWidget* window = gtk_window_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_window_set_child(GTK_WINDOW(window), box);
    std::vector<GtkWidget*> labels;
    for (const auto& family : families) {
        GtkWidget* label = gtk_label_new("text");
        // `class_for` receives the whole rule, with `&` standing for the class it names, and hands
        // back that class, which the label then takes.
        gtk_widget_add_css_class(label, sheet.class_for("& { font-family: " + css_string(family) + "; }")->c_str());
        gtk_box_append(GTK_BOX(box), label);
        labels.push_back(label);
    }
    // The rules are flushed before the window is shown and waited on, so the labels are styled
    // with every rule already in place.
    sheet.flush();
    ASSERT_TRUE(testing::show_and_wait(window));

    for (std::size_t i = 0; i < families.size(); ++i) {
        const PangoFontDescription* font = pango_context_get_font_description(gtk_widget_get_pango_context(labels[i]));
        const char* family = pango_font_description_get_family(font);
        // A missing family compares as an empty string; a failure prints the quoted CSS form,
        // which is where a quoting fault shows.
        EXPECT_EQ(std::string(family == nullptr ? "" : family), families[i]) << css_string(families[i]);
    }
    gtk_window_destroy(GTK_WINDOW(window));
    testing::settle();
}

} // namespace
} // namespace razavov::toolkit
