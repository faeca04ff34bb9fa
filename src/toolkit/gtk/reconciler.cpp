// The reconciler's widgets: one node per element, holding its GTK widget and
// what was last set on it, so that an unchanged tree costs comparisons only.
//
// How storage is recycled from one tree to the next, across three files:
// the runtime keeps the erased tree of the last rebuild (View, shell.hpp),
// and the eraser writes the next tree into it (Eraser::into,
// message_erasure.hpp): where the kind at a position stays, its fields are
// assigned in place, and a kept action takes the new message into the
// storage it already has. The patch below then takes from that tree: a node
// moves a changed text, label or icon into what it keeps, which leaves the
// tree's field moved-from until the next erase assigns it again. Actions
// are swapped, not moved: the tree gets the node's previous action back,
// and with it the storage for the next message. An empty list row swaps the
// element it stands for with the tree's the same way. No node keeps a
// pointer into the tree after a patch.
#include "toolkit/gtk/reconciler.hpp"

#include <adwaita.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/glib_handle.hpp"
#include "toolkit/gtk/boundary.hpp"
#include "toolkit/gtk/focus_hand_off.hpp"
#include "toolkit/gtk/near_view.hpp"
#include "toolkit/gtk/page_keys.hpp"
#include "toolkit/gtk/popover_host.hpp"
#include "toolkit/gtk/spacer_row.hpp"
#include "toolkit/gtk/style_sheet.hpp"
#include "toolkit/gtk/width_bin.hpp"
#include "toolkit/list_matching.hpp"

namespace razavov::toolkit {

namespace {

template <class Kind>
constexpr std::size_t kind_of = alternative_index<AnyElement::Stored<Kind>, AnyElement::Node>;

// Whether an element takes the space it is given, along each axis.
struct Fill {
    bool width = false;
    bool height = false;
};

// Where a parent puts a child that does not fill.
struct Placement {
    GtkAlign halign = GTK_ALIGN_FILL;
    GtkAlign valign = GTK_ALIGN_FILL;
};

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

int pixels(float value) { return static_cast<int>(std::lround(value)); }

// A shrinking element whose content fills takes the space too, as a column
// holding a filling text would be expected to.
bool fills(const Length& length, bool content_fills)
{
    return length.kind == Length::Kind::Fill || (length.kind == Length::Kind::Shrink && content_fills);
}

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

bool same_icon(const Icon& a, const Icon& b)
{
    return a.name == b.name && a.size == b.size && a.symbolic == b.symbolic && a.fallbacks == b.fallbacks;
}

} // namespace

std::string shown_text(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Cut only before the first byte of a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == shown_text_length) {
            return text.substr(0, i) + "\u2026";
        }
    }
    return text;
}

// Tries the name, then the fallbacks, then a generic program icon, so that a
// missing icon never shows as a broken image. A symbolic icon ends on the
// symbolic form of that icon: a full-colour picture inside a button or a
// line of text looks broken too.
void show_icon(GtkWidget* image, const Icon& icon)
{
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(image));
    std::vector<std::string> candidates;
    if (icon.symbolic && !icon.name.ends_with("-symbolic")) {
        candidates.push_back(icon.name + "-symbolic");
    }
    candidates.push_back(icon.name);
    candidates.insert(candidates.end(), icon.fallbacks.begin(), icon.fallbacks.end());
    const char* chosen = icon.symbolic ? "application-x-executable-symbolic" : "application-x-executable";
    for (const auto& name : candidates) {
        if (!name.empty() && gtk_icon_theme_has_icon(theme, name.c_str())) {
            chosen = name.c_str();
            break;
        }
    }
    gtk_image_set_from_icon_name(GTK_IMAGE(image), chosen);
    gtk_image_set_pixel_size(GTK_IMAGE(image), icon.size);
    // What was asked for, whatever the theme had: tests find icons by it.
    g_object_set_data_full(G_OBJECT(image), "razavov-icon", g_strdup(icon.name.c_str()), g_free);
}

// One element's widget and what was last set on it.
class Node {
    // Declared first: the widget is kept from before the rest is made until
    // after the rest is gone.
    const glib::Object<GtkWidget> kept_;

public:
    Node(Reconciler& reconciler, std::size_t kind, GtkWidget* widget)
        : kept_(glib::sink(widget)), reconciler(reconciler), kind(kind), widget(kept_.get())
    {
    }
    virtual ~Node() { g_signal_handlers_disconnect_by_data(widget, this); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // `element` is of this node's kind; it may be moved from.
    virtual Fill patch(AnyElement& element) = 0;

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
        aligned(placement.halign);
        placed_ = true;
        hexpand_ = hexpand;
        vexpand_ = vexpand;
        halign_ = halign;
        valign_ = valign;
    }

    Reconciler& reconciler;
    const std::size_t kind;
    GtkWidget* const widget;
    bool fresh = true;

protected:
    // Where the parent would put this widget across, had it not filled.
    virtual void aligned(GtkAlign) {}

