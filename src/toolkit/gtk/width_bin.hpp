// A bin that asks for its child's minimum width and a natural width of its
// choosing (or the child's), so that the child is laid out at the width it
// is given, narrowed to what it allows but never clipped.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

GtkWidget* width_bin_new();
void width_bin_set_child(GtkWidget* bin, GtkWidget* child);
GtkWidget* width_bin_get_child(GtkWidget* bin);
// The width the bin asks for when it has room; -1 for the child's natural width.
void width_bin_set_natural_width(GtkWidget* bin, int width);

} // namespace razavov::toolkit
