// A widget kept across rebuilds takes every property that changed. For each
// element kind, a tree is built, then rebuilt with one property changed and
// rebuilt back: the kept widget must show what a widget built fresh from the
// same tree shows, and stay the same widget throughout.
#include <gtest/gtest.h>

#include <adwaita.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/gtk/reconciler.hpp"
#include "toolkit/gtk/testing.hpp"

namespace razavov::toolkit {
namespace {

// Messages are plain tags here.
using Msg = std::string;
using El = Element<Msg>;

// Two ids that search inputs can carry. describe reports, for each one, whether the reconciler
// finds the entry under it.
const WidgetId first_id = WidgetId::unique();
const WidgetId second_id = WidgetId::unique();

// One changed tree, named by the property that was changed.
struct Change {
    const char* property;
    El element;
};

// One kind: the tree first built, and the same tree with one property
// changed, property by property.
struct KindCase {
    // Shown in the trace together with the change's property.
    const char* kind;
    // The unchanged tree. Each change is built fresh, then patched onto widgets built from this
    // tree and patched back.
    El base;
    std::vector<Change> changes;
};

// Names the four alignments and writes "other" for any other value.
std::string align_name(GtkAlign align)
{
    switch (align) {
    case GTK_ALIGN_FILL:
        return "fill";
    case GTK_ALIGN_START:
        return "start";
    case GTK_ALIGN_END:
        return "end";
    case GTK_ALIGN_CENTER:
        return "center";
    default:
        return "other";
    }
}

// Writes the four sides in the order top, right, bottom, left. Top 1, right 2, bottom 3, left 4
// gives "1,2,3,4".
std::string sides(const GtkBorder& border)
{
    return std::to_string(border.top) + "," + std::to_string(border.right) + "," + std::to_string(border.bottom) +
           "," + std::to_string(border.left);
}

// The classes are sorted so a kept widget that added them in another order than a fresh one still
// compares equal. "flat" and "accent" give "accent flat " with a trailing space.
std::string classes_of(GtkWidget* widget)
{
    // The caller owns the returned array, so it is copied into the vector and freed at once.
    char** names = gtk_widget_get_css_classes(widget);
    std::vector<std::string> sorted(names, names + g_strv_length(names));
    g_strfreev(names);
    std::sort(sorted.begin(), sorted.end());
    std::string joined;
    for (const auto& name : sorted) {
        joined += name + " ";
    }
    return joined;
}

// One window holds a Slot for the whole test. Trees are either built fresh into it or patched onto
// the widgets already there.
class KeptWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All of these tests need the shared application, which needs a display.
        ASSERT_NE(testing::application(), nullptr) << "these tests need a display (DISPLAY)";
        // The reconciler's actions are queued, not run. sent() runs them after a settle so their
        // effects are seen when the test chooses.
        reconciler_ = std::make_unique<Reconciler>([this](Action action) { actions_.push_back(std::move(action)); });
        // The slot borrows the reconciler; it is declared after it and reset first in TearDown.
        slot_ = std::make_unique<Slot>(*reconciler_);
        window_ = gtk_window_new();
        gtk_window_set_application(GTK_WINDOW(window_), testing::application());
        gtk_window_set_default_size(GTK_WINDOW(window_), 480, 360);
        gtk_window_set_child(GTK_WINDOW(window_), slot_->host());
        // The window is shown before anything is built, so the sizes describe reports are real
        // allocations.
        ASSERT_TRUE(testing::show_and_wait(window_));
    }
    void TearDown() override
    {
        // The slot goes before the window it sits in is destroyed. The settle lets GTK finish the
        // destruction before the next test.
        slot_.reset();
        gtk_window_destroy(GTK_WINDOW(window_));
        testing::settle();
    }

    // Builds `element` on new widgets and describes them.
    std::string build_fresh(const El& element)
    {
        // Clearing first means no widget is reused: the result is what a brand-new build shows.
        slot_->clear();
        // tree_ keeps the erased tree so a later patch has something to diff against.
        tree_ = eraser_(El(element));
        return show();
    }