    void set_size(GtkWidget* target, const Length& width, const Length& height)
    {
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
        if (!fresh && padding == padding_) {
            return;
        }
        padding_ = padding;
        const bool zero = padding == Padding{};
        swap_class(target, padding_class_,
                   zero && !explicit_zero ? nullptr : reconciler.styles().class_for(padding_rules(padding)));
    }

    bool delivering() const { return !reconciler.patching(); }

private:
    bool placed_ = false;
    bool hexpand_ = false, vexpand_ = false;
    GtkAlign halign_ = GTK_ALIGN_FILL, valign_ = GTK_ALIGN_FILL;
    int request_width_ = -1, request_height_ = -1;
    Padding padding_;
    const std::string* padding_class_ = nullptr;
};

namespace {

std::unique_ptr<Node> make_node(Reconciler& reconciler, std::size_t kind);

struct Synced {
    Fill fill;
    std::unique_ptr<Node> replaced; // the node that stood here before, its widget still in place
};

bool holds_focus(GtkWidget* widget)
{
    GtkRoot* root = gtk_widget_get_root(widget);
    GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

Synced sync(Reconciler& reconciler, std::unique_ptr<Node>& slot, AnyElement& element)
{
    if (slot && slot->kind == element.node.index()) {
        return {slot->patch(element), nullptr};
    }
    auto fresh = make_node(reconciler, element.node.index());
    const Fill fill = fresh->patch(element);
    fresh->fresh = false;
    // A control that takes the place of the focused one takes the focus,
    // as a search field closing hands it back to the button that opened it.
    if (slot && holds_focus(slot->widget)) {
        reconciler.focus_after_patch(fresh->widget);
    }
    return {fill, std::exchange(slot, std::move(fresh))};
}

// Patches the children of a GtkBox in place, by position.
Fill sync_box_children(Reconciler& reconciler, GtkWidget* box, std::vector<std::unique_ptr<Node>>& nodes,
                       std::vector<AnyElement>& elements, Placement placement)
{
    Fill any;
    const std::size_t count = elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        const bool existing = i < nodes.size();
        if (!existing) {
            nodes.emplace_back();
        }
        auto [fill, replaced] = sync(reconciler, nodes[i], elements[i]);
        if (!existing) {
            gtk_box_append(GTK_BOX(box), nodes[i]->widget);
        } else if (replaced) {
            gtk_widget_insert_before(nodes[i]->widget, box, replaced->widget);
            gtk_box_remove(GTK_BOX(box), replaced->widget);
        }
        nodes[i]->place(fill, placement);
        any.width = any.width || fill.width;
        any.height = any.height || fill.height;
    }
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
    static constexpr bool vertical = std::is_same_v<Kind, Column<Action>>;

    explicit BoxNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Kind>,
               gtk_box_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0))
    {
    }

    Fill patch(AnyElement& element) override
    {
        auto& box = element.as<Kind>();
        const int spacing = pixels(box.spacing);
        if (fresh || spacing != spacing_) {
            gtk_box_set_spacing(GTK_BOX(widget), spacing);
            spacing_ = spacing;
        }
        set_padding(widget, box.padding);
        set_size(widget, box.width, box.height);
        Placement placement;
        if constexpr (vertical) {
            placement.halign = to_gtk(box.align_x);
        } else {
            placement.valign = to_gtk(box.align_y);
        }
        const Fill content = sync_box_children(reconciler, widget, children_, box.children, placement);
        return {fills(box.width, content.width), fills(box.height, content.height)};
    }

private:
    int spacing_ = 0;
    std::vector<std::unique_ptr<Node>> children_;
};

class TextNode final : public Node {
public:
    explicit TextNode(Reconciler& reconciler) : Node(reconciler, kind_of<Text>, gtk_label_new(nullptr))
    {
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0F);
    }

    Fill patch(AnyElement& element) override
    {
        auto& text = element.as<Text>();
        if (fresh || text.content != content_) {
            gtk_label_set_text(GTK_LABEL(widget), shown_text(text.content).c_str());
            content_ = std::move(text.content);
        }
        if (fresh || !(text.font == font_)) {
            const std::string rules = font_rules(text.font);
            swap_class(widget, font_class_, rules.empty() ? nullptr : reconciler.styles().class_for(rules));
            font_ = text.font;
        }
        if (fresh || text.wrap != wrap_) {
            auto* label = GTK_LABEL(widget);
            gtk_label_set_wrap(label, text.wrap);
            gtk_label_set_single_line_mode(label, !text.wrap);
            gtk_label_set_ellipsize(label, text.wrap ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
            if (text.wrap) {
                gtk_label_set_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
            }
            wrap_ = text.wrap;
        }
        set_size(widget, text.width, Length::shrink());
        return {text.width.kind == Length::Kind::Fill || wrap_, false};
    }

protected:
    // A text that fills still shows its lines where its parent would have
    // put it: left, centred or right.
    void aligned(GtkAlign halign) override
    {
        const float xalign = halign == GTK_ALIGN_CENTER ? 0.5F : halign == GTK_ALIGN_END ? 1.0F : 0.0F;
        if (xalign != xalign_) {
            gtk_label_set_xalign(GTK_LABEL(widget), xalign);
            gtk_label_set_justify(GTK_LABEL(widget), halign == GTK_ALIGN_CENTER ? GTK_JUSTIFY_CENTER
                                                     : halign == GTK_ALIGN_END  ? GTK_JUSTIFY_RIGHT
                                                                                : GTK_JUSTIFY_LEFT);
            xalign_ = xalign;
        }
    }

private:
    std::string content_;
    Font font_;
    const std::string* font_class_ = nullptr;
    bool wrap_ = false;
    float xalign_ = 0.0F;
};

