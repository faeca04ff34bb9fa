// Moving through a scrolled page from the keyboard: see page_keys.hpp.
#include "toolkit/gtk/page_keys.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "toolkit/gtk/member_signals.hpp"

namespace razavov::toolkit {

namespace {

struct Control {
    GtkWidget* widget;
    graphene_rect_t bounds; // in the page's coordinates
    double x() const { return bounds.origin.x + bounds.size.width / 2; }
    double y() const { return bounds.origin.y + bounds.size.height / 2; }
};

// The controls below `widget` that the focus may land on, in the order of
// the page: shown, built, able to take the focus. Rows and lists are not
// controls: an empty row stands for what is not built yet.
void collect(GtkWidget* widget, GtkWidget* page, std::vector<Control>& found)
{
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child) || !gtk_widget_get_mapped(child) || GTK_IS_NATIVE(child)) {
            continue;
        }
        if (gtk_widget_get_focusable(child) && gtk_widget_is_sensitive(child) && !GTK_IS_LIST_BOX_ROW(child) &&
            !GTK_IS_LIST_BOX(child)) {
            Control control{child, {}};
            if (gtk_widget_compute_bounds(child, page, &control.bounds)) {
                found.push_back(control);
            }
        }
        collect(child, page, found);
    }
}

// What the view keeps in sight of a focused widget: the whole row of a list
// that holds it, else the widget itself.
GtkWidget* shown_part(GtkWidget* focus)
{
    GtkWidget* row = gtk_widget_get_ancestor(focus, GTK_TYPE_LIST_BOX_ROW);
    return row != nullptr ? row : focus;
}

} // namespace

PageKeys::PageKeys(GtkWidget* scrolled, GtkWidget* viewport)
    : scrolled_(scrolled), viewport_(viewport), keys_(gtk_event_controller_key_new())
{
    // Before the lists inside, whose own keys would move the focus onto
    // rows that are not built.
    gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
    g_signal_connect(keys_, "key-pressed",
                     G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType modifiers,
                                    gpointer self) -> gboolean {
                         return static_cast<PageKeys*>(self)->pressed(key, modifiers);
                     }),
                     this);
    gtk_widget_add_controller(scrolled_, keys_);
    on_signal<&PageKeys::mapped>(scrolled_, "map", this);
    on_signal<&PageKeys::unmapped>(scrolled_, "unmap", this);
}

PageKeys::~PageKeys()
{
    g_signal_handlers_disconnect_by_data(keys_, this);
    g_signal_handlers_disconnect_by_data(scrolled_, this);
    unmapped();
}

void PageKeys::mapped()
{
    root_ = glib::ref(gtk_widget_get_root(scrolled_));
    on_signal<&PageKeys::focus_moved>(root_.get(), "notify::focus-widget", this);
    clock_ = glib::ref(gtk_widget_get_frame_clock(scrolled_));
    on_signal<&PageKeys::painted>(clock_.get(), "after-paint", this);
}

void PageKeys::unmapped()
{
    let_go(root_, this);
    let_go(clock_, this);
    pending_ = Move::None;
    follow_ = false;
}

