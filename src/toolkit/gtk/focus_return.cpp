// The focus given back: see focus_return.hpp.
#include "toolkit/gtk/focus_return.hpp"

#include <gtk/gtk.h>

#include <vector>

namespace razavov::toolkit {

namespace {

// Only visible list box rows are counted, in child order, so an index means the same thing in
// `remember` and in `give_back`.
std::vector<GtkWidget*> shown_rows(GtkWidget* list)
{
    std::vector<GtkWidget*> rows;
    for (GtkWidget* child = gtk_widget_get_first_child(list); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_LIST_BOX_ROW(child) && gtk_widget_get_visible(child)) {
            rows.push_back(child);
        }
    }
    return rows;
}

// The walk is depth first and skips hidden subtrees. A focusable widget ends the descent, so
// controls nested inside a focusable widget are not listed.
void collect_controls(GtkWidget* widget, std::vector<GtkWidget*>& controls)
{
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child)) {
            continue;
        }
        if (gtk_widget_get_focusable(child)) {
            controls.push_back(child);
        } else {
            collect_controls(child, controls);
        }
    }
}

// The controls of a row, in the row's order.
std::vector<GtkWidget*> controls_of(GtkWidget* row)
{
    std::vector<GtkWidget*> controls;
    collect_controls(row, controls);
    return controls;
}

int index_of(const std::vector<GtkWidget*>& widgets, GtkWidget* widget)
{
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (widgets[i] == widget) {
            return static_cast<int>(i);
        }
    }
    // -1 when the widget is absent, which `give_back` treats as no position.
    return -1;
}

// Whether `widget` is still in a window, shown, and takes the focus.
bool takes_focus(GtkWidget* widget)
{
    // Besides checking, this grabs the focus and returns whether the grab succeeded. Entries grab
    // without selecting their text.
    if (widget == nullptr || gtk_widget_get_root(widget) == nullptr || !gtk_widget_is_visible(widget)) {
        return false;
    }
    if (GTK_IS_ENTRY(widget)) {
        return gtk_entry_grab_focus_without_selecting(GTK_ENTRY(widget));
    }
    return gtk_widget_grab_focus(widget);
}

} // namespace

void FocusReturn::remember(GtkWindow* window)
{
    // Forgetting first means an early return leaves nothing from an earlier remember.
    forget();
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus == nullptr) {
        return;
    }
    // An entry's focus is on its text inside; the entry is what comes back.
    for (GtkWidget* up = focus; up != nullptr; up = gtk_widget_get_parent(up)) {
        if (GTK_IS_ENTRY(up)) {
            focus = up;
            break;
        }
    }
    control_ = glib::ref(focus);
    GtkWidget* row = gtk_widget_get_ancestor(focus, GTK_TYPE_LIST_BOX_ROW);
    GtkWidget* list = row != nullptr ? gtk_widget_get_parent(row) : nullptr;
    // The row and place are recorded only when the control sits in a row whose parent is a list
    // box; otherwise only the control itself is kept.
    if (list == nullptr || !GTK_IS_LIST_BOX(list)) {
        return;
    }
    list_ = glib::ref(list);
    // This can be -1 if the row is hidden, which skips the row search in `give_back`.
    row_ = index_of(shown_rows(list), row);
    place_ = index_of(controls_of(row), focus);
}

void FocusReturn::give_back(GtkWidget* fallback)
{
    // The state is moved out and forgotten before any attempt, so it is cleared on every path.
    const glib::Object<GtkWidget> control = std::move(control_);
    const glib::Object<GtkWidget> list = std::move(list_);
    const int row = row_;
    const int place = place_;
    forget();
    if (takes_focus(control.get())) {
        return;
    }
    if (list && gtk_widget_get_root(list.get()) != nullptr && row >= 0) {
        const auto rows = shown_rows(list.get());
        // The row that took the place of the one that went, else the one before.
        for (const int index : {row, row - 1}) {
            if (index < 0 || index >= static_cast<int>(rows.size())) {
                continue;
            }
            const auto controls = controls_of(rows[static_cast<std::size_t>(index)]);
            if (!controls.empty() && place >= 0) {
                // The position is clamped to the row's last control. For example, place 2 in a row
                // with two controls gives index 1.
                const auto at = static_cast<std::size_t>(place) < controls.size() ? static_cast<std::size_t>(place)
                                                                                   : controls.size() - 1;
                if (takes_focus(controls[at])) {
                    return;
                }
            }
            // A row whose controls are not built yet takes the focus itself
            // and hands it on.
            if (controls.empty() && gtk_widget_get_focusable(rows[static_cast<std::size_t>(index)]) &&
                takes_focus(rows[static_cast<std::size_t>(index)])) {
                return;
            }
        }
    }
    if (fallback != nullptr) {
        // Moving forward into the fallback lands on its first control that takes the focus.
        gtk_widget_child_focus(fallback, GTK_DIR_TAB_FORWARD);
    }
}

void FocusReturn::forget()
{
    control_.reset();
    list_.reset();
    row_ = -1;
    place_ = -1;
}

} // namespace razavov::toolkit
