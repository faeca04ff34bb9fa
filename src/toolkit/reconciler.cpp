// The reconciler's widgets: one node per element, holding its GTK widget and
// what was last set on it, so that an unchanged tree costs comparisons only.
#include "toolkit/reconciler.hpp"

#include <adwaita.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/fonts.hpp"
#include "toolkit/popover_host.hpp"
#include "toolkit/width_bin.hpp"

namespace razavov::toolkit {

namespace {

// Declared only; the partial specialization below, for a std::variant, is the one that gets used.
template <class Kind, class Variant>
struct KindIndex;
template <class Kind, class... Kinds>
struct KindIndex<Kind, std::variant<Kinds...>> {
    // Computed at compile time as the position of Kind among the variant's alternatives. For
    // std::variant<A, B, C> and Kind B the loop stops at i = 1. A Kind that is not an alternative
    // yields sizeof...(Kinds), which is one past the last index.
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<Kind, Kinds>...};
        for (std::size_t i = 0; i < sizeof...(Kinds); ++i) {
            if (same[i]) {
                return i;
            }
        }
        return sizeof...(Kinds);
    }();
};
// The variant index that element.node.index() reports for an element of this kind. sync compares
// it with a node's kind, and make_node switches on it.
template <class Kind>
constexpr std::size_t kind_of = KindIndex<AnyElement::Stored<Kind>, AnyElement::Node>::value;

// Whether an element takes the space it is given, along each axis.
struct Fill {
    bool width = false;
    bool height = false;
};

// Where a parent puts a child that does not fill.
struct Placement {
    // Both axes default to filling. BoxNode overrides only the cross axis, so a column's children
    // still fill vertically unless they say otherwise.
    GtkAlign halign = GTK_ALIGN_FILL;
    GtkAlign valign = GTK_ALIGN_FILL;
};

// Start, and any value not named in the switch, maps to GTK_ALIGN_START.
GtkAlign to_gtk(Align align)
{
    switch (align) {
    case Align::Center:
        return GTK_ALIGN_CENTER;
    case Align::End:
        return GTK_ALIGN_END;
    case Align::Start:
        break;
    }
    return GTK_ALIGN_START;
}

// Rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int pixels(float value) { return static_cast<int>(std::lround(value)); }

// A shrinking element whose content fills takes the space too, as a column
// holding a filling text would be expected to.
bool fills(const Length& length, bool content_fills)
{
    // Fill always fills and Fixed never does, whatever the content wants. Shrink follows the
    // content: a Shrink column holding a Fill text returns true.
    return length.kind == Length::Kind::Fill || (length.kind == Length::Kind::Shrink && content_fills);
}

// %g drops trailing zeros (12.0 gives "12", 0.5 gives "0.5"). Equal values therefore give equal
// rule strings, which is what lets class_for share one class between them.
std::string number(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string css_color(const Color& color)
{
    // Each colour channel is clamped to 0..1 and scaled to 0..255 with rounding, so 0.5 gives 128.
    // Alpha is printed as given, unclamped.
    auto channel = [](float value) { return std::to_string(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F)); };
    return "rgba(" + channel(color.r) + "," + channel(color.g) + "," + channel(color.b) + "," + number(color.a) + ")";
}

std::string padding_rules(const Padding& padding)
{
    // Top, right, bottom, left is the CSS shorthand order. The leading "&" is replaced by the
    // generated class selector in class_for.
    return "& { padding: " + number(padding.top) + "px " + number(padding.right) + "px " + number(padding.bottom) +
           "px " + number(padding.left) + "px; }";
}

std::string font_rules(const Font& font)
{
    // The monospace family is written out, quoted, only for the monospace family. Other families
    // inherit the theme's font.
    std::string body;
    if (font.family == FontFamily::Monospace) {
        body += " font-family: \"" + monospace_family() + "\";";
    }
    // The configured weight is written out too: a text keeps it wherever it
    // stands, also in a button whose style is bold.
    const int weight = font.weight ? *font.weight
                                   : (font.family == FontFamily::Monospace ? monospace_weight() : interface_weight());
    // Because the weight is always present, the returned rules are never empty.
    body += " font-weight: " + std::to_string(weight) + ";";
    // A size is written only when one was set; otherwise the widget keeps the size it inherits.
    if (font.size) {
        body += " font-size: " + number(*font.size) + "px;";
    }
    // Absolute heights are in pixels. Relative ones are a unitless multiple of the font size, so
    // 1.5 gives "line-height: 1.5;".
    switch (font.line_height.kind) {
    case LineHeight::Kind::Absolute:
        body += " line-height: " + number(font.line_height.value) + "px;";
        break;
    case LineHeight::Kind::Relative:
        body += " line-height: " + number(font.line_height.value) + ";";
        break;
    case LineHeight::Kind::Default:
        break;
    }
    return "& {" + body + " }";
}

std::string container_rules(const ContainerStyle& style)
{
    // Each property is written only when set, so an empty style yields just the border-radius
    // rule.
    std::string body;
    if (style.text_color) {
        body += " color: " + css_color(*style.text_color) + ";";
    }
    if (style.background) {
        body += " background-color: " + css_color(*style.background) + ";";
    }
    const Border& border = style.border;
    // A zero-width border writes nothing, and its colour is then ignored.
    if (border.width > 0) {
        body += " border: " + number(border.width) + "px solid " + css_color(border.color) + ";";
    }
    // The radius is always written, so the style resets any radius the theme gives. radius[0..3]
    // land on the CSS shorthand's top-left, top-right, bottom-right and bottom-left corners.
    body += " border-radius: " + number(border.radius[0]) + "px " + number(border.radius[1]) + "px " +
            number(border.radius[2]) + "px " + number(border.radius[3]) + "px;";
    const Shadow& shadow = style.shadow;
    // A shadow is written only when it would be visible: some alpha, and either a blur or an
    // offset.
    if (shadow.color.a > 0 && (shadow.blur_radius > 0 || shadow.offset_x != 0 || shadow.offset_y != 0)) {
        body += " box-shadow: " + number(shadow.offset_x) + "px " + number(shadow.offset_y) + "px " +
                number(shadow.blur_radius) + "px " + css_color(shadow.color) + ";";
    }
    std::string rules = "& {" + body + " }";
    // The image rule is added only when it would change something: an icon colour equal to the
    // text colour is already inherited. An icon colour with no text colour counts as different and
    // is written.
    if (style.icon_color && style.icon_color != style.text_color) {
        rules += " & image { color: " + css_color(*style.icon_color) + "; }";
    }
    return rules;
}

