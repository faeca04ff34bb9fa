// A bin that does not let its child's width decide its own: it asks for no
// minimum width, asks for a natural width of its choosing (or the child's),
// lays the child out at least at the child's minimum and clips the rest. A
// window keeps the size the user gave it whatever its content needs.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

GtkWidget* width_bin_new();
void width_bin_set_child(GtkWidget* bin, GtkWidget* child);
GtkWidget* width_bin_get_child(GtkWidget* bin);
// The width the bin asks for when it has room; -1 for the child's natural width.
void width_bin_set_natural_width(GtkWidget* bin, int width);
// Whether the bin asks for its child's minimum width after all, so that the
// child is narrowed to what it allows but never clipped.
void width_bin_set_keeps_minimum(GtkWidget* bin, bool keeps);

} // namespace razavov::toolkit