class IconNode final : public Node {
public:
    explicit IconNode(Reconciler& reconciler) : Node(reconciler, kind_of<Icon>, gtk_image_new()) {}

    Fill patch(AnyElement& element) override
    {
        auto& icon = element.as<Icon>();
        if (fresh || !same_icon(icon, icon_)) {
            show_icon(widget, icon);
            icon_ = std::move(icon);
        }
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
        g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                             auto* node = static_cast<PressNode*>(self);
                             if (node->delivering() && node->on_press_) {
                                 guarded("pressing a button", [node] { node->reconciler.deliver(*node->on_press_); });
                             }
                         }),
                         this);
    }

protected:
    // Swapped, not moved: the element keeps the old action for the next
    // tree to be erased into.
    void set_press(std::optional<Action>& on_press)
    {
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
        if (fresh || !same_icon(button.icon, icon_)) {
            show_icon(image_, button.icon);
            icon_ = std::move(button.icon);
        }
        if (fresh || button.highlighted != highlighted_) {
            if (button.highlighted) {
                gtk_widget_add_css_class(widget, "razavov-highlighted");
            } else {
                gtk_widget_remove_css_class(widget, "razavov-highlighted");
            }
            highlighted_ = button.highlighted;
        }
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
    explicit TextButtonNode(Reconciler& reconciler)
        : PressNode(reconciler, kind_of<TextButton<Action>>), label_(gtk_label_new(nullptr)), image_(gtk_image_new())
    {
        // Where the button is given less than its label needs, the label
        // ends in an ellipsis and the icon stays whole.
        gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_END);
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
        if (fresh || button.trailing_icon != trailing_icon_ || button.trailing_fallbacks != trailing_fallbacks_) {
            gtk_widget_set_visible(image_, button.trailing_icon.has_value());
            if (button.trailing_icon) {
                show_icon(image_, Icon::named(*button.trailing_icon, 16, button.trailing_fallbacks));
            }
            trailing_icon_ = std::move(button.trailing_icon);
            trailing_fallbacks_ = std::move(button.trailing_fallbacks);
        }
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
        auto [fill, replaced] = sync(reconciler, content_, *button.content);
        if (replaced || gtk_button_get_child(GTK_BUTTON(widget)) != content_->widget) {
            gtk_button_set_child(GTK_BUTTON(widget), content_->widget);
        }
        content_->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_CENTER});
        set_button_class(widget, style_, button.style);
        set_padding(widget, button.padding, true);
        set_size(widget, button.width, button.height);
        set_press(button.on_press);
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
    explicit SearchNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<SearchInput<Action>>, width_bin_new()), entry_(gtk_entry_new()),
          unseen_edits_(std::make_shared<int>(0))
    {
        width_bin_set_child(widget, entry_);
        auto* entry = GTK_ENTRY(entry_);
        gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
        gtk_entry_set_icon_activatable(entry, GTK_ENTRY_ICON_PRIMARY, FALSE);
        g_signal_connect(entry_, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer self) {
                             guarded("editing a search", [&] { static_cast<SearchNode*>(self)->changed(editable); });
                         }),
                         this);
        g_signal_connect(entry_, "icon-press", G_CALLBACK(+[](GtkEntry*, GtkEntryIconPosition position, gpointer self) {
                             if (position == GTK_ENTRY_ICON_SECONDARY) {
                                 guarded("clearing a search", [self] { static_cast<SearchNode*>(self)->clear(); });
                             }
                         }),
                         this);
        g_signal_connect(entry_, "activate", G_CALLBACK(+[](GtkEntry*, gpointer self) {
                             auto* node = static_cast<SearchNode*>(self);
                             if (node->delivering() && node->on_submit_) {
                                 guarded("submitting a search", [node] { node->reconciler.deliver(*node->on_submit_); });
                             }
                         }),
                         this);
        keys_ = gtk_event_controller_key_new();
        g_signal_connect(keys_, "key-pressed",
                         G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType modifiers,
                                        gpointer self) -> gboolean {
                             auto* node = static_cast<SearchNode*>(self);
                             const auto held = modifiers & gtk_accelerator_get_default_mod_mask();
                             if (key != GDK_KEY_Escape || held != 0 || !node->on_clear_) {
                                 return FALSE;
                             }
                             guarded("clearing a search", [node] { node->clear(); });
                             return TRUE;
                         }),
                         this);
        gtk_widget_add_controller(entry_, keys_);
    }

    ~SearchNode() override
    {
        g_signal_handlers_disconnect_by_data(keys_, this);
        g_signal_handlers_disconnect_by_data(entry_, this);
        if (id_) {
            reconciler.unregister_id(*id_, this);
        }
    }

    Fill patch(AnyElement& element) override
    {
        auto& input = element.as<SearchInput<Action>>();
        auto* entry = GTK_ENTRY(entry_);
        if (*unseen_edits_ == 0 && input.value != gtk_editable_get_text(GTK_EDITABLE(entry_))) {
            gtk_editable_set_text(GTK_EDITABLE(entry_), input.value.c_str());
        }
        if (fresh || input.placeholder != placeholder_) {
            gtk_entry_set_placeholder_text(entry, input.placeholder.empty() ? nullptr : input.placeholder.c_str());
            placeholder_ = std::move(input.placeholder);
        }
        if (fresh || input.width != width_) {
            gtk_editable_set_width_chars(GTK_EDITABLE(entry_), input.width ? 1 : -1);
            width_bin_set_natural_width(widget, input.width ? pixels(*input.width) : -1);
            width_ = input.width;
        }
        const bool clearable = input.on_clear.has_value();
        if (fresh || clearable != on_clear_.has_value()) {
            gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_SECONDARY,
                                              clearable ? "edit-clear-symbolic" : nullptr);
        }
        if (input.id != id_) {
            if (id_) {
                reconciler.unregister_id(*id_, this);
            }
            if (input.id) {
                reconciler.register_id(*input.id, entry_, this);
            }
            id_ = input.id;
        }
        std::swap(on_input_, input.on_input);
        std::swap(on_clear_, input.on_clear);
        std::swap(on_submit_, input.on_submit);
        return {!width_.has_value(), false};
    }

