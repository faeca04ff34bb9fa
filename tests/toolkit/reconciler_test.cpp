// The reconciler on real widgets: patching by position, lists, scroll
// positions, icons with fallbacks, texts and their styles, and widget ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "probe.hpp"
#include "toolkit/gtk/fonts.hpp"
#include "toolkit/gtk/reconciler.hpp"

namespace razavov::toolkit::probe {
namespace {

using Reconciling = WindowTest;

// A child told by a letter: t = text, b = text button, s = space; the rest
// of the word is the text it shows.
Element<Msg> child(const std::string& word)
{
    // The first letter picks the kind and the rest is the shown text, so `word` must not be empty;
    // "bx" gives a text button labelled "x", and "s" gives an empty string that the space ignores.
    const std::string shown = word.substr(1);
    switch (word[0]) {
    case 'b':
        return TextButton<Msg>{.label = shown, .style = ButtonClass::Text, .on_press = Msg{"x"}};
    case 's':
        // A fixed 4 by 4 space shows no text, which is why shown_texts skips words starting with
        // 's'.
        return Space{.width = Length::fixed(4), .height = Length::fixed(4)};
    default:
        return text(shown);
    }
}

// The texts expected on the page for one step, labels of text buttons included; for {"s", "td",
// "te", "tf"} it gives {"d", "e", "f"}.
std::vector<std::string> shown_texts(const std::vector<std::string>& words)
{
    std::vector<std::string> texts;
    for (const auto& word : words) {
        if (word[0] != 's') {
            texts.push_back(word.substr(1));
        }
    }
    return texts;
}

TEST_F(Reconciling, EachTreeIsShownInOrderWhateverTheOneBefore)
{
    // Static so the capture-free page hook can read the current step, and so the values stay alive
    // for as long as the global hooks hold that lambda.
    static std::vector<std::string> current;
    static bool in_list = false;
    hooks.page = [](const State&) {
        std::vector<Element<Msg>> children;
        for (const auto& word : current) {
            children.push_back(child(word));
        }
        if (!in_list) {
            return Element<Msg>(Column<Msg>{std::move(children)});
        }
        return Element<Msg>(Column<Msg>{{ListColumn<Msg>{std::move(children)}}});
    };
    // Consecutive trees change the kind at a kept position, shrink to one child, grow again,
    // repeat a label, become empty and end with five children, so the page is rebuilt from many
    // different trees before it.
    const std::vector<std::vector<std::string>> steps{
        {"ta", "tb", "tc"},       {"ta", "bx", "tc"}, {"tc"},           {"s", "td", "te", "tf"},
        {"bd", "bd", "te", "s"}, {},                 {"ta", "s", "tb"}, {"ta", "tb", "tc", "td", "te"},
    };
    // The same steps run once directly in a column and once inside a ListColumn, each with a fresh
    // window.
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "in a list" : "in a column");
        in_list = list;
        // Cleared before open() so the first build shows an empty page, not the last step of the
        // previous pass.
        current.clear();
        auto& window = open();
        for (const auto& step : steps) {
            current = step;
            // Any message triggers a rebuild, and "count" changes state that the page ignores; the
            // check on the next line expects the page to be rebuilt by the time dispatch returns.
            window.dispatch({"count"});
            EXPECT_EQ(testing::texts(page()), shown_texts(step));
        }
        runtime.reset();
    }
}

TEST_F(Reconciling, APositionWhoseKindStaysKeepsItsWidget)
{
    // Position 0 keeps its kind and changes its text, position 1 switches from text to button on
    // "toggle", and position 2 never changes.
    hooks.page = [](const State& state) {
        std::vector<Element<Msg>> children{text("first " + std::to_string(state.count))};
        if (state.open) {
            children.push_back(TextButton<Msg>{"inserted"});
        } else {
            children.push_back(text("plain"));
        }
        children.push_back(text("last"));
        return Element<Msg>(Column<Msg>{std::move(children)});
    };
    auto& window = open();
    // Widget pointers are taken before any update, so the later comparisons show whether the same
    // GTK objects were kept.
    GtkWidget* first = testing::find_label(page(), "first 0");
    GtkWidget* last = testing::find_label(page(), "last");

    window.dispatch({"count"});
    window.dispatch({"toggle"});

    // The same pointer now shows "first 1", so the label was patched in place rather than
    // recreated.
    EXPECT_EQ(testing::find_label(page(), "first 1"), first);
    EXPECT_EQ(testing::find_label(page(), "last"), last);
    EXPECT_NE(testing::find_button(page(), "inserted"), nullptr);
    // Position 1 changed kind, so the old label is gone and a button stands in its place.
    EXPECT_EQ(testing::find_label(page(), "plain"), nullptr);
}