// class_for returns the same pointer for the same rules, so comparing pointers compares rules. A
// null current means no class is applied yet; a null next removes the current class.
void swap_class(GtkWidget* widget, const std::string*& current, const std::string* next)
{
    if (current == next) {
        return;
    }
    if (current != nullptr) {
        gtk_widget_remove_css_class(widget, current->c_str());
    }
    if (next != nullptr) {
        gtk_widget_add_css_class(widget, next->c_str());
    }
    current = next;
}

// Standard has no class of its own and yields an empty list. MenuItem adds the toolkit's class on
// top of the flat look.
std::vector<const char*> button_classes(ButtonClass style)
{
    switch (style) {
    case ButtonClass::Accent:
        return {"suggested-action"};
    case ButtonClass::Destructive:
        return {"destructive-action"};
    case ButtonClass::Text:
        return {"flat"};
    case ButtonClass::MenuItem:
        return {"flat", "razavov-menu-item"};
    case ButtonClass::Standard:
        break;
    }
    return {};
}

// current starts empty, so the first call always runs, even for Standard, which adds nothing.
// After that, a changed style removes exactly the old style's classes before adding the new ones.
void set_button_class(GtkWidget* button, std::optional<ButtonClass>& current, ButtonClass next)
{
    if (current == next) {
        return;
    }
    if (current) {
        for (const char* name : button_classes(*current)) {
            gtk_widget_remove_css_class(button, name);
        }
    }
    for (const char* name : button_classes(next)) {
        gtk_widget_add_css_class(button, name);
    }
    current = next;
}

// Two icons are equal only if every shown field matches, the fallback list included in order.
bool same_icon(const Icon& a, const Icon& b)
{
    return a.name == b.name && a.size == b.size && a.symbolic == b.symbolic && a.fallbacks == b.fallbacks;
}

} // namespace

// Tries the name, then the fallbacks, then a generic program icon, so that a
// missing icon never shows as a broken image. A symbolic icon ends on the
// symbolic form of that icon: a full-colour picture inside a button or a
// line of text looks broken too.
void show_icon(GtkWidget* image, const Icon& icon)
{
    // The icon theme is looked up for the display the image is on.
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(image));
    std::vector<std::string> candidates;
    // For a symbolic icon named "folder", the order tried is "folder-symbolic", "folder", then
    // each fallback. A name already ending in "-symbolic" is not extended again.
    if (icon.symbolic && !icon.name.ends_with("-symbolic")) {
        candidates.push_back(icon.name + "-symbolic");
    }
    candidates.push_back(icon.name);
    candidates.insert(candidates.end(), icon.fallbacks.begin(), icon.fallbacks.end());
    // This default is used only if no candidate exists in the theme.
    const char* chosen = icon.symbolic ? "application-x-executable-symbolic" : "application-x-executable";
    for (const auto& name : candidates) {
        // Empty names are skipped. chosen then points into candidates, which stays alive until
        // after the image has been set.
        if (!name.empty() && gtk_icon_theme_has_icon(theme, name.c_str())) {
            chosen = name.c_str();
            break;
        }
    }
    gtk_image_set_from_icon_name(GTK_IMAGE(image), chosen);
    // The pixel size is set on every call, whichever icon was chosen.
    gtk_image_set_pixel_size(GTK_IMAGE(image), icon.size);
    // What was asked for, whatever the theme had: tests find icons by it.
    g_object_set_data_full(G_OBJECT(image), "razavov-icon", g_strdup(icon.name.c_str()), g_free);
}