private:
    void changed(GtkEditable* editable)
    {
        if (!delivering() || !on_input_) {
            return;
        }
        // Counted once its message is made: an edit that has none never
        // comes back to uncount itself, and would keep the program's text out.
        Action action = on_input_(gtk_editable_get_text(editable));
        ++*unseen_edits_;
        reconciler.deliver([unseen = unseen_edits_, action = std::move(action)] {
            --*unseen;
            action();
        });
    }

    void clear()
    {
        if (delivering() && on_clear_) {
            reconciler.deliver(*on_clear_);
        }
    }

    GtkWidget* entry_; // owned by the bin
    GtkEventController* keys_ = nullptr; // owned by the entry
    std::shared_ptr<int> unseen_edits_; // edits sent but not yet handled by the program
    std::string placeholder_;
    std::optional<float> width_;
    std::optional<WidgetId> id_;
    std::function<Action(std::string)> on_input_;
    std::optional<Action> on_clear_;
    std::optional<Action> on_submit_;
};

// A single child on a bin, with padding, alignment and a computed style.
class ContainerNode final : public Node {
public:
    explicit ContainerNode(Reconciler& reconciler) : Node(reconciler, kind_of<Container<Action>>, adw_bin_new()) {}

    Fill patch(AnyElement& element) override
    {
        auto& container = element.as<Container<Action>>();
        set_padding(widget, container.padding);
        set_size(widget, container.width, container.height);
        std::optional<ContainerStyle> style;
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
        content_->place(fill, {to_gtk(container.align_x), to_gtk(container.align_y)});
        return {fills(container.width, fill.width), fills(container.height, fill.height)};
    }

private:
    std::unique_ptr<Node> content_;
    std::optional<ContainerStyle> style_;
    const std::string* style_class_ = nullptr;
};

// Whether a tree holds a control the keyboard can reach, and whether it
// registers a widget id.
struct Reach {
    bool control = false;
    bool id = false;
};

template <class Kind>
const Kind& unboxed(const Kind& kind)
{
    return kind;
}
template <class Kind>
const Kind& unboxed(const Boxed<Kind>& kind)
{
    return *kind;
}