TEST_F(Reconciling, TheScrollPositionSurvivesRebuilds)
{
    hooks.page = [](const State& state) {
        std::vector<Element<Msg>> rows;
        // 200 rows with a spacing of 8 make the content well over 1000 pixels tall, which the
        // ASSERT_GT below relies on; only row 100 carries state.text.
        for (int i = 0; i < 200; ++i) {
            rows.push_back(text("row " + std::to_string(i) + (i == 100 ? state.text : "")));
        }
        return Element<Msg>(Scrollable<Msg>{.content = Column<Msg>{.children = std::move(rows), .spacing = 8},
                                            .scrollbar_width = 8,
                                            .scrollbar_margin = 0,
                                            .scroller_width = 8,
                                            .spacing = 24});
    };
    auto& window = open();
    auto scrolled = testing::find_all(page(), [](GtkWidget* widget) { return GTK_IS_SCROLLED_WINDOW(widget); });
    ASSERT_EQ(scrolled.size(), 1U);
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled[0]));
    ASSERT_GT(gtk_adjustment_get_upper(adjustment), 1000.0);
    // Scrolled to 700 before the rebuild, so the value can be checked after it.
    gtk_adjustment_set_value(adjustment, 700.0);

    // "set" writes " changed" into state.text, so row 100 becomes "row 100 changed" and the
    // content really changes.
    window.dispatch({"set", " changed"});
    ASSERT_TRUE(testing::wait_for_frame(page()));

    EXPECT_NE(testing::find_label(page(), "row 100 changed"), nullptr);
    // The same adjustment object holding the same value shows the scrolled window was kept, not
    // rebuilt and reset to 0.
    EXPECT_EQ(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled[0])), adjustment);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(adjustment), 700.0);
}

TEST_F(Reconciling, IconsFallBackInOrderAndEndOnAProgramIconOfTheirKind)
{
    // A null `shown` means the expected name depends on the installed icon theme.
    struct Case {
        Icon icon;
        const char* shown;
    };
    // In order: a present name is used as is; a missing name skips every missing fallback to the
    // first present one; a missing list ends on the program icon; and a missing symbolic name ends
    // on its symbolic variant.
    const std::vector<Case> cases{
        {Icon::named("edit-delete-symbolic", 24, {"list-add-symbolic"}), "edit-delete-symbolic"},
        {Icon::named("razavov-no-such-icon", 32, {"razavov-nor-this", "list-add-symbolic"}), "list-add-symbolic"},
        {Icon::named("razavov-no-such-icon", 32, {"application-default"}), nullptr},
        // A symbol ends on the symbolic program icon, never a coloured picture.
        {Icon::named("razavov-no-such-icon-symbolic", 16, {"razavov-nor-this-symbolic"}),
         "application-x-executable-symbolic"},
    };
    // Static for the same reason as in the first test: the page hook captures nothing.
    static std::vector<Icon> icons;
    icons.clear();
    for (const auto& icon_case : cases) {
        icons.push_back(icon_case.icon);
    }
    hooks.page = [](const State&) {
        std::vector<Element<Msg>> children(icons.begin(), icons.end());
        return Element<Msg>(Row<Msg>{std::move(children)});
    };
    open();
    auto images = testing::find_all(page(), [](GtkWidget* widget) { return GTK_IS_IMAGE(widget); });
    ASSERT_EQ(images.size(), cases.size());
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].icon.name);
        const std::string shown = gtk_image_get_icon_name(GTK_IMAGE(images[i]));
        if (cases[i].shown != nullptr) {
            EXPECT_EQ(shown, cases[i].shown);
        } else if (!gtk_icon_theme_has_icon(theme, "application-default")) {
            EXPECT_EQ(shown, "application-x-executable");
        }
        // Pixel size always equals the requested size, and testing::icon_of reports the requested
        // name whatever name was actually shown.
        EXPECT_EQ(gtk_image_get_pixel_size(GTK_IMAGE(images[i])), cases[i].icon.size);
        EXPECT_EQ(testing::icon_of(images[i]), cases[i].icon.name);
    }
}

