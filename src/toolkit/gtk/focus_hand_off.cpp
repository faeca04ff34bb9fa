// Handing the focus on from an empty list row: see focus_hand_off.hpp.
#include "toolkit/gtk/focus_hand_off.hpp"

#include <gtk/gtk.h>

namespace razavov::toolkit {

void FocusHandOff::start(GtkWidget* holder, GtkWidget* row, bool forward)
{
    // Cancelling first leaves at most one pending hand-off. The references keep both widgets alive
    // until the idle callback runs.
    cancel();
    holder_ = glib::ref(holder);
    row_ = glib::ref(row);
    forward_ = forward;
    // `this` is passed raw, which holds up because the destructor's cancel removes the source
    // before the object goes away.
    source_ = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer self) -> gboolean {
            static_cast<FocusHandOff*>(self)->hand_on();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void FocusHandOff::cancel()
{
    if (source_ != 0) {
        g_source_remove(source_);
        source_ = 0;
    }
    holder_.reset();
    row_.reset();
}

void FocusHandOff::hand_on()
{
    // The source is cleared first because returning G_SOURCE_REMOVE ends it, so a later cancel
    // will not remove a stale id.
    source_ = 0;
    // Moving the references into locals empties the members and releases both references when this
    // returns.
    const glib::Object<GtkWidget> holder = std::move(holder_);
    const glib::Object<GtkWidget> row = std::move(row_);
    GtkWidget* content = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(row.get()));
    // Nothing happens if the focus moved elsewhere while the callback waited.
    if (content != nullptr && gtk_widget_is_focus(holder.get())) {
        gtk_widget_child_focus(content, forward_ ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD);
    }
}

} // namespace razavov::toolkit