    // Patches the widgets of the last tree to `element` and describes them.
    std::string patch(const El& element)
    {
        // Diffs the stored tree against the new element and updates tree_ and the existing widgets
        // in place.
        eraser_.into(tree_, El(element));
        return show();
    }

    // The slot's top widget; the test compares its pointer across patches to prove nothing was
    // rebuilt.
    GtkWidget* widget() const { return slot_->widget(); }

private:
    std::string show()
    {
        // Applies the stored tree to the slot's widgets, then flushes styles so CSS from this
        // build is in effect before anything is read.
        slot_->update(tree_);
        reconciler_->flush_styles();
        // Popovers are described open, however they were left.
        for (GtkWidget* popover : popovers()) {
            // Opening every popover means fresh and kept widgets are described in the same open
            // state, whatever the last use left them in.
            gtk_popover_popup(GTK_POPOVER(popover));
        }
        // A change of size or of a scrollbar's need can take more than one
        // frame to be laid out: described once two frames agree.
        std::string shown;
        // At most ten frames. The loop stops at the first frame whose description matches the one
        // before. The first comparison is against the empty string and never matches, so at least
        // two frames are taken.
        for (int frame = 0; frame < 10; ++frame) {
            EXPECT_TRUE(testing::wait_for_frame(window_));
            std::ostringstream out;
            describe(slot_->widget(), 0, out);
            if (out.str() == shown) {
                break;
            }
            shown = out.str();
        }
        std::ostringstream out;
        // The controls are used after the description. Their messages are appended, so changes
        // that only alter what a control sends, such as a new on_press, still change the result.
        use_controls(out);
        return shown + out.str();
    }

    std::vector<GtkWidget*> popovers() const
    {
        return testing::find_all(slot_->widget(), [](GtkWidget* w) { return GTK_IS_POPOVER(w); });
    }