TEST_F(Reconciling, TextStylesSetFamilyWeightSizeAndLineHeight)
{
    hooks.page = [](const State&) {
        return Element<Msg>(Column<Msg>{{
            Text{"plain"},
            Text{.content = "name",
                 .font = {.family = FontFamily::Interface,
                          .weight = 700,
                          .size = 14.0F,
                          .line_height = LineHeight::absolute(40)}},
            Text{.content = "command",
                 .font = {.family = FontFamily::Monospace, .size = 10.0F, .line_height = LineHeight::absolute(20)}},
            // A button's style is bold; a text in the configured weight keeps it.
            Button<Msg>{Text{.content = "in a button", .font = {.family = FontFamily::Interface, .size = 14.0F}}},
        }});
    };
    open();
    ASSERT_TRUE(testing::wait_for_frame(page()));
    // A label's font is read from its Pango context, where its applied style ends up.
    auto font_of = [this](const char* text) {
        GtkWidget* label = testing::find_label(page(), text);
        PangoContext* context = gtk_widget_get_pango_context(label);
        return pango_context_get_font_description(context);
    };
    const PangoFontDescription* name = font_of("name");
    EXPECT_EQ(pango_font_description_get_weight(name), PANGO_WEIGHT_BOLD);
    // Pango sizes are in PANGO_SCALE units, so 14 points reads back as 14 * PANGO_SCALE; the size
    // must also be absolute.
    EXPECT_EQ(pango_font_description_get_size(name) / PANGO_SCALE, 14);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(name));
    const PangoFontDescription* command = font_of("command");
    EXPECT_EQ(std::string(pango_font_description_get_family(command)), monospace_family());
    EXPECT_EQ(pango_font_description_get_size(command) / PANGO_SCALE, 10);
    EXPECT_EQ(pango_font_description_get_weight(command), monospace_weight());
    // A button's style is bold, yet a text inside it must keep the configured interface weight.
    EXPECT_EQ(pango_font_description_get_weight(font_of("in a button")), interface_weight());
    EXPECT_EQ(pango_font_description_get_weight(font_of("plain")), interface_weight());

    // One line of the name takes its line height.
    EXPECT_EQ(gtk_widget_get_height(testing::find_label(page(), "name")), 40);
    // Without a line height the plain label stays under 40 pixels, so the 40 above comes from the
    // style and not from the font.
    EXPECT_LT(gtk_widget_get_height(testing::find_label(page(), "plain")), 40);
}

TEST_F(Reconciling, TextsWrapOnlyWhereAskedAndVeryLongOnesAreCut)
{
    struct Case {
        const char* what;
        Text text;
        bool wraps;
        std::size_t shown_characters;
    };
    std::string many_words;
    // Words grow until the text is at least 1 MiB; the first word is "--option-0 ".
    while (many_words.size() < 1024 * 1024) {
        many_words += "--option-" + std::to_string(many_words.size()) + " ";
    }
    std::string accented;
    // 3000 copies of a two-byte character, 6000 bytes, so a cut counted in bytes would split one
    // in half.
    for (int i = 0; i < 3000; ++i) {
        accented += "é";
    }
    static std::vector<Case> cases;
    // 20 and 24 are the full lengths of the short texts; each long text is cut to
    // shown_text_length characters plus one ellipsis, whether it wraps or not.
    cases = {
        {"one line", Text{"/usr/bin/prog --flag"}, false, 20},
        {"prose", Text{.content = "Some words that may wrap", .wrap = true}, true, 24},
        {"a megabyte on one line", Text{many_words}, false, shown_text_length + 1},
        {"a long prose", Text{.content = many_words, .wrap = true}, true, shown_text_length + 1},
        {"two-byte characters", Text{accented}, false, shown_text_length + 1},
    };
    hooks.page = [](const State&) {
        std::vector<Element<Msg>> children;
        for (const auto& text_case : cases) {
            children.push_back(text_case.text);
        }
        return Element<Msg>(Column<Msg>{std::move(children)});
    };
    open();
    auto labels = testing::find_all(page(), [](GtkWidget* widget) { return GTK_IS_LABEL(widget); });
    ASSERT_EQ(labels.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        auto* label = GTK_LABEL(labels[i]);
        EXPECT_EQ(gtk_label_get_wrap(label), cases[i].wraps);
        // Only non-wrapping labels ellipsize at the end; wrapping ones never do.
        EXPECT_EQ(gtk_label_get_ellipsize(label), cases[i].wraps ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
        const char* shown = gtk_label_get_text(label);
        // The cut must land on a character boundary, so the text has to stay valid UTF-8 and is
        // counted in characters, not bytes.
        ASSERT_TRUE(g_utf8_validate(shown, -1, nullptr));
        EXPECT_EQ(static_cast<std::size_t>(g_utf8_strlen(shown, -1)), cases[i].shown_characters);
        if (cases[i].shown_characters > shown_text_length) {
            EXPECT_TRUE(std::string_view(shown).ends_with("\u2026"));
        }
    }
}

TEST_F(Reconciling, AWrappingTextTakesTheWidthItIsGivenAndKeepsItsAlignment)
{
    hooks.page = [](const State&) {
        auto prose = [](const char* content) { return Text{.content = content, .wrap = true}; };
        return Element<Msg>(Column<Msg>{{
            Column<Msg>{{prose("at the start")}},
            Column<Msg>{.children = {prose("in the middle")}, .width = Length::fill(), .align_x = Align::Center},
        }});
    };
    open();
    ASSERT_TRUE(testing::wait_for_frame(page()));
    for (const char* content : {"at the start", "in the middle"}) {
        SCOPED_TRACE(content);
        GtkWidget* label = testing::find_label(page(), content);
        // Each wrapping label takes the full page width, even inside the first column, which asks
        // for no fill.
        EXPECT_EQ(gtk_widget_get_width(label), gtk_widget_get_width(page()));
    }
    // The width is shared, so alignment shows only through xalign: 0 for the default start, 0.5
    // for the centered column.
    EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(testing::find_label(page(), "at the start"))), 0.0F);
    EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(testing::find_label(page(), "in the middle"))), 0.5F);
}

