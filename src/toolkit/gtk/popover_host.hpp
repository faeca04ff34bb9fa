// A widget that shows one child and keeps a popover attached to it. GTK
// leaves it to a popover's parent to place the popover after every
// allocation, which no stock container does for a popover of our own.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

GtkWidget* popover_host_new();
void popover_host_set_child(GtkWidget* host, GtkWidget* child);
void popover_host_set_popover(GtkWidget* host, GtkWidget* popover);

} // namespace razavov::toolkit