void find_reach(const AnyElement& element, Reach& reach)
{
    std::visit(
        [&reach](const auto& stored) {
            const auto& kind = unboxed(stored);
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Column<Action>> || std::is_same_v<Kind, Row<Action>> ||
                          std::is_same_v<Kind, ListColumn<Action>>) {
                for (const auto& child : kind.children) {
                    find_reach(child, reach);
                }
            } else if constexpr (std::is_same_v<Kind, Container<Action>> || std::is_same_v<Kind, Scrollable<Action>>) {
                find_reach(*kind.content, reach);
            } else if constexpr (std::is_same_v<Kind, Popover<Action>>) {
                find_reach(*kind.anchor, reach);
            } else if constexpr (std::is_same_v<Kind, SearchInput<Action>>) {
                reach.control = true;
                reach.id = reach.id || kind.id.has_value();
            } else if constexpr (std::is_same_v<Kind, IconButton<Action>> || std::is_same_v<Kind, TextButton<Action>> ||
                                 std::is_same_v<Kind, Button<Action>>) {
                reach.control = true;
            }
        },
        element.node);
}

// A boxed list, each item in a row of its own. Items are matched to the
// rows kept from the last trees (list_matching.hpp): a keyed item that a
// tree leaves out keeps its row, out of the list box, for when it comes
// back, and an item whose place changed is moved, not rebuilt. Inside a
// scrolled window only the rows near the view are built (near_view.hpp),
// and each run of items not built stands in the list box as one spacer row
// as tall as all of them (spacer_row.hpp). A spacer whose run holds a
// control takes the focus when Tab reaches it, builds the first or the last
// row of the run that holds one, and that row hands the focus on to its
// control once its widgets exist (focus_hand_off.hpp).
class ListNode final : public Node, ShownRows {
public:
    static constexpr Padding default_padding{8, 12, 8, 12};

    explicit ListNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<ListColumn<Action>>, gtk_list_box_new()), near_(widget, *this, reconciler)
    {
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(widget), GTK_SELECTION_NONE);
        gtk_widget_add_css_class(widget, "boxed-list");
    }

    Fill patch(AnyElement& element) override
    {
        auto& list = element.as<ListColumn<Action>>();
        Padding padding = list.padding.value_or(default_padding);
        const float spacing = list.spacing.value_or(0.0F);
        padding.top += spacing / 2;
        padding.bottom += spacing / 2;
        if (fresh || !(padding == row_padding_)) {
            swap_class(widget, row_class_, reconciler.styles().class_for(list_row_rules(padding)));
            row_padding_ = padding;
        }
        match(list);
        const bool first = fresh;
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            Item& item = *shown_[i];
            item.index = i;
            if (item.node) {
                auto [fill, replaced] = sync(reconciler, item.node, list.children[i]);
                if (replaced) {
                    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(item.row.get()), item.node->widget);
                }
                item.node->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_CENTER});
                continue;
            }
            // Swapped, so that the tree keeps storage to erase the next one into.
            std::swap(item.pending, list.children[i]);
            Reach reach;
            find_reach(item.pending, reach);
            item.control = reach.control;
            if (reach.id || near_.builds_at_once(first)) {
                build(i);
            }
        }
        place_rows();
        if (!first) {
            near_.rows_changed();
        }
        return {true, false};
    }