bool PageKeys::pressed(guint key, guint modifiers)
{
    GtkWidget* content = gtk_viewport_get_child(GTK_VIEWPORT(viewport_));
    GtkWidget* focus = root_ ? gtk_root_get_focus(root_.get()) : nullptr;
    // A text field keeps its own keys: Home and End move its cursor.
    if (content == nullptr || focus == nullptr || !gtk_widget_is_ancestor(focus, content) || GTK_IS_EDITABLE(focus)) {
        return false;
    }
    const guint held = modifiers & gtk_accelerator_get_default_mod_mask();
    const bool plain = held == 0;
    const bool to_an_end = (held & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK)) == 0;
    Move move = Move::None;
    if (plain && (key == GDK_KEY_Page_Down || key == GDK_KEY_KP_Page_Down)) {
        move = Move::PageDown;
    } else if (plain && (key == GDK_KEY_Page_Up || key == GDK_KEY_KP_Page_Up)) {
        move = Move::PageUp;
    } else if (to_an_end && (key == GDK_KEY_Home || key == GDK_KEY_KP_Home)) {
        move = Move::First;
    } else if (to_an_end && (key == GDK_KEY_End || key == GDK_KEY_KP_End)) {
        move = Move::Last;
    } else if (plain && (key == GDK_KEY_Down || key == GDK_KEY_KP_Down)) {
        move = Move::Down;
    } else if (plain && (key == GDK_KEY_Up || key == GDK_KEY_KP_Up)) {
        move = Move::Up;
    }
    if (move == Move::None) {
        return false;
    }
    graphene_rect_t from;
    if (!gtk_widget_compute_bounds(shown_part(focus), content, &from)) {
        return false;
    }
    graphene_rect_t control;
    from_x_ = gtk_widget_compute_bounds(focus, content, &control) ? control.origin.x + control.size.width / 2 : 0;
    from_y_ = from.origin.y + from.size.height / 2;
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled_));
    page_ = gtk_adjustment_get_page_size(scroll);
    const double value = gtk_adjustment_get_value(scroll);
    switch (move) {
    case Move::Up:
    case Move::Down:
        // The rows around the focus are built already.
        from_y_ = move == Move::Down ? from.origin.y + from.size.height : from.origin.y;
        land(move);
        return true;
    case Move::PageDown:
        gtk_adjustment_set_value(scroll, value + page_);
        break;
    case Move::PageUp:
        gtk_adjustment_set_value(scroll, value - page_);
        break;
    case Move::First:
        gtk_adjustment_set_value(scroll, gtk_adjustment_get_lower(scroll));
        break;
    case Move::Last:
        gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll) - page_);
        break;
    case Move::None:
        break;
    }
    pending_ = move;
    after_next_frame();
    return true;
}

void PageKeys::focus_moved()
{
    GtkWidget* focus = gtk_root_get_focus(root_.get());
    if (focus != nullptr && gtk_widget_is_ancestor(focus, viewport_)) {
        // Where a row built for the focus stands is known after the next layout.
        follow_ = true;
        after_next_frame();
    }
}

void PageKeys::after_next_frame()
{
    if (clock_) {
        gdk_frame_clock_request_phase(clock_.get(), GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    }
}

void PageKeys::painted()
{
    const Move move = std::exchange(pending_, Move::None);
    if (move != Move::None) {
        land(move);
    } else if (std::exchange(follow_, false)) {
        follow();
    }
}

// Puts the focus on the control the move leads to, among those shown now:
// the first or the last of the page, or the one nearest to where the focus
// was, a page or a row further.
void PageKeys::land(Move move)
{
    GtkWidget* content = gtk_viewport_get_child(GTK_VIEWPORT(viewport_));
    if (content == nullptr) {
        return;
    }
    std::vector<Control> controls;
    collect(content, content, controls);
    const Control* target = nullptr;
    if (!controls.empty() && move == Move::First) {
        target = &controls.front();
    } else if (!controls.empty() && move == Move::Last) {
        target = &controls.back();
    } else {
        const double to = move == Move::PageDown ? from_y_ + page_ : move == Move::PageUp ? from_y_ - page_ : from_y_;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& control : controls) {
            const bool beyond = move == Move::Down ? control.y() > to : move == Move::Up ? control.y() < to : true;
            // Nearest along the page first; across it only between equals.
            const double distance = std::round(std::abs(control.y() - to)) * 1e4 + std::abs(control.x() - from_x_);
            if (beyond && distance < best) {
                best = distance;
                target = &control;
            }
        }
    }
    if (target != nullptr) {
        gtk_widget_grab_focus(target->widget);
    }
    follow();
}

// Scrolls as little as shows the whole row of the focus.
void PageKeys::follow()
{
    GtkWidget* content = gtk_viewport_get_child(GTK_VIEWPORT(viewport_));
    GtkWidget* focus = root_ ? gtk_root_get_focus(root_.get()) : nullptr;
    graphene_rect_t bounds;
    if (content == nullptr || focus == nullptr || !gtk_widget_is_ancestor(focus, content) ||
        !gtk_widget_compute_bounds(shown_part(focus), content, &bounds)) {
        return;
    }
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled_));
    const double value = gtk_adjustment_get_value(scroll);
    const double page = gtk_adjustment_get_page_size(scroll);
    const double top = bounds.origin.y;
    const double bottom = top + bounds.size.height;
    if (top < value) {
        gtk_adjustment_set_value(scroll, top);
    } else if (bottom > value + page) {
        gtk_adjustment_set_value(scroll, std::min(top, bottom - page));
    }
}

} // namespace razavov::toolkit