// One element's widget and what was last set on it.
class Node {
public:
    // The reference is sunk, so the node owns its widget. The widget therefore stays valid after a
    // parent drops it, which sync_box_children relies on when it still uses a replaced node's
    // widget.
    Node(Reconciler& reconciler, std::size_t kind, GtkWidget* widget)
        : reconciler(reconciler), kind(kind), widget(GTK_WIDGET(g_object_ref_sink(widget)))
    {
    }
    // Handlers with this node as their data are disconnected before the reference is released. A
    // widget kept alive elsewhere then cannot call back into a destroyed node.
    virtual ~Node()
    {
        g_signal_handlers_disconnect_by_data(widget, this);
        g_object_unref(widget);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // `element` is of this node's kind; it may be moved from.
    virtual Fill patch(AnyElement& element) = 0;

    // An axis that fills both expands and aligns FILL; the placement applies only to an axis that
    // does not fill. Each GTK setter runs on the first call and afterwards only when its value
    // changes.
    void place(Fill fill, Placement placement)
    {
        const bool hexpand = fill.width;
        const bool vexpand = fill.height;
        const GtkAlign halign = hexpand ? GTK_ALIGN_FILL : placement.halign;
        const GtkAlign valign = vexpand ? GTK_ALIGN_FILL : placement.valign;
        if (!placed_ || hexpand != hexpand_) {
            gtk_widget_set_hexpand(widget, hexpand);
        }
        if (!placed_ || vexpand != vexpand_) {
            gtk_widget_set_vexpand(widget, vexpand);
        }
        if (!placed_ || halign != halign_) {
            gtk_widget_set_halign(widget, halign);
        }
        if (!placed_ || valign != valign_) {
            gtk_widget_set_valign(widget, valign);
        }
        placed_ = true;
        hexpand_ = hexpand;
        vexpand_ = vexpand;
        halign_ = halign;
        valign_ = valign;
    }

    // Outlives every node, since nodes reach it for styles, delivery, focus and widget ids.
    Reconciler& reconciler;
    // The variant index this node was made for. An element with another index replaces the node
    // instead of patching it.
    const std::size_t kind;
    GtkWidget* const widget;
    // True during the node's first patch only: sync clears it right after. Every "fresh ||" test
    // uses it to set each property once, whatever the cached value holds.
    bool fresh = true;

protected:
    void set_size(GtkWidget* target, const Length& width, const Length& height)
    {
        // Only Fixed lengths become a size request, rounded to pixels. -1 is GTK's value for "no
        // request", so Fill and Shrink leave the size to layout.
        const int w = width.kind == Length::Kind::Fixed ? pixels(width.value) : -1;
        const int h = height.kind == Length::Kind::Fixed ? pixels(height.value) : -1;
        if (fresh || w != request_width_ || h != request_height_) {
            gtk_widget_set_size_request(target, w, h);
            request_width_ = w;
            request_height_ = h;
        }
    }

    // Zero padding is left to the widget's own style unless `explicit_zero`.
    void set_padding(GtkWidget* target, const Padding& padding, bool explicit_zero = false)
    {
        // The cached padding starts as Padding{}. On the first patch the fresh test still goes on,
        // so a zero padding has its class decided too.
        if (!fresh && padding == padding_) {
            return;
        }
        padding_ = padding;
        // With zero padding and no explicit_zero, the class is removed and the theme's padding
        // shows. With explicit_zero, a "padding: 0px …" class overrides the theme.
        const bool zero = padding == Padding{};
        swap_class(target, padding_class_,
                   zero && !explicit_zero ? nullptr : reconciler.styles().class_for(padding_rules(padding)));
    }

    // Signals that GTK raises while the tree is being patched are not forwarded as actions.
    // Setting an entry's text emits "changed", for instance, and that must not count as a user
    // edit.
    bool delivering() const { return !reconciler.patching(); }

private:
    // placed_ makes the first place() set every property. The remaining fields cache what was last
    // set on the widget.
    bool placed_ = false;
    bool hexpand_ = false, vexpand_ = false;
    GtkAlign halign_ = GTK_ALIGN_FILL, valign_ = GTK_ALIGN_FILL;
    int request_width_ = -1, request_height_ = -1;
    Padding padding_;
    // Points into the style sheet's class table. Null means no padding class is applied.
    const std::string* padding_class_ = nullptr;
};

namespace {

std::unique_ptr<Node> make_node(Reconciler& reconciler, std::size_t kind);

// What sync returns to its caller.
struct Synced {
    Fill fill;
    // Null when the node was patched in place, or when the slot was empty before.
    std::unique_ptr<Node> replaced; // the node that stood here before, its widget still in place
};

// True when the focus is on the widget itself or on any widget inside it. False when the widget is
// not in a window.
bool holds_focus(GtkWidget* widget)
{
    GtkRoot* root = gtk_widget_get_root(widget);
    GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

Synced sync(Reconciler& reconciler, std::unique_ptr<Node>& slot, AnyElement& element)
{
    // Same kind: the existing node patches itself and keeps its widget.
    if (slot && slot->kind == element.node.index()) {
        return {slot->patch(element), nullptr};
    }
    // A new node is patched while fresh is still true, so it sets every property. Only then is
    // fresh cleared.
    auto fresh = make_node(reconciler, element.node.index());
    const Fill fill = fresh->patch(element);
    fresh->fresh = false;
    // A control that takes the place of the focused one takes the focus,
    // as a search field closing hands it back to the button that opened it.
    if (slot && holds_focus(slot->widget)) {
        // The focus is handed over only after the whole patch, in give_pending_focus. At this
        // point the new widget is not yet in the tree.
        reconciler.focus_after_patch(fresh->widget);
    }
    // The old node goes back to the caller still owning its widget. The caller can place the new
    // widget beside the old one, and the old node is destroyed when the caller drops it.
    return {fill, std::exchange(slot, std::move(fresh))};
}

// Patches the children of a GtkBox in place, by position.
Fill sync_box_children(Reconciler& reconciler, GtkWidget* box, std::vector<std::unique_ptr<Node>>& nodes,
                       std::vector<AnyElement>& elements, Placement placement)
{
    // The box reports filling on an axis if any child fills on it.
    Fill any;
    const std::size_t count = elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Indexes past the current node count are new: an empty slot is added, and sync fills it
        // with a fresh node.
        const bool existing = i < nodes.size();
        if (!existing) {
            nodes.emplace_back();
        }
        auto [fill, replaced] = sync(reconciler, nodes[i], elements[i]);
        if (!existing) {
            // New children go at the end, matching their index, because every earlier index
            // already has a widget.
            gtk_box_append(GTK_BOX(box), nodes[i]->widget);
        } else if (replaced) {
            // The new widget is inserted before the old one and the old one is then removed, so
            // the child keeps its position. The old node itself is destroyed when `replaced` goes
            // out of scope at the end of this iteration.
            gtk_widget_insert_before(nodes[i]->widget, box, replaced->widget);
            gtk_box_remove(GTK_BOX(box), replaced->widget);
        }
        nodes[i]->place(fill, placement);
        any.width = any.width || fill.width;
        any.height = any.height || fill.height;
    }
    // Surplus trailing nodes are removed from the box before they are destroyed, last first.
    while (nodes.size() > count) {
        gtk_box_remove(GTK_BOX(box), nodes.back()->widget);
        nodes.pop_back();
    }
    return any;
}

// Column and Row: a GtkBox along one axis.
template <class Kind>
class BoxNode final : public Node {
public:
    // Column is vertical; every other Kind this template is made with is laid out horizontally.
    static constexpr bool vertical = std::is_same_v<Kind, Column<Action>>;

    explicit BoxNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Kind>,
               gtk_box_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0))
    {
    }

    Fill patch(AnyElement& element) override
    {
        auto& box = element.as<Kind>();
        // Spacing is rounded to whole pixels and set only when the rounded value changes.
        const int spacing = pixels(box.spacing);
        if (fresh || spacing != spacing_) {
            gtk_box_set_spacing(GTK_BOX(widget), spacing);
            spacing_ = spacing;
        }
        set_padding(widget, box.padding);
        set_size(widget, box.width, box.height);
        Placement placement;
        // Children are aligned on the cross axis only: across for a column, up and down for a row.
        // Along the main axis they stay FILL.
        if constexpr (vertical) {
            placement.halign = to_gtk(box.align_x);
        } else {
            placement.valign = to_gtk(box.align_y);
        }
        const Fill content = sync_box_children(reconciler, widget, children_, box.children, placement);
        // A box's own Length decides first; a Shrink box fills wherever a child fills.
        return {fills(box.width, content.width), fills(box.height, content.height)};
    }

private:
    int spacing_ = 0;
    std::vector<std::unique_ptr<Node>> children_;
};

class TextNode final : public Node {
public:
    // Labels wrap, at words or, where a word is too long, within it. They are left-aligned within
    // their allocation.
    explicit TextNode(Reconciler& reconciler) : Node(reconciler, kind_of<Text>, gtk_label_new(nullptr))
    {
        gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
        gtk_label_set_wrap_mode(GTK_LABEL(widget), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0F);
    }

    Fill patch(AnyElement& element) override
    {
        auto& text = element.as<Text>();
        // The content is moved into the cache after it is shown, so the element's text is
        // consumed.
        if (fresh || text.content != content_) {
            gtk_label_set_text(GTK_LABEL(widget), text.content.c_str());
            content_ = std::move(text.content);
        }
        if (fresh || !(text.font == font_)) {
            const std::string rules = font_rules(text.font);
            // Fonts with the same rules share one generated class.
            swap_class(widget, font_class_, rules.empty() ? nullptr : reconciler.styles().class_for(rules));
            font_ = text.font;
        }
        set_size(widget, text.width, Length::shrink());
        // Text never asks for height. It fills the width only for a Fill width, so a Shrink text
        // does not make its parent fill.
        return {text.width.kind == Length::Kind::Fill, false};
    }

private:
    std::string content_;
    Font font_;
    const std::string* font_class_ = nullptr;
};