private:
    struct Item {
        explicit Item(std::string key) : key(std::move(key)) {}
        // The row may outlive its item: nothing may find the item through it.
        ~Item()
        {
            if (row) {
                g_object_set_data(G_OBJECT(row.get()), "razavov-list-item", nullptr);
            }
        }
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        std::string key; // empty: matched by position
        glib::Object<GtkWidget> row; // made when the item is first built
        std::unique_ptr<Node> node;  // null until then
        AnyElement pending = Space{}; // the element of an item not built yet
        bool control = false;         // whether that element holds a control
        bool shown = false;           // the last tree showed it
        std::size_t index = 0;        // among the shown items
        std::uint64_t last_shown = 0; // the last tree that showed it
        FocusHandOff hand_off;
    };

    // The rows of a run of items not built, items [from, to) of the shown ones.
    struct Spacer {
        glib::Object<GtkWidget> row;
        std::size_t from = 0;
        std::size_t to = 0;
    };

    static Item* item_of(GtkWidget* row)
    {
        return static_cast<Item*>(g_object_get_data(G_OBJECT(row), "razavov-list-item"));
    }

    // Lines the new tree's items up with the rows there are, in `shown_`,
    // and the kept items up in the order the match gives: the longest run
    // of kept rows already in order stays, the others move, and hidden
    // items keep their places among them. The rows of hidden items and of
    // those that move leave the list box; place_rows puts back the shown
    // ones. A hidden row in the box would make it walk past each hidden row
    // whenever a neighbour is shown or hidden.
    void match(ListColumn<Action>& list)
    {
        const std::size_t count = list.children.size();
        ++trees_;
        most_items_ = std::max(most_items_, count);
        std::vector<KeptRow> kept;
        kept.reserve(items_.size());
        for (const auto& item : items_) {
            kept.push_back({item->key, item->shown, item->last_shown});
            item->shown = false;
        }
        const RowPlan plan = match_rows(kept, list.keys, count, most_items_);

        std::vector<std::unique_ptr<Item>> made(count);
        shown_.resize(count);
        bool moved = !plan.dropped.empty();
        for (std::size_t i = 0; i < count; ++i) {
            if (plan.taken[i] == RowPlan::made) {
                made[i] = std::make_unique<Item>(plan.keyed[i] ? list.keys[i] : std::string());
                shown_[i] = made[i].get();
            } else {
                shown_[i] = items_[plan.taken[i]].get();
                if (plan.moved[i]) {
                    leave_box(*shown_[i]);
                }
            }
            shown_[i]->shown = true;
            shown_[i]->last_shown = trees_;
            moved = moved || plan.moved[i];
        }
        for (const std::size_t k : plan.dropped) {
            leave_box(*items_[k]);
        }
        for (const auto& place : plan.order) {
            if (!place.item) {
                leave_box(*items_[place.index]);
            }
        }
        if (moved) {
            std::vector<std::unique_ptr<Item>> old = std::move(items_);
            items_.reserve(plan.order.size());
            for (const auto& place : plan.order) {
                const std::size_t taken = place.item ? plan.taken[place.index] : place.index;
                items_.push_back(taken == RowPlan::made ? std::move(made[place.index]) : std::move(old[taken]));
            }
        }
        // For tests, which cannot see the hidden items in the widget tree.
        g_object_set_data(G_OBJECT(widget), "razavov-rows-held", GSIZE_TO_POINTER(items_.size()));
    }

    bool in_box(const Item& item) const { return item.row && gtk_widget_get_parent(item.row.get()) == widget; }

    void leave_box(const Item& item)
    {
        if (in_box(item)) {
            gtk_list_box_remove(GTK_LIST_BOX(widget), item.row.get());
        }
    }

    int spacer_height(const Spacer& spacer) const
    {
        return near_.empty_height() * static_cast<int>(spacer.to - spacer.from);
    }

    // Puts the list box's rows in the order of the shown items: the row of
    // each built item, and a spacer for each run of items not built. The
    // built rows in the box already stand in order among themselves (match
    // takes out those that move), so only the spacers between them change:
    // those already in place stay and take their new runs.
    void place_rows() override
    {
        auto* box = GTK_LIST_BOX(widget);
        const std::vector<Spacer> last = std::move(spacers_); // keeps the old ones alive until the end
        spacers_.clear();
        GtkWidget* next = gtk_widget_get_first_child(widget);
        const auto take_out_next = [&] {
            GtkWidget* gone = next;
            next = gtk_widget_get_next_sibling(next);
            gtk_list_box_remove(box, gone);
        };
        int position = 0;
        for (std::size_t i = 0; i < shown_.size(); ++position) {
            const Item& item = *shown_[i];
            if (item.node) {
                GtkWidget* row = item.row.get();
                if (in_box(item)) {
                    while (next != nullptr && next != row) {
                        take_out_next();
                    }
                    next = gtk_widget_get_next_sibling(row);
                } else {
                    gtk_list_box_insert(box, row, position);
                }
                ++i;
                continue;
            }
            Spacer spacer{nullptr, i, i};
            bool control = false;
            for (; spacer.to < shown_.size() && !shown_[spacer.to]->node; ++spacer.to) {
                control = control || shown_[spacer.to]->control;
            }
            if (next != nullptr && is_spacer_row(next)) {
                spacer.row = glib::ref(next);
                next = gtk_widget_get_next_sibling(next);
            } else {
                spacer.row = glib::ref(spacer_row_new());
                gtk_list_box_insert(box, spacer.row.get(), position);
            }
            gtk_widget_set_focusable(spacer.row.get(), control);
            gtk_widget_set_size_request(spacer.row.get(), -1, spacer_height(spacer));
            i = spacer.to;
            spacers_.push_back(std::move(spacer));
        }
        while (next != nullptr) {
            take_out_next();
        }
    }

    // --- the shown rows, as the building near the view sees them ---

    std::size_t shown_count() const override { return shown_.size(); }
    GtkWidget* shown_row(std::size_t index) const override { return shown_[index]->row.get(); }
    bool built(std::size_t index) const override { return shown_[index]->node != nullptr; }

    void build(std::size_t index) override
    {
        Item& item = *shown_[index];
        if (!item.row) {
            item.row = glib::sink(gtk_list_box_row_new());
            auto* row = GTK_LIST_BOX_ROW(item.row.get());
            gtk_list_box_row_set_activatable(row, FALSE);
            gtk_list_box_row_set_selectable(row, FALSE);
            gtk_widget_set_focusable(item.row.get(), FALSE);
            g_object_set_data(G_OBJECT(row), "razavov-list-item", &item);
        }
        const Fill fill = sync(reconciler, item.node, item.pending).fill;
        gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(item.row.get()), item.node->widget);
        item.node->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_CENTER});
        item.pending = Space{};
    }

    std::optional<std::size_t> shown_index(GtkWidget* row) const override
    {
        const Item* item = item_of(row);
        return item != nullptr && in_box(*item) ? std::optional(item->index) : std::nullopt;
    }

    // The spacer took the focus: the first row of its run that holds a
    // control, or the last when the focus came from below, is built and put
    // beside the spacer, and the focus goes on into it once idle. Until the
    // rows are placed again the spacer still counts that row.
    void took_focus(GtkWidget* spacer_row) override
    {
        const auto spacer = std::find_if(spacers_.begin(), spacers_.end(),
                                         [spacer_row](const Spacer& spacer) { return spacer.row.get() == spacer_row; });
        if (spacer == spacers_.end()) {
            return;
        }
        const bool forward = spacer_row_entered_forward(spacer_row);
        std::optional<std::size_t> target;
        for (std::size_t k = 0; k < spacer->to - spacer->from; ++k) {
            const std::size_t i = forward ? spacer->from + k : spacer->to - 1 - k;
            if (shown_[i]->control) {
                target = i;
                break;
            }
        }
        if (!target) {
            return;
        }
        Item& item = *shown_[*target];
        if (!item.node) {
            {
                const Reconciler::Patching patching(reconciler);
                build(*target);
            }
            reconciler.flush_styles();
            const int at = gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(spacer_row)) + (forward ? 0 : 1);
            gtk_list_box_insert(GTK_LIST_BOX(widget), item.row.get(), at);
        }
        item.hand_off.start(spacer_row, item.row.get(), forward);
    }

    void empty_height_changed(int) override
    {
        for (const auto& spacer : spacers_) {
            gtk_widget_set_size_request(spacer.row.get(), -1, spacer_height(spacer));
        }
    }

    std::vector<std::unique_ptr<Item>> items_; // the kept items, shown or hidden, in order
    std::vector<Item*> shown_;                 // the last tree's items, in order
    std::vector<Spacer> spacers_;              // in the order they stand in the list box
    std::uint64_t trees_ = 0;
    std::size_t most_items_ = 0; // the most items a tree has held
    Padding row_padding_;
    const std::string* row_class_ = nullptr;
    // Last: it is gone before the items it builds.
    NearView near_;
};