    // What a user sees of the widget and everything shown inside it.
    void describe(GtkWidget* widget, int depth, std::ostringstream& out, bool sizes = true)
    {
        // Two spaces of indent for each level of depth, then the widget's type name.
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << G_OBJECT_TYPE_NAME(widget);
        // A popover's content is described whether or not it is open. A
        // scrollbar that is not needed is hidden as "child visible", and
        // keeps its last size.
        if ((!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) && !GTK_IS_POPOVER(widget)) {
            // A hidden widget is written with its name only; its children are not described.
            out << " hidden\n";
            return;
        }
        // The size request set on the widget, as opposed to the size it was given, which is
        // written below as `size`.
        int request_width = 0, request_height = 0;
        gtk_widget_get_size_request(widget, &request_width, &request_height);
        GtkStyleContext* style = gtk_widget_get_style_context(widget);
        GtkBorder padding{}, border{}, margin{};
        // Padding, border, margin and colour as the applied CSS computes them. These show a
        // container's style or a button class even where no property reflects it.
        gtk_style_context_get_padding(style, &padding);
        gtk_style_context_get_border(style, &border);
        gtk_style_context_get_margin(style, &margin);
        GdkRGBA color{};
        gtk_style_context_get_color(style, &color);
        // gdk_rgba_to_string allocates the string; it is freed once written out.
        char* color_text = gdk_rgba_to_string(&color);
        out << " sensitive=" << gtk_widget_get_sensitive(widget) << " expand=" << gtk_widget_get_hexpand(widget)
            << gtk_widget_get_vexpand(widget) << " align=" << align_name(gtk_widget_get_halign(widget)) << ","
            << align_name(gtk_widget_get_valign(widget)) << " request=" << request_width << "x" << request_height
            << " size=" << (sizes ? std::to_string(gtk_widget_get_width(widget)) + "x" +
                                        std::to_string(gtk_widget_get_height(widget))
                                  : "-")
            << " margin-end=" << gtk_widget_get_margin_end(widget) << " css-padding=" << sides(padding)
            << " css-border=" << sides(border) << " css-margin=" << sides(margin) << " color=" << color_text
            << " classes=" << classes_of(widget);
        g_free(color_text);
        if (GTK_IS_BOX(widget)) {
            // Spacing is only meaningful on boxes, so only they report it.
            out << " spacing=" << gtk_box_get_spacing(GTK_BOX(widget));
        }
        if (GTK_IS_LABEL(widget)) {
            char* font = pango_font_description_to_string(
                pango_context_get_font_description(gtk_widget_get_pango_context(widget)));
            out << " text=" << gtk_label_get_text(GTK_LABEL(widget)) << " font=" << font
                << " wrap=" << gtk_label_get_wrap(GTK_LABEL(widget))
                << " ellipsize=" << gtk_label_get_ellipsize(GTK_LABEL(widget));
            g_free(font);
        }
        if (GTK_IS_IMAGE(widget)) {
            const char* name = gtk_image_get_icon_name(GTK_IMAGE(widget));
            // icon= is the name the image shows, asked= what testing::icon_of reports was asked
            // for. Together they make a fallback visible.
            out << " icon=" << (name != nullptr ? name : "") << " asked=" << testing::icon_of(widget)
                << " pixels=" << gtk_image_get_pixel_size(GTK_IMAGE(widget));
        }
        if (GTK_IS_ENTRY(widget)) {
            const char* placeholder = gtk_entry_get_placeholder_text(GTK_ENTRY(widget));
            const char* clear = gtk_entry_get_icon_name(GTK_ENTRY(widget), GTK_ENTRY_ICON_SECONDARY);
            out << " text=" << testing::entry_text(widget) << " placeholder=" << (placeholder ? placeholder : "")
                << " clear-icon=" << (clear ? clear : "")
                << " width-chars=" << gtk_editable_get_width_chars(GTK_EDITABLE(widget));
            // Writes 1 when the reconciler finds this entry under that id. After the "id" change
            // this gives id1=0 id2=1; with "no id" both are 0.
            for (const WidgetId id : {first_id, second_id}) {
                out << " id" << (id == first_id ? 1 : 2) << "=" << (reconciler_->find(id) == widget);
            }
        }
        out << "\n";
        // Inside a scrollbar GTK does not restyle the trough and slider of a
        // kept widget when only their rules change, and they keep their old
        // widths: what they show, and the sizes beside them, are left out.
        // The bar's rules still show as the scrollable's class.
        if (GTK_IS_SCROLLBAR(widget)) {
            // Nothing inside a scrollbar is described, for the reason given above.
            return;
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            // `sizes` is passed down, so once a scrolled window is reached, no descendant at any
            // depth reports its size.
            describe(child, depth + 1, out, sizes && !GTK_IS_SCROLLED_WINDOW(widget));
        }
    }

    // Uses every control the way a user would and writes down what each sent.
    void use_controls(std::ostringstream& out)
    {
        GtkWidget* root = slot_->widget();
        // Every button is pressed once, and the messages it sent are written down right after the
        // press.
        for (GtkWidget* button : testing::find_all(root, [](GtkWidget* w) { return GTK_IS_BUTTON(w); })) {
            testing::press(button);
            out << "press: " << sent() << "\n";
        }
        for (GtkWidget* entry : testing::find_all(root, [](GtkWidget* w) { return GTK_IS_ENTRY(w); })) {
            // The cursor goes to the end, so typing "x" and then erasing it leaves the text as it
            // was. With the base search input this would send "input:valuex" and then
            // "input:value".
            gtk_editable_set_position(GTK_EDITABLE(entry), -1);
            testing::type(entry, "x");
            testing::backspace(entry);
            out << "type and erase: " << sent() << "\n";
            testing::press_clear_icon(entry);
            out << "clear: " << sent() << "\n";
            // "activate" is the signal an entry emits on Enter; emitting it directly stands in for
            // a submit.
            g_signal_emit_by_name(entry, "activate");
            out << "submit: " << sent() << "\n";
        }
        for (GtkWidget* popover : popovers()) {
            // The popover must be mapped before it is popped down; otherwise the close would not
            // be the one a user makes.
            EXPECT_TRUE(testing::wait_until([popover] { return gtk_widget_get_mapped(popover); }));
            // What GTK does on Escape or a click outside.
            gtk_popover_popdown(GTK_POPOVER(popover));
            // The user close runs last, after the buttons and entries inside have been used.
            out << "close: " << sent() << "\n";
        }
    }