class IconNode final : public Node {
public:
    explicit IconNode(Reconciler& reconciler) : Node(reconciler, kind_of<Icon>, gtk_image_new()) {}

    Fill patch(AnyElement& element) override
    {
        auto& icon = element.as<Icon>();
        // The icon is redrawn only when some field differs, and is then moved into the cache.
        if (fresh || !same_icon(icon, icon_)) {
            show_icon(widget, icon);
            icon_ = std::move(icon);
        }
        // Icons never fill.
        return {};
    }

private:
    Icon icon_;
};

// What every button shares: the press, sent as one action per click.
class PressNode : public Node {
public:
    PressNode(Reconciler& reconciler, std::size_t kind) : Node(reconciler, kind, gtk_button_new())
    {
        // The unary plus turns the captureless lambda into a plain function pointer for
        // G_CALLBACK. A click while no action is set sends nothing.
        g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                             auto* node = static_cast<PressNode*>(self);
                             if (node->delivering() && node->on_press_) {
                                 node->reconciler.deliver(*node->on_press_);
                             }
                         }),
                         this);
    }

protected:
    // Swapped, not moved: the element keeps the old action for the next
    // tree to be erased into.
    void set_press(std::optional<Action>& on_press)
    {
        // A button without an action is insensitive. Sensitivity is set only when that changes
        // from the previous patch.
        const bool sensitive = on_press.has_value();
        if (fresh || sensitive != on_press_.has_value()) {
            gtk_widget_set_sensitive(widget, sensitive);
        }
        std::swap(on_press_, on_press);
    }

private:
    std::optional<Action> on_press_;
};

class IconButtonNode final : public PressNode {
public:
    // The image sits as the button's only child, with a flat look.
    explicit IconButtonNode(Reconciler& reconciler)
        : PressNode(reconciler, kind_of<IconButton<Action>>), image_(gtk_image_new())
    {
        gtk_button_set_child(GTK_BUTTON(widget), image_);
        gtk_widget_add_css_class(widget, "flat");
        gtk_widget_add_css_class(widget, "image-button");
    }

    Fill patch(AnyElement& element) override
    {
        auto& button = element.as<IconButton<Action>>();
        // The icon comes from the element, and is moved into the cache once shown.
        if (fresh || !same_icon(button.icon, icon_)) {
            show_icon(image_, button.icon);
            icon_ = std::move(button.icon);
        }
        // The highlight class is added or removed only when the flag changes.
        if (fresh || button.highlighted != highlighted_) {
            if (button.highlighted) {
                gtk_widget_add_css_class(widget, "razavov-highlighted");
            } else {
                gtk_widget_remove_css_class(widget, "razavov-highlighted");
            }
            highlighted_ = button.highlighted;
        }
        // On the first patch without a padding, the theme's padding is left alone. Later patches
        // always go through set_padding. Going from a padding to none passes Padding{} without
        // explicit_zero, which removes the class and brings the theme's padding back.
        if (button.padding || !fresh) {
            set_padding(widget, button.padding.value_or(Padding{}), button.padding.has_value());
        }
        // A padding of its own replaces the theme's least size too: the
        // button is its icon and that padding.
        if (fresh || button.padding.has_value() != padded_) {
            padded_ = button.padding.has_value();
            if (padded_) {
                gtk_widget_add_css_class(widget, "razavov-padded");
            } else {
                gtk_widget_remove_css_class(widget, "razavov-padded");
            }
        }
        // Done last, after every other property has been applied.
        set_press(button.on_press);
        return {};
    }

private:
    GtkWidget* image_;
    Icon icon_;
    bool highlighted_ = false;
    bool padded_ = false;
};

class TextButtonNode final : public PressNode {
public:
    // The label and the trailing image sit in a centred horizontal box with a 6-pixel gap.
    explicit TextButtonNode(Reconciler& reconciler)
        : PressNode(reconciler, kind_of<TextButton<Action>>), label_(gtk_label_new(nullptr)), image_(gtk_image_new())
    {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
        gtk_box_append(GTK_BOX(box), label_);
        gtk_box_append(GTK_BOX(box), image_);
        gtk_button_set_child(GTK_BUTTON(widget), box);
    }

    Fill patch(AnyElement& element) override
    {
        auto& button = element.as<TextButton<Action>>();
        if (fresh || button.label != label_text_) {
            gtk_label_set_text(GTK_LABEL(label_), button.label.c_str());
            label_text_ = std::move(button.label);
        }
        // The image is hidden when no trailing icon is given, and otherwise shown at 16 pixels.
        // Any change to the name or the fallbacks redraws it.
        if (fresh || button.trailing_icon != trailing_icon_ || button.trailing_fallbacks != trailing_fallbacks_) {
            gtk_widget_set_visible(image_, button.trailing_icon.has_value());
            if (button.trailing_icon) {
                show_icon(image_, Icon::named(*button.trailing_icon, 16, button.trailing_fallbacks));
            }
            trailing_icon_ = std::move(button.trailing_icon);
            trailing_fallbacks_ = std::move(button.trailing_fallbacks);
        }
        // Its classes are swapped only when the style changes.
        set_button_class(widget, style_, button.style);
        set_press(button.on_press);
        return {};
    }

private:
    GtkWidget* label_;
    GtkWidget* image_;
    std::string label_text_;
    std::optional<std::string> trailing_icon_;
    std::vector<std::string> trailing_fallbacks_;
    std::optional<ButtonClass> style_;
};

class ButtonNode final : public PressNode {
public:
    explicit ButtonNode(Reconciler& reconciler) : PressNode(reconciler, kind_of<Button<Action>>) {}

    Fill patch(AnyElement& element) override
    {
        auto& button = element.as<Button<Action>>();
        // On the first patch `replaced` is null, because the slot was empty. The child check below
        // then still attaches the content.
        auto [fill, replaced] = sync(reconciler, content_, *button.content);
        if (replaced || gtk_button_get_child(GTK_BUTTON(widget)) != content_->widget) {
            gtk_button_set_child(GTK_BUTTON(widget), content_->widget);
        }
        // The content fills the button's width and is centred vertically unless it fills
        // vertically.
        content_->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_CENTER});
        set_button_class(widget, style_, button.style);
        // A zero padding here is written explicitly, overriding the theme's button padding.
        set_padding(widget, button.padding, true);
        set_size(widget, button.width, button.height);
        set_press(button.on_press);
        // Only the button's own Lengths decide; its content's fill is not passed up.
        return {button.width.kind == Length::Kind::Fill, button.height.kind == Length::Kind::Fill};
    }

private:
    std::unique_ptr<Node> content_;
    std::optional<ButtonClass> style_;
};