// Vertical scrolling with the bar beside the content. The scrolled window
// and its viewport stay across rebuilds, and with them the scroll position.
// The keyboard moves through it by rows and pages (page_keys.hpp).
// The content sits in a width bin that asks for the content's least width:
// the content is laid out at the view's width, never scrolled sideways.
class ScrollNode final : public Node {
public:
    explicit ScrollNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Scrollable<Action>>, gtk_scrolled_window_new()),
          viewport_(gtk_viewport_new(nullptr, nullptr)), clip_(width_bin_new()), keys_(widget, viewport_)
    {
        auto* scrolled = GTK_SCROLLED_WINDOW(widget);
        gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
        gtk_viewport_set_child(GTK_VIEWPORT(viewport_), clip_);
        gtk_scrolled_window_set_child(scrolled, viewport_);
    }

    Fill patch(AnyElement& element) override
    {
        auto& scroll = element.as<Scrollable<Action>>();
        const std::array<float, 4> bar{scroll.scrollbar_width, scroll.scrollbar_margin, scroll.scroller_width,
                                       scroll.spacing};
        if (fresh || bar != bar_) {
            swap_class(widget, bar_class_, reconciler.styles().class_for(scrollbar_rules(bar)));
            bar_ = bar;
        }
        set_size(widget, scroll.width, scroll.height);
        if (fresh || scroll.height.kind != height_kind_) {
            gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(widget),
                                                             scroll.height.kind == Length::Kind::Shrink);
            height_kind_ = scroll.height.kind;
        }
        auto [fill, replaced] = sync(reconciler, content_, *scroll.content);
        if (replaced || width_bin_get_child(clip_) != content_->widget) {
            width_bin_set_child(clip_, content_->widget);
        }
        // Filling, not packed at the start: a column still packs its children
        // at the top, and its texts are laid out for one height only.
        content_->place(fill, {GTK_ALIGN_FILL, GTK_ALIGN_FILL});
        return {fills(scroll.width, false), fills(scroll.height, false)};
    }