    // The messages the controls sent since the last call.
    std::string sent()
    {
        // The settle delivers pending GTK work. The queued actions then run, and any messages they
        // raise reach eraser_'s callback and collect in messages_.
        testing::settle();
        // std::exchange empties the queue before the loop. An action queued while these run waits
        // for the next call.
        for (auto& action : std::exchange(actions_, {})) {
            action();
        }
        // Messages are joined as "[a;b;]"; none gives "[]".
        std::string joined = "[";
        for (const auto& message : std::exchange(messages_, {})) {
            joined += message + ";";
        }
        return joined + "]";
    }

    std::vector<Action> actions_;
    std::vector<Msg> messages_;
    // Every message the erased tree delivers is recorded here for sent() to report.
    Eraser<Msg> eraser_{[this](const Msg& message) { messages_.push_back(message); }};
    std::unique_ptr<Reconciler> reconciler_;
    std::unique_ptr<Slot> slot_;
    // An empty Space until the first build_fresh replaces it.
    AnyElement tree_ = Space{};
    GtkWidget* window_ = nullptr;
};

// Only the text colour is set, so the base container shows its style through `color` alone.
ContainerStyle red_text(const Theme&) { return {.text_color = Color{0.8F, 0.1F, 0.1F, 1.0F}}; }
// Adds a 2-wide border with radius 4 and a different colour, so the "style" change shows in both
// css-border and color.
ContainerStyle framed_blue(const Theme&)
{
    return {.text_color = Color{0.1F, 0.1F, 0.8F, 1.0F},
            .border = {.color = Color{0, 0, 0, 1}, .width = 2, .radius = {4, 4, 4, 4}}};
}

// Each kind's tree with one property changed; a lambda edits a copy.
template <class Kind>
Change with(const char* property, const Kind& base, void (*edit)(Kind&))
{
    // The edit works on a copy, so `base` stays as it was for the next change.
    Kind changed = base;
    edit(changed);
    return {property, El(std::move(changed))};
}

// Row and Column share the same changes except for alignment, which runs across the other axis.
template <class Box>
KindCase box_case(const char* kind)
{
    // Two text children, spacing 4 and padding 2 on every side. Each change below differs from
    // this in one property.
    const Box base{.children = {Text{"one"}, Text{"two"}}, .spacing = 4, .padding = Padding::all(2)};
    std::vector<Change> changes{
        with<Box>("spacing", base, [](Box& b) { b.spacing = 12; }),
        with<Box>("padding", base, [](Box& b) { b.padding = {1, 2, 3, 4}; }),
        with<Box>("fixed width", base, [](Box& b) { b.width = Length::fixed(200); }),
        with<Box>("filling width", base, [](Box& b) { b.width = Length::fill(); }),
        with<Box>("fixed height", base, [](Box& b) { b.height = Length::fixed(120); }),
        with<Box>("filling height", base, [](Box& b) { b.height = Length::fill(); }),
        with<Box>("a child", base, [](Box& b) { b.children[1] = Text{"three"}; }),
    };
    // A column aligns its children along x and a row along y, so only that axis is changed for
    // each.
    if constexpr (std::is_same_v<Box, Column<Msg>>) {
        changes.push_back(with<Box>("centred", base, [](Box& b) { b.align_x = Align::Center; }));
        changes.push_back(with<Box>("at the end", base, [](Box& b) { b.align_x = Align::End; }));
    } else {
        changes.push_back(with<Box>("centred", base, [](Box& b) { b.align_y = Align::Center; }));
        changes.push_back(with<Box>("at the end", base, [](Box& b) { b.align_y = Align::End; }));
    }
    return {kind, El(base), std::move(changes)};
}