// A text entry with a search icon in front and, where the program asks for
// one, a clear icon at the end. Its text is set only when it differs from
// what the field holds and the field has no edit the program has not seen
// yet, so typing keeps focus, cursor and selection. Escape sends what the
// clear icon sends, since the icon cannot take the keyboard focus. A width
// is the width the field asks for, not its minimum: where the window is
// narrower the field narrows too, rather than widen the window.
class SearchNode final : public Node {
public:
    // The node's widget is the width bin; the entry is its child.
    explicit SearchNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<SearchInput<Action>>, width_bin_new()), entry_(gtk_entry_new()),
          unseen_edits_(std::make_shared<int>(0))
    {
        width_bin_set_keeps_minimum(widget, true);
        width_bin_set_child(widget, entry_);
        auto* entry = GTK_ENTRY(entry_);
        gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
        // The search icon is decoration only; pressing it does nothing.
        gtk_entry_set_icon_activatable(entry, GTK_ENTRY_ICON_PRIMARY, FALSE);
        g_signal_connect(entry_, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer self) {
                             static_cast<SearchNode*>(self)->changed(editable);
                         }),
                         this);
        // Only the secondary (end) icon clears.
        g_signal_connect(entry_, "icon-press", G_CALLBACK(+[](GtkEntry*, GtkEntryIconPosition position, gpointer self) {
                             if (position == GTK_ENTRY_ICON_SECONDARY) {
                                 static_cast<SearchNode*>(self)->clear();
                             }
                         }),
                         this);
        // Activation, such as pressing Enter, sends the submit action if there is one.
        g_signal_connect(entry_, "activate", G_CALLBACK(+[](GtkEntry*, gpointer self) {
                             auto* node = static_cast<SearchNode*>(self);
                             if (node->delivering() && node->on_submit_) {
                                 node->reconciler.deliver(*node->on_submit_);
                             }
                         }),
                         this);
        keys_ = gtk_event_controller_key_new();
        g_signal_connect(keys_, "key-pressed",
                         G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType modifiers,
                                        gpointer self) -> gboolean {
                             auto* node = static_cast<SearchNode*>(self);
                             // Only a bare Escape is taken; with Ctrl or another default modifier
                             // held, it passes on. Returning FALSE also lets Escape pass on when
                             // no clear action is set. Returning TRUE stops it going further.
                             const auto held = modifiers & gtk_accelerator_get_default_mod_mask();
                             if (key != GDK_KEY_Escape || held != 0 || !node->on_clear_) {
                                 return FALSE;
                             }
                             node->clear();
                             return TRUE;
                         }),
                         this);
        gtk_widget_add_controller(entry_, keys_);
    }

    ~SearchNode() override
    {
        // The base destructor disconnects only the bin's handlers. The entry and its key
        // controller carry handlers with this node as their data, so those are disconnected here.
        g_signal_handlers_disconnect_by_data(keys_, this);
        g_signal_handlers_disconnect_by_data(entry_, this);
        if (id_) {
            // unregister_id removes the entry only if this node still owns the id. A newer node
            // that took the same id keeps it.
            reconciler.unregister_id(*id_, this);
        }
    }

    Fill patch(AnyElement& element) override
    {
        auto& input = element.as<SearchInput<Action>>();
        auto* entry = GTK_ENTRY(entry_);
        // The text is left alone while edits are unhandled. If the user types "a" then "b"
        // quickly, the first patch may bring value "a" while the field shows "ab", with the count
        // at 1. Setting the text then would lose the "b". Once the count is back to 0, the value
        // and the field agree again. The set_text call happens during patching, so its "changed"
        // signal is not counted.
        if (*unseen_edits_ == 0 && input.value != gtk_editable_get_text(GTK_EDITABLE(entry_))) {
            gtk_editable_set_text(GTK_EDITABLE(entry_), input.value.c_str());
        }
        if (fresh || input.placeholder != placeholder_) {
            // An empty placeholder means none.
            gtk_entry_set_placeholder_text(entry, input.placeholder.empty() ? nullptr : input.placeholder.c_str());
            placeholder_ = std::move(input.placeholder);
        }
        if (fresh || input.width != width_) {
            // With a width, the entry's own width drops to one character, and the bin supplies the
            // requested natural width. Without one, both go back to their defaults (-1).
            gtk_editable_set_width_chars(GTK_EDITABLE(entry_), input.width ? 1 : -1);
            width_bin_set_natural_width(widget, input.width ? pixels(*input.width) : -1);
            width_ = input.width;
        }
        const bool clearable = input.on_clear.has_value();
        // This compares with the clear action held from the previous patch. It must come before
        // the swaps below, which replace that action.
        if (fresh || clearable != on_clear_.has_value()) {
            gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_SECONDARY,
                                              clearable ? "edit-clear-symbolic" : nullptr);
        }
        // A changed id is moved: the old one is released and the new one registered with the entry
        // as its widget.
        if (input.id != id_) {
            if (id_) {
                reconciler.unregister_id(*id_, this);
            }
            if (input.id) {
                reconciler.register_id(*input.id, entry_, this);
            }
            id_ = input.id;
        }
        // Swapped rather than moved: the element takes the previous actions in return.
        std::swap(on_input_, input.on_input);
        std::swap(on_clear_, input.on_clear);
        std::swap(on_submit_, input.on_submit);
        // A field with no width fills its row horizontally.
        return {!width_.has_value(), false};
    }

private:
    void changed(GtkEditable* editable)
    {
        // Edits while patching, or with no input handler, are neither counted nor sent.
        if (!delivering() || !on_input_) {
            return;
        }
        ++*unseen_edits_;
        // The action is built now, from the text as it is at this edit. The closure sent below
        // decrements the count when the program handles it, and only then runs the action.
        Action action = on_input_(gtk_editable_get_text(editable));
        reconciler.deliver([unseen = unseen_edits_, action = std::move(action)] {
            --*unseen;
            action();
        });
    }

    // Shared by the clear icon and the Escape key.
    void clear()
    {
        if (delivering() && on_clear_) {
            reconciler.deliver(*on_clear_);
        }
    }

    GtkWidget* entry_; // owned by the bin
    GtkEventController* keys_ = nullptr; // owned by the entry
    // Unhandled edits: incremented in changed(), decremented when the delivered closure runs.
    // patch() sets the text only at zero.
    std::shared_ptr<int> unseen_edits_; // edits sent but not yet handled by the program
    std::string placeholder_;
    std::optional<float> width_;
    std::optional<WidgetId> id_;
    // Turns the field's current text into an action.
    std::function<Action(std::string)> on_input_;
    std::optional<Action> on_clear_;
    std::optional<Action> on_submit_;
};

// A single child on a bin, with padding, alignment and a computed style.
class ContainerNode final : public Node {
public:
    // The node's widget is a bin holding one child.
    explicit ContainerNode(Reconciler& reconciler) : Node(reconciler, kind_of<Container<Action>>, adw_bin_new()) {}