TEST_F(Reconciling, ContainerStylesAndPaddingBecomeSharedClasses)
{
    hooks.page = [](const State& state) {
        // Both containers get the same style and the same padding taken from count, so they should
        // share identical classes.
        auto styled = [&state](const char* content) {
            return Element<Msg>(Container<Msg>{
                .content = text(content),
                .padding = Padding::all(static_cast<float>(state.count)),
                .style = [](const Theme& theme) { return ContainerStyle{.background = theme.accent}; },
            });
        };
        return Element<Msg>(Column<Msg>{{styled("one"), styled("two")}});
    };
    auto& window = open();
    auto bin_of = [this](const char* content) { return gtk_widget_get_parent(testing::find_label(page(), content)); };
    auto classes_of = [](GtkWidget* widget) {
        char** names = gtk_widget_get_css_classes(widget);
        std::set<std::string> classes(names, names + g_strv_length(names));
        g_strfreev(names);
        return classes;
    };
    const auto before = classes_of(bin_of("one"));
    EXPECT_EQ(before, classes_of(bin_of("two")));
    // At count 0 the padding is zero and adds no class.
    EXPECT_EQ(before.size(), 1U); // the style; zero padding adds none

    // After "count" the padding is 1, which adds a second class that both containers must share.
    window.dispatch({"count"});
    const auto after = classes_of(bin_of("one"));
    EXPECT_EQ(after.size(), 2U);
    EXPECT_EQ(after, classes_of(bin_of("two")));
    ASSERT_TRUE(testing::wait_for_frame(page()));
    GtkWidget* label = testing::find_label(page(), "one");
    graphene_rect_t inner, outer;
    ASSERT_TRUE(gtk_widget_compute_bounds(label, page(), &inner));
    ASSERT_TRUE(gtk_widget_compute_bounds(bin_of("one"), page(), &outer));
    // The label sits exactly 1 pixel in from its container on both axes, matching Padding::all(1).
    EXPECT_EQ(inner.origin.x - outer.origin.x, 1.0F);
    EXPECT_EQ(inner.origin.y - outer.origin.y, 1.0F);
}

TEST(WidgetIds, AreUniqueAcrossThreads)
{
    // Four threads each take 2000 ids, 8000 in all.
    constexpr int per_thread = 2000;
    std::vector<std::vector<std::uint64_t>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made) {
        // Each thread writes only its own inner vector, and `made` is never resized once the
        // threads start.
        threads.emplace_back([&ids] {
            for (int i = 0; i < per_thread; ++i) {
                ids.push_back(WidgetId::unique().value);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::uint64_t> all;
    for (const auto& ids : made) {
        all.insert(ids.begin(), ids.end());
    }
    // The set holds 8000 values only if no id repeats across threads, and 0 must never be handed
    // out.
    EXPECT_EQ(all.size(), made.size() * per_thread);
    EXPECT_EQ(all.count(0), 0U);
}

} // namespace
} // namespace razavov::toolkit::probe
