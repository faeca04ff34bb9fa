// The spacer row: see spacer_row.hpp.
#include "toolkit/gtk/spacer_row.hpp"

#include <gtk/gtk.h>

G_BEGIN_DECLS
#define RAZAVOV_TYPE_SPACER_ROW (razavov_spacer_row_get_type())
G_DECLARE_FINAL_TYPE(RazavovSpacerRow, razavov_spacer_row, RAZAVOV, SPACER_ROW, GtkListBoxRow)
G_END_DECLS

struct _RazavovSpacerRow {
    GtkListBoxRow parent_instance;
    gboolean forward;
};

G_DEFINE_FINAL_TYPE(RazavovSpacerRow, razavov_spacer_row, GTK_TYPE_LIST_BOX_ROW)

namespace {

// Records the direction of every focus move into the row before chaining to GtkListBoxRow's own
// handler. Any direction other than Tab backward, Up or Left counts as forward, so Tab forward,
// Down and Right all set it TRUE.
gboolean spacer_focus(GtkWidget* widget, GtkDirectionType direction)
{
    RAZAVOV_SPACER_ROW(widget)->forward =
        direction != GTK_DIR_TAB_BACKWARD && direction != GTK_DIR_UP && direction != GTK_DIR_LEFT;
    return GTK_WIDGET_CLASS(razavov_spacer_row_parent_class)->focus(widget, direction);
}

} // namespace

static void razavov_spacer_row_class_init(RazavovSpacerRowClass* klass)
{
    GTK_WIDGET_CLASS(klass)->focus = spacer_focus;
}

static void razavov_spacer_row_init(RazavovSpacerRow* spacer)
{
    // Starts as forward, so a spacer that has never received focus reads as entered forward.
    spacer->forward = TRUE;
    auto* row = GTK_LIST_BOX_ROW(spacer);
    gtk_list_box_row_set_activatable(row, FALSE);
    gtk_list_box_row_set_selectable(row, FALSE);
    // The row can't be activated or selected, and it starts unfocusable; its focus handler is the
    // only place the direction is recorded.
    gtk_widget_set_focusable(GTK_WIDGET(spacer), FALSE);
}

namespace razavov::toolkit {

GtkWidget* spacer_row_new() { return GTK_WIDGET(g_object_new(RAZAVOV_TYPE_SPACER_ROW, nullptr)); }

bool is_spacer_row(GtkWidget* widget) { return RAZAVOV_IS_SPACER_ROW(widget); }

bool spacer_row_entered_forward(GtkWidget* spacer) { return RAZAVOV_SPACER_ROW(spacer)->forward != FALSE; }

} // namespace razavov::toolkit