    Fill patch(AnyElement& element) override
    {
        auto& container = element.as<Container<Action>>();
        set_padding(widget, container.padding);
        set_size(widget, container.width, container.height);
        std::optional<ContainerStyle> style;
        // The style function is called on every patch with the current theme, so a theme change
        // shows up at the next patch. Only a changed result swaps the class.
        if (container.style) {
            style = container.style(current_theme());
        }
        if (fresh || style != style_) {
            swap_class(widget, style_class_, style ? reconciler.styles().class_for(container_rules(*style)) : nullptr);
            style_ = std::move(style);
        }
        auto [fill, replaced] = sync(reconciler, content_, *container.content);
        if (replaced || adw_bin_get_child(ADW_BIN(widget)) != content_->widget) {
            adw_bin_set_child(ADW_BIN(widget), content_->widget);
        }
        // The child is aligned by the container's align_x and align_y on any axis where it does
        // not fill.
        content_->place(fill, {to_gtk(container.align_x), to_gtk(container.align_y)});
        // A Shrink container fills wherever its child does.
        return {fills(container.width, fill.width), fills(container.height, fill.height)};
    }

private:
    std::unique_ptr<Node> content_;
    std::optional<ContainerStyle> style_;
    const std::string* style_class_ = nullptr;
};

// A boxed list: each child in a row of its own, patched in place.
class ListNode final : public Node {
public:
    // Used when the element gives no padding.
    static constexpr Padding default_padding{8, 12, 8, 12};

    explicit ListNode(Reconciler& reconciler) : Node(reconciler, kind_of<ListColumn<Action>>, gtk_list_box_new())
    {
        // Rows cannot be selected, and the list has the boxed-list style class.
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(widget), GTK_SELECTION_NONE);
        gtk_widget_add_css_class(widget, "boxed-list");
    }

    ~ListNode() override
    {
        // Each row holds a reference of this node's own, taken when it was created.
        for (GtkWidget* row : rows_) {
            g_object_unref(row);
        }
    }

    Fill patch(AnyElement& element) override
    {
        auto& list = element.as<ListColumn<Action>>();
        // Spacing is split over each row's top and bottom. With spacing 6, each row gets 3 more
        // pixels above and below: 6 between neighbours and 3 at the list's outer edges.
        Padding padding = list.padding.value_or(default_padding);
        const float spacing = list.spacing.value_or(0.0F);
        padding.top += spacing / 2;
        padding.bottom += spacing / 2;
        if (fresh || !(padding == row_padding_)) {
            // Row padding is set on the list, as a rule for its direct row children, and changes
            // only when the padding does.
            swap_class(widget, row_class_,
                       reconciler.styles().class_for("& > row { padding: " + number(padding.top) + "px " +
                                                     number(padding.right) + "px " + number(padding.bottom) + "px " +
                                                     number(padding.left) + "px; }"));
            row_padding_ = padding;
        }
        const std::size_t count = list.children.size();
        for (std::size_t i = 0; i < count; ++i) {
            const bool existing = i < children_.size();
            if (!existing) {
                children_.emplace_back();
                // The row is sunk and kept in rows_. It is not activatable, selectable or
                // focusable, so keyboard focus goes to the controls inside it.
                GtkWidget* row = GTK_WIDGET(g_object_ref_sink(gtk_list_box_row_new()));
                gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
                gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), FALSE);
                gtk_widget_set_focusable(row, FALSE);
                rows_.push_back(row);
            }
            auto [fill, replaced] = sync(reconciler, children_[i], list.children[i]);
            // A new or replaced node's widget becomes the row's child. A node patched in place
            // keeps its widget there.
            if (!existing || replaced) {
                gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(rows_[i]), children_[i]->widget);
            }
            if (!existing) {
                gtk_list_box_append(GTK_LIST_BOX(widget), rows_[i]);
            }
            children_[i]->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_CENTER});
        }
        // Surplus rows are removed from the list and released together with their nodes, last
        // first, keeping rows_ and children_ the same length.
        while (children_.size() > count) {
            gtk_list_box_remove(GTK_LIST_BOX(widget), rows_.back());
            g_object_unref(rows_.back());
            rows_.pop_back();
            children_.pop_back();
        }
        // A list always fills the width and never the height.
        return {true, false};
    }

private:
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<GtkWidget*> rows_;
    Padding row_padding_;
    const std::string* row_class_ = nullptr;
};

// Vertical scrolling with the bar beside the content. The scrolled window
// and its viewport stay across rebuilds, and with them the scroll position.
// The content sits in a width bin: what is wider than the view is clipped,
// never scrolled sideways, and the content's width never sets the window's.
class ScrollNode final : public Node {
public:
    explicit ScrollNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Scrollable<Action>>, gtk_scrolled_window_new()),
          viewport_(gtk_viewport_new(nullptr, nullptr)), clip_(width_bin_new())
    {
        auto* scrolled = GTK_SCROLLED_WINDOW(widget);
        // Never scrolls sideways; the vertical bar appears as needed. With overlay scrolling off,
        // the bar takes room beside the content instead of floating over it.
        gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
        gtk_viewport_set_child(GTK_VIEWPORT(viewport_), clip_);
        gtk_scrolled_window_set_child(scrolled, viewport_);
    }

    Fill patch(AnyElement& element) override
    {
        auto& scroll = element.as<Scrollable<Action>>();
        // Bar width, bar margin, slider width and gap to the content, in the order scrollbar_rules
        // unpacks them.
        const std::array<float, 4> bar{scroll.scrollbar_width, scroll.scrollbar_margin, scroll.scroller_width,
                                       scroll.spacing};
        if (fresh || bar != bar_) {
            swap_class(widget, bar_class_, reconciler.styles().class_for(scrollbar_rules(bar)));
            bar_ = bar;
        }
        set_size(widget, scroll.width, scroll.height);
        // Only a Shrink height makes the scrolled window take its content's natural height.
        // Otherwise it gets its height from layout and scrolls what does not fit.
        if (fresh || scroll.height.kind != height_kind_) {
            gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(widget),
                                                             scroll.height.kind == Length::Kind::Shrink);
            height_kind_ = scroll.height.kind;
        }
        auto [fill, replaced] = sync(reconciler, content_, *scroll.content);
        if (replaced || width_bin_get_child(clip_) != content_->widget) {
            width_bin_set_child(clip_, content_->widget);
        }
        // The content is pinned to the top when it is shorter than the view.
        content_->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_START});
        // The content's fill is not passed up: the scroll area fills only by its own Lengths.
        return {fills(scroll.width, false), fills(scroll.height, false)};
    }