private:
    GtkWidget* viewport_;
    GtkWidget* clip_;
    PageKeys keys_;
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
        g_signal_connect(popover_, "closed", G_CALLBACK(+[](GtkPopover*, gpointer self) {
                             auto* node = static_cast<PopoverNode*>(self);
                             if (node->delivering() && node->on_close_) {
                                 guarded("closing a menu", [node] { node->reconciler.deliver(*node->on_close_); });
                             }
                         }),
                         this);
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
        g_signal_handlers_disconnect_by_data(popover_, this);
        gtk_popover_popdown(GTK_POPOVER(popover_));
    }

    GtkWidget* popover() const { return popover_; }

    Fill patch(AnyElement& element) override
    {
        auto& popover = element.as<Popover<Action>>();
        auto [anchor_fill, anchor_replaced] = sync(reconciler, anchor_, *popover.anchor);
        popover_host_set_child(widget, anchor_->widget);
        anchor_->place(anchor_fill, {});
        auto [popup_fill, popup_replaced] = sync(reconciler, popup_, *popover.popup);
        if (popup_replaced || gtk_popover_get_child(GTK_POPOVER(popover_)) != popup_->widget) {
            gtk_popover_set_child(GTK_POPOVER(popover_), popup_->widget);
        }
        popup_->place(popup_fill, {});
        std::swap(on_close_, popover.on_close);
        if (fresh) {
            if (gtk_widget_get_mapped(widget)) {
                gtk_popover_popup(GTK_POPOVER(popover_));
            } else {
                open_on_map_ = true;
            }
        }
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
    explicit SpaceNode(Reconciler& reconciler)
        : Node(reconciler, kind_of<Space>, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0))
    {
    }

    Fill patch(AnyElement& element) override
    {
        auto& space = element.as<Space>();
        set_size(widget, space.width, space.height);
        return {space.width.kind == Length::Kind::Fill, space.height.kind == Length::Kind::Fill};
    }
};

std::unique_ptr<Node> make_node(Reconciler& reconciler, std::size_t kind)
{
    // A new element kind needs its own case below; this stops the build
    // until it has one.
    static_assert(std::variant_size_v<AnyElement::Node> == 13, "every element kind needs a node");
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
    case kind_of<Space>:
        return std::make_unique<SpaceNode>(reconciler);
    }
    throw std::logic_error("no node for element kind " + std::to_string(kind));
}

// The rules of the classes the nodes above give their widgets, whatever the
// element asks for.
constexpr const char* node_rules = R"css(
button.razavov-highlighted { color: @accent_color; }
button.razavov-padded { min-width: 0; min-height: 0; }
button.razavov-menu-item { color: @popover_fg_color; background: none; min-height: 0; min-width: 0; }
button.razavov-menu-item:hover { background-color: alpha(currentColor, 0.07); }
button.razavov-menu-item:active { background-color: alpha(currentColor, 0.16); }
popover.razavov-popover > contents { padding: 0; background: none; border: none; box-shadow: none; }
)css";

} // namespace

// --- Reconciler ---------------------------------------------------------

Reconciler::Reconciler(std::function<void(Action)> deliver)
    : deliver_(std::move(deliver)), styles_(std::make_unique<StyleSheet>())
{
    styles_->add_fixed(node_rules);
    styles_->flush();
}

Reconciler::~Reconciler() = default;

GtkWidget* Reconciler::find(WidgetId id) const
{
    auto it = ids_.find(id.value);
    return it == ids_.end() ? nullptr : it->second.widget;
}

void Reconciler::flush_styles() { styles_->flush(); }

void Reconciler::focus_after_patch(GtkWidget* widget) { focus_after_ = glib::ref(widget); }

void Reconciler::give_pending_focus()
{
    const glib::Object<GtkWidget> pending = std::move(focus_after_);
    GtkWidget* widget = pending.get();
    if (widget != nullptr && gtk_widget_get_root(widget) != nullptr && gtk_widget_is_visible(widget)) {
        if (GTK_IS_ENTRY(widget)) {
            gtk_entry_grab_focus_without_selecting(GTK_ENTRY(widget));
        } else if (!gtk_widget_grab_focus(widget)) {
            gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
        }
    }
}

void Reconciler::register_id(WidgetId id, GtkWidget* widget, const Node* owner)
{
    ids_[id.value] = Registered{widget, owner};
}

void Reconciler::unregister_id(WidgetId id, const Node* owner)
{
    auto it = ids_.find(id.value);
    if (it != ids_.end() && it->second.owner == owner) {
        ids_.erase(it);
    }
}

// --- Slot ---------------------------------------------------------------

Slot::Slot(Reconciler& reconciler) : reconciler_(reconciler), host_(glib::sink(adw_bin_new())) {}

Slot::~Slot() { clear(); }

void Slot::update(AnyElement& element)
{
    const Reconciler::Patching patching(reconciler_);
    reconciler_.first_rows_ = Reconciler::first_rows;
    auto [fill, replaced] = sync(reconciler_, node_, element);
    if (replaced || adw_bin_get_child(ADW_BIN(host_.get())) != node_->widget) {
        adw_bin_set_child(ADW_BIN(host_.get()), node_->widget);
    }
    node_->place(fill, {});
    replaced.reset();
    reconciler_.give_pending_focus();
}

void Slot::clear()
{
    const Reconciler::Patching patching(reconciler_);
    if (node_) {
        adw_bin_set_child(ADW_BIN(host_.get()), nullptr);
        node_.reset();
    }
}

GtkWidget* Slot::widget() const { return node_ ? node_->widget : nullptr; }

} // namespace razavov::toolkit