std::vector<KindCase> kind_cases()
{
    using TB = TextButton<Msg>;
    using IB = IconButton<Msg>;
    using B = Button<Msg>;
    using S = SearchInput<Msg>;
    using C = Container<Msg>;
    using L = ListColumn<Msg>;
    using Sc = Scrollable<Msg>;
    using P = Popover<Msg>;

    // Each const below is the base tree of one kind; the changes copy and edit it.
    const Text text{"hello"};
    // Neither name of the first icon is in the theme: it shows its fallback.
    const Icon icon{.name = "edit-delete", .fallbacks = {"list-add-symbolic"}, .size = 16};
    // Neither the name nor the changed fallbacks' first entry is in the theme, so the shown icon
    // comes from a later fallback.
    const Icon by_fallback{.name = "razavov-no-such-icon", .fallbacks = {"edit-delete-symbolic"}, .size = 16};
    const IB icon_button{.icon = Icon::named("edit-delete-symbolic", 16), .on_press = "press"};
    const TB text_button{.label = "Label", .trailing_icon = "pan-down-symbolic", .on_press = "press"};
    // The trailing icon is not in the theme: the button shows its fallback.
    const TB by_trailing_fallback{.label = "Label",
                                  .trailing_icon = "razavov-no-such-icon",
                                  .on_press = "press",
                                  .trailing_fallbacks = {"edit-delete-symbolic"}};
    // Text content with padding 4, so content, padding and size changes each have something to
    // differ from.
    const B button{.content = Text{"inside"}, .padding = Padding::all(4), .on_press = "press"};
    // Every message is set, so the "no ..." changes each remove one. The input message prefixes
    // the whole field text, which lets a changed prefix show in the recorded messages.
    const S search{.value = "value",
                   .placeholder = "hint",
                   .id = first_id,
                   .on_input = [](std::string typed) { return "input:" + typed; },
                   .on_clear = "clear",
                   .on_submit = "submit"};
    // Fills both ways, so the alignment changes have room to move the content inside it.
    const C container{.content = Text{"inside"},
                      .padding = Padding::all(2),
                      .width = Length::fill(),
                      .height = Length::fill(),
                      .style = red_text};
    const L list{.children = {Text{"one"}, Text{"two"}}};
    // The scroller's width is not among its changes: it shows only on the
    // slider, which is not described.
    const Sc scroll{.content = Column<Msg>{{Space{.width = Length::fixed(10), .height = Length::fixed(2000)}}},
                    .scrollbar_width = 10,
                    .scrollbar_margin = 0,
                    .scroller_width = 10,
                    .spacing = 0};
    // Both anchor and popup are plain text; the popup is described because show() opens it.
    const P popover{.anchor = Text{"anchor"}, .popup = Text{"popup"}, .on_close = "closed"};
    const Space space{.width = Length::fixed(10), .height = Length::fixed(10)};

    // Columns and rows first, then one case for each remaining element kind.
    return {
        box_case<Column<Msg>>("column"),
        box_case<Row<Msg>>("row"),
        {"text",
         El(text),
         {
             with<Text>("content", text, [](Text& t) { t.content = "changed"; }),
             with<Text>("family", text, [](Text& t) { t.font.family = FontFamily::Monospace; }),
             with<Text>("weight", text, [](Text& t) { t.font.weight = 700; }),
             with<Text>("size", text, [](Text& t) { t.font.size = 20.0F; }),
             with<Text>("line height", text, [](Text& t) { t.font.line_height = LineHeight::absolute(40); }),
             with<Text>("relative line height", text, [](Text& t) { t.font.line_height = LineHeight::relative(3); }),
             with<Text>("fixed width", text, [](Text& t) { t.width = Length::fixed(150); }),
             with<Text>("filling width", text, [](Text& t) { t.width = Length::fill(); }),
             with<Text>("wrapping", text, [](Text& t) { t.wrap = true; }),
         }},
        {"icon",
         El(icon),
         {
             with<Icon>("name", icon, [](Icon& i) { i.name = "go-next-symbolic"; }),
             with<Icon>("size", icon, [](Icon& i) { i.size = 32; }),
             with<Icon>("symbolic", icon, [](Icon& i) { i.symbolic = true; }),
         }},
        {"icon by its fallbacks",
         El(by_fallback),
         {
             with<Icon>("fallbacks", by_fallback,
                        [](Icon& i) { i.fallbacks = {"razavov-nor-this", "list-remove-symbolic"}; }),
         }},
        {"icon button",
         El(icon_button),
         {
             with<IB>("icon", icon_button, [](IB& b) { b.icon = Icon::named("list-add-symbolic", 24); }),
             with<IB>("highlighted", icon_button, [](IB& b) { b.highlighted = true; }),
             with<IB>("padding", icon_button, [](IB& b) { b.padding = Padding{1, 2, 3, 4}; }),
             with<IB>("message", icon_button, [](IB& b) { b.on_press = "other press"; }),
             with<IB>("no message", icon_button, [](IB& b) { b.on_press.reset(); }),
         }},
        {"text button",
         El(text_button),
         {
             with<TB>("label", text_button, [](TB& b) { b.label = "Other"; }),
             with<TB>("trailing icon", text_button, [](TB& b) { b.trailing_icon = "go-next-symbolic"; }),
             with<TB>("no trailing icon", text_button, [](TB& b) { b.trailing_icon.reset(); }),
             with<TB>("accent", text_button, [](TB& b) { b.style = ButtonClass::Accent; }),
             with<TB>("destructive", text_button, [](TB& b) { b.style = ButtonClass::Destructive; }),
             with<TB>("text style", text_button, [](TB& b) { b.style = ButtonClass::Text; }),
             with<TB>("menu item", text_button, [](TB& b) { b.style = ButtonClass::MenuItem; }),
             with<TB>("message", text_button, [](TB& b) { b.on_press = "other press"; }),
             with<TB>("no message", text_button, [](TB& b) { b.on_press.reset(); }),
         }},
        {"text button by its trailing fallbacks",
         El(by_trailing_fallback),
         {
             with<TB>("trailing fallbacks", by_trailing_fallback,
                      [](TB& b) { b.trailing_fallbacks = {"razavov-nor-this", "list-add-symbolic"}; }),
         }},
        {"button",
         El(button),
         {
             with<B>("content", button, [](B& b) { b.content = Text{"other"}; }),
             with<B>("style", button, [](B& b) { b.style = ButtonClass::Accent; }),
             with<B>("padding", button, [](B& b) { b.padding = {1, 2, 3, 4}; }),
             with<B>("fixed width", button, [](B& b) { b.width = Length::fixed(150); }),
             with<B>("filling width", button, [](B& b) { b.width = Length::fill(); }),
             with<B>("fixed height", button, [](B& b) { b.height = Length::fixed(60); }),
             with<B>("message", button, [](B& b) { b.on_press = "other press"; }),
             with<B>("no message", button, [](B& b) { b.on_press.reset(); }),
         }},
        {"search input",
         El(search),
         {
             with<S>("value", search, [](S& s) { s.value = "other"; }),
             with<S>("placeholder", search, [](S& s) { s.placeholder = "other hint"; }),
             with<S>("width", search, [](S& s) { s.width = 200.0F; }),
             with<S>("id", search, [](S& s) { s.id = second_id; }),
             with<S>("no id", search, [](S& s) { s.id.reset(); }),
             with<S>("input message", search,
                     [](S& s) { s.on_input = [](std::string typed) { return "typed:" + typed; }; }),
             with<S>("clear message", search, [](S& s) { s.on_clear = "other clear"; }),
             with<S>("no clear control", search, [](S& s) { s.on_clear.reset(); }),
             with<S>("submit message", search, [](S& s) { s.on_submit = "other submit"; }),
             with<S>("no submit message", search, [](S& s) { s.on_submit.reset(); }),
         }},
        {"container",
         El(container),
         {
             with<C>("content", container, [](C& c) { c.content = Text{"other"}; }),
             with<C>("padding", container, [](C& c) { c.padding = {1, 2, 3, 4}; }),
             with<C>("fixed width", container, [](C& c) { c.width = Length::fixed(150); }),
             with<C>("fixed height", container, [](C& c) { c.height = Length::fixed(60); }),
             with<C>("horizontally centred", container, [](C& c) { c.align_x = Align::Center; }),
             with<C>("at the right", container, [](C& c) { c.align_x = Align::End; }),
             with<C>("vertically centred", container, [](C& c) { c.align_y = Align::Center; }),
             with<C>("at the bottom", container, [](C& c) { c.align_y = Align::End; }),
             with<C>("style", container, [](C& c) { c.style = framed_blue; }),
             with<C>("no style", container, [](C& c) { c.style = nullptr; }),
         }},
        {"list column",
         El(list),
         {
             with<L>("spacing", list, [](L& l) { l.spacing = 8.0F; }),
             with<L>("padding", list, [](L& l) { l.padding = Padding{1, 2, 3, 4}; }),
             with<L>("a child", list, [](L& l) { l.children[0] = Text{"zero"}; }),
         }},
        {"scrollable",
         El(scroll),
         {
             with<Sc>("scrollbar width", scroll, [](Sc& s) { s.scrollbar_width = 20; }),
             with<Sc>("scrollbar margin", scroll, [](Sc& s) { s.scrollbar_margin = 3; }),
             with<Sc>("spacing", scroll, [](Sc& s) { s.spacing = 6; }),
             with<Sc>("fixed width", scroll, [](Sc& s) { s.width = Length::fixed(200); }),
             with<Sc>("fixed height", scroll, [](Sc& s) { s.height = Length::fixed(150); }),
             with<Sc>("shrinking height", scroll, [](Sc& s) { s.height = Length::shrink(); }),
             with<Sc>("content", scroll, [](Sc& s) { s.content = Text{"short"}; }),
         }},
        {"popover",
         El(popover),
         {
             with<P>("anchor", popover, [](P& p) { p.anchor = Text{"other anchor"}; }),
             with<P>("popup", popover, [](P& p) { p.popup = Text{"other popup"}; }),
             with<P>("close message", popover, [](P& p) { p.on_close = "other close"; }),
             with<P>("no close message", popover, [](P& p) { p.on_close.reset(); }),
         }},
        {"space",
         El(space),
         {
             with<Space>("width", space, [](Space& s) { s.width = Length::fixed(30); }),
             with<Space>("height", space, [](Space& s) { s.height = Length::fixed(30); }),
             with<Space>("filling width", space, [](Space& s) { s.width = Length::fill(); }),
             with<Space>("filling height", space, [](Space& s) { s.height = Length::fill(); }),
         }},
    };
}

// For every change, the changed tree is first built fresh. Then the base is built fresh and
// patched to the change and back. Both patched descriptions must match the fresh ones, with the
// same top widget every time.
TEST_F(KeptWidget, TakesEachChangedPropertyAndGivesItBack)
{
    for (const auto& kind : kind_cases()) {
        // The base description is taken once per kind and reused for every change of that kind.
        const std::string first = build_fresh(kind.base);
        for (const auto& change : kind.changes) {
            SCOPED_TRACE(std::string(kind.kind) + ", " + change.property);
            const std::string changed = build_fresh(change.element);
            // ASSERT ends the whole test: a change that a fresh build does not show could never
            // prove a patch wrong.
            ASSERT_NE(changed, first) << "the change must show on a widget built fresh";

            // Each change starts from freshly built base widgets, so a patch left wrong by an
            // earlier change cannot carry over.
            build_fresh(kind.base);
            GtkWidget* kept = widget();
            EXPECT_EQ(patch(change.element), changed);
            EXPECT_EQ(widget(), kept);
            EXPECT_EQ(patch(kind.base), first);
            EXPECT_EQ(widget(), kept);
        }
    }
}

} // namespace
} // namespace razavov::toolkit