private:
    // The bar's width, its margin, the slider's width and the gap to the
    // content. The gap is the bar's own margin, so that it takes room only
    // while the bar shows; the theme's trough padding and border are
    // dropped, so the bar shows as wide as asked.
    static std::string scrollbar_rules(const std::array<float, 4>& bar)
    {
        const auto [width, margin, slider, gap] = bar;
        // The slider is centred in the bar. With a 10-pixel bar and a 6-pixel slider, the inset is
        // 2 pixels on each side. A slider wider than the bar gives 0.
        const std::string inset = number(std::max(0.0F, (width - slider) / 2));
        return "& > scrollbar.vertical { min-width: " + number(width) + "px; margin: 0 " + number(margin) +
               "px 0 " + number(margin + gap) +
               "px; padding: 0; border: none; box-shadow: none; background: none; }"
               " & > scrollbar.vertical > range > trough { margin: 0; }"
               " & > scrollbar.vertical > range > trough > slider { min-width: " +
               number(slider) + "px; margin: 0 " + inset + "px; border: none; }";
    }

    GtkWidget* viewport_;
    GtkWidget* clip_;
    std::unique_ptr<Node> content_;
    std::array<float, 4> bar_{};
    const std::string* bar_class_ = nullptr;
    Length::Kind height_kind_ = Length::Kind::Fill;
};

// The anchor in place, the popup in a popover attached to it. The popover
// opens when the element first appears; closing it by hand sends the close
// message, and dropping the element closes it without one.
class PopoverNode final : public Node {
public:
    explicit PopoverNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Popover<Action>>, popover_host_new()), popover_(gtk_popover_new())
    {
        gtk_popover_set_has_arrow(GTK_POPOVER(popover_), FALSE);
        gtk_widget_add_css_class(popover_, "razavov-popover");
        popover_host_set_popover(widget, popover_);
        // Closing the popover sends the close action, except during patching.
        g_signal_connect(popover_, "closed", G_CALLBACK(+[](GtkPopover*, gpointer self) {
                             auto* node = static_cast<PopoverNode*>(self);
                             if (node->delivering() && node->on_close_) {
                                 node->reconciler.deliver(*node->on_close_);
                             }
                         }),
                         this);
        // Opening is deferred until the host is mapped, and happens only once, since the flag is
        // cleared before popping up.
        g_signal_connect(widget, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             auto* node = static_cast<PopoverNode*>(self);
                             if (node->open_on_map_) {
                                 node->open_on_map_ = false;
                                 gtk_popover_popup(GTK_POPOVER(node->popover_));
                             }
                         }),
                         this);
    }

    ~PopoverNode() override
    {
        // The close handler is disconnected before popdown, so a popover closed by this destructor
        // sends no close action.
        g_signal_handlers_disconnect_by_data(popover_, this);
        gtk_popover_popdown(GTK_POPOVER(popover_));
    }

    GtkWidget* popover() const { return popover_; }

    Fill patch(AnyElement& element) override
    {
        auto& popover = element.as<Popover<Action>>();
        auto [anchor_fill, anchor_replaced] = sync(reconciler, anchor_, *popover.anchor);
        // The host is given the anchor on every patch.
        popover_host_set_child(widget, anchor_->widget);
        anchor_->place(anchor_fill, {});
        auto [popup_fill, popup_replaced] = sync(reconciler, popup_, *popover.popup);
        if (popup_replaced || gtk_popover_get_child(GTK_POPOVER(popover_)) != popup_->widget) {
            gtk_popover_set_child(GTK_POPOVER(popover_), popup_->widget);
        }
        popup_->place(popup_fill, {});
        // The close action is swapped in, so the element keeps the previous one.
        std::swap(on_close_, popover.on_close);
        // Opening is done only on the first patch. Later patches never reopen a popover the user
        // has closed.
        if (fresh) {
            if (gtk_widget_get_mapped(widget)) {
                gtk_popover_popup(GTK_POPOVER(popover_));
            } else {
                open_on_map_ = true;
            }
        }
        // The popover fills only as its anchor does; the popup's fill does not count.
        return anchor_fill;
    }

private:
    GtkWidget* popover_; // owned by the host
    std::unique_ptr<Node> anchor_;
    std::unique_ptr<Node> popup_;
    std::optional<Action> on_close_;
    bool open_on_map_ = false;
};

class SpaceNode final : public Node {
public:
    // An empty box that takes up space.
    explicit SpaceNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Space>, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0))
    {
    }

    Fill patch(AnyElement& element) override
    {
        auto& space = element.as<Space>();
        set_size(widget, space.width, space.height);
        // A Fixed length becomes a size request; a Fill length makes it expand.
        return {space.width.kind == Length::Kind::Fill, space.height.kind == Length::Kind::Fill};
    }
};

// Cases are the variant indexes from kind_of. Any index not listed, the one for Space included,
// makes a SpaceNode.
std::unique_ptr<Node> make_node(Reconciler& reconciler, std::size_t kind)
{
    switch (kind) {
    case kind_of<Column<Action>>:
        return std::make_unique<BoxNode<Column<Action>>>(reconciler);
    case kind_of<Row<Action>>:
        return std::make_unique<BoxNode<Row<Action>>>(reconciler);
    case kind_of<Text>:
        return std::make_unique<TextNode>(reconciler);
    case kind_of<Icon>:
        return std::make_unique<IconNode>(reconciler);
    case kind_of<IconButton<Action>>:
        return std::make_unique<IconButtonNode>(reconciler);
    case kind_of<TextButton<Action>>:
        return std::make_unique<TextButtonNode>(reconciler);
    case kind_of<Button<Action>>:
        return std::make_unique<ButtonNode>(reconciler);
    case kind_of<SearchInput<Action>>:
        return std::make_unique<SearchNode>(reconciler);
    case kind_of<Container<Action>>:
        return std::make_unique<ContainerNode>(reconciler);
    case kind_of<ListColumn<Action>>:
        return std::make_unique<ListNode>(reconciler);
    case kind_of<Scrollable<Action>>:
        return std::make_unique<ScrollNode>(reconciler);
    case kind_of<Popover<Action>>:
        return std::make_unique<PopoverNode>(reconciler);
    default:
        return std::make_unique<SpaceNode>(reconciler);
    }
}

// Rules that do not depend on any element: the toolkit's own classes.
constexpr const char* fixed_rules = R"css(
button.razavov-highlighted { color: @accent_color; }
button.razavov-padded { min-width: 0; min-height: 0; }
button.razavov-menu-item { color: @popover_fg_color; background: none; min-height: 0; min-width: 0; }
button.razavov-menu-item:hover { background-color: alpha(currentColor, 0.07); }
button.razavov-menu-item:active { background-color: alpha(currentColor, 0.16); }
popover.razavov-popover > contents { padding: 0; background: none; border: none; box-shadow: none; }
.razavov-dialog-layer { background-color: rgba(0, 0, 0, 0.35); }
.razavov-dialog { background-color: @dialog_bg_color; color: @dialog_fg_color; border-radius: 12px;
                  padding: 24px; box-shadow: 0 2px 12px rgba(0, 0, 0, 0.3); }
.razavov-dialog-title { font-weight: 700; font-size: 20px; }
.razavov-drawer { background-color: @window_bg_color; padding: 12px 16px; }
.razavov-drawer-scroll { margin: 0 -8px; }
.razavov-drawer-content { padding: 6px 8px 12px 8px; }
.razavov-drawer-title { font-weight: 700; font-size: 16px; }
)css";

} // namespace

// --- StyleSheet ---------------------------------------------------------

struct StyleSheet::Provider {
    // The provider is attached to the default display when the sheet is created.
    GtkCssProvider* css = gtk_css_provider_new();
    GdkDisplay* display = gdk_display_get_default();

    Provider()
    {
        // A reference to the display is held, so that the provider can be detached from it in the
        // destructor.
        g_object_ref(display);
        gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    ~Provider()
    {
        // The provider is detached from the display before its last reference goes.
        gtk_style_context_remove_provider_for_display(display, GTK_STYLE_PROVIDER(css));
        g_object_unref(css);
        g_object_unref(display);
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
};

// dirty_ starts true, so the first flush loads the fixed rules even before any class exists.
StyleSheet::StyleSheet() : provider_(std::make_unique<Provider>()), dirty_(true) {}
StyleSheet::~StyleSheet() = default;

const std::string* StyleSheet::class_for(const std::string& rules)
{
    // Equal rule strings share one class. Only a string seen for the first time creates one.
    auto [it, inserted] = classes_.try_emplace(rules);
    if (inserted) {
        // Names are numbered by table size: the first rules give "razavov-s1", the second
        // "razavov-s2". Classes are never removed, so a name is never reused for other rules.
        it->second = "razavov-s" + std::to_string(classes_.size());
        const std::string selector = "." + it->second;
        std::string css;
        // Every "&" becomes the selector: "& > row { … }" for class razavov-s3 becomes
        // ".razavov-s3 > row { … }".
        for (char c : rules) {
            if (c == '&') {
                css += selector;
            } else {
                css += c;
            }
        }
        generated_ += css + "\n";
        dirty_ = true;
    }
    // The pointer refers to the stored name. Nodes keep it and compare it in swap_class.
    return &it->second;
}

void StyleSheet::flush()
{
    if (!dirty_) {
        return;
    }
    // The whole sheet, fixed rules and every generated class, is reloaded. This happens only after
    // class_for has added something.
    const std::string css = fixed_rules + generated_;
    gtk_css_provider_load_from_data(provider_->css, css.c_str(), static_cast<gssize>(css.size()));
    dirty_ = false;
}

// --- Reconciler ---------------------------------------------------------

Reconciler::Reconciler(std::function<void(Action)> deliver)
    : deliver_(std::move(deliver)), styles_(std::make_unique<StyleSheet>())
{
    // Flushed at construction, so the fixed classes are loaded before the first patch.
    styles_->flush();
}

// Releases the reference held for a focus handover that was never given.
Reconciler::~Reconciler() { g_clear_object(&focus_after_); }

GtkWidget* Reconciler::find(WidgetId id) const
{
    // Returns null for an id nobody registered.
    auto it = ids_.find(id.value);
    return it == ids_.end() ? nullptr : it->second.widget;
}

void Reconciler::flush_styles() { styles_->flush(); }

void Reconciler::focus_after_patch(GtkWidget* widget)
{
    // The new widget is referenced before the old one is released, so passing the same widget
    // twice cannot free it. Only the last widget asked for is kept.
    g_object_ref(widget);
    g_clear_object(&focus_after_);
    focus_after_ = widget;
}

void Reconciler::give_pending_focus()
{
    // The request is taken out before acting on it, so it is used at most once.
    GtkWidget* widget = std::exchange(focus_after_, nullptr);
    if (widget == nullptr) {
        return;
    }
    // Focus is given only to a widget that is in a window and visible; otherwise the request is
    // dropped.
    if (gtk_widget_get_root(widget) != nullptr && gtk_widget_is_visible(widget)) {
        if (GTK_IS_ENTRY(widget)) {
            // An entry takes the focus without selecting its text.
            gtk_entry_grab_focus_without_selecting(GTK_ENTRY(widget));
        } else if (!gtk_widget_grab_focus(widget)) {
            // A widget that cannot take focus itself passes it to its first focusable descendant.
            gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
        }
    }
    g_object_unref(widget);
}

void Reconciler::register_id(WidgetId id, GtkWidget* widget, const Node* owner)
{
    // A later registration for the same id replaces the earlier widget and owner.
    ids_[id.value] = Registered{widget, owner};
}

void Reconciler::unregister_id(WidgetId id, const Node* owner)
{
    auto it = ids_.find(id.value);
    // Only the owner that registered the id can remove it.
    if (it != ids_.end() && it->second.owner == owner) {
        ids_.erase(it);
    }
}

// --- Slot ---------------------------------------------------------------

Slot::Slot(Reconciler& reconciler) : reconciler_(reconciler), host_(GTK_WIDGET(g_object_ref_sink(adw_bin_new()))) {}

Slot::~Slot()
{
    // The node is dropped first, through clear, before the host's reference is released.
    clear();
    g_object_unref(host_);
}

void Slot::update(AnyElement& element)
{
    // The Patching object is held for the whole update, including dropping the replaced node.
    const Reconciler::Patching patching(reconciler_);
    auto [fill, replaced] = sync(reconciler_, node_, element);
    // This also covers the first update, where there is no replaced node but the host is still
    // empty.
    if (replaced || adw_bin_get_child(ADW_BIN(host_)) != node_->widget) {
        adw_bin_set_child(ADW_BIN(host_), node_->widget);
    }
    // The root is placed with default alignment, filling wherever it fills.
    node_->place(fill, {});
    // The old node is destroyed here, within the patch and after the new widget has taken its
    // place. Any pending focus then goes to a widget that is already in the host.
    replaced.reset();
    reconciler_.give_pending_focus();
}

// The host is emptied before the node is destroyed, with the Patching object held.
void Slot::clear()
{
    const Reconciler::Patching patching(reconciler_);
    if (node_) {
        adw_bin_set_child(ADW_BIN(host_), nullptr);
        node_.reset();
    }
}

// Null until the first update, and again after clear.
GtkWidget* Slot::widget() const { return node_ ? node_->widget : nullptr; }

} // namespace razavov::toolkit
