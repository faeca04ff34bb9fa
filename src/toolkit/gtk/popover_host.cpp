// The popover host: one child, sized like it, and a popover placed again
// each time the child is allocated.
#include "toolkit/gtk/popover_host.hpp"

#include <gtk/gtk.h>

// Declared here rather than in the header, so the type is visible only to this file and is used
// only through the free functions below.
G_BEGIN_DECLS
#define RAZAVOV_TYPE_POPOVER_HOST (razavov_popover_host_get_type())
G_DECLARE_FINAL_TYPE(RazavovPopoverHost, razavov_popover_host, RAZAVOV, POPOVER_HOST, GtkWidget)
G_END_DECLS

struct _RazavovPopoverHost {
    GtkWidget parent_instance;
    GtkWidget* child;
    GtkWidget* popover;
};

G_DEFINE_FINAL_TYPE(RazavovPopoverHost, razavov_popover_host, GTK_TYPE_WIDGET)

namespace {

// Measures exactly as the child does; with no child, or a hidden one, the host writes nothing of
// its own into the outputs.
void host_measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum, int* natural,
                  int* minimum_baseline, int* natural_baseline)
{
    auto* host = RAZAVOV_POPOVER_HOST(widget);
    if (host->child != nullptr && gtk_widget_get_visible(host->child)) {
        gtk_widget_measure(host->child, orientation, for_size, minimum, natural, minimum_baseline, natural_baseline);
    }
}

// Gives the child the whole allocation, then presents a visible popover again so it is placed
// against the host's new size in the same pass.
void host_size_allocate(GtkWidget* widget, int width, int height, int baseline)
{
    auto* host = RAZAVOV_POPOVER_HOST(widget);
    if (host->child != nullptr && gtk_widget_get_visible(host->child)) {
        gtk_widget_allocate(host->child, width, height, baseline, nullptr);
    }
    if (host->popover != nullptr && gtk_widget_get_visible(host->popover)) {
        gtk_popover_present(GTK_POPOVER(host->popover));
    }
}

// Follows the child's mode so that, for example, a wrapping label's height-for-width passes
// through the host; with no child the size is constant.
GtkSizeRequestMode host_request_mode(GtkWidget* widget)
{
    auto* host = RAZAVOV_POPOVER_HOST(widget);
    return host->child != nullptr ? gtk_widget_get_request_mode(host->child) : GTK_SIZE_REQUEST_CONSTANT_SIZE;
}

// Both fields are cleared to null as they are unparented, so a second dispose finds nothing to
// unparent before chaining up.
void host_dispose(GObject* object)
{
    auto* host = RAZAVOV_POPOVER_HOST(object);
    g_clear_pointer(&host->child, gtk_widget_unparent);
    g_clear_pointer(&host->popover, gtk_widget_unparent);
    G_OBJECT_CLASS(razavov_popover_host_parent_class)->dispose(object);
}

} // namespace

static void razavov_popover_host_class_init(RazavovPopoverHostClass* klass)
{
    G_OBJECT_CLASS(klass)->dispose = host_dispose;
    auto* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->measure = host_measure;
    widget_class->size_allocate = host_size_allocate;
    widget_class->get_request_mode = host_request_mode;
}

static void razavov_popover_host_init(RazavovPopoverHost*) {}

namespace razavov::toolkit {

GtkWidget* popover_host_new()
{
    return GTK_WIDGET(g_object_new(RAZAVOV_TYPE_POPOVER_HOST, nullptr));
}

// Setting the current child again does nothing; otherwise the old child is unparented first, and
// null just clears it. A new child must not already have a parent.
void popover_host_set_child(GtkWidget* widget, GtkWidget* child)
{
    auto* host = RAZAVOV_POPOVER_HOST(widget);
    if (host->child == child) {
        return;
    }
    g_clear_pointer(&host->child, gtk_widget_unparent);
    host->child = child;
    if (child != nullptr) {
        gtk_widget_set_parent(child, GTK_WIDGET(host));
    }
}

// Same rules as the child: the popover is parented to the host and replaced or cleared the same
// way.
void popover_host_set_popover(GtkWidget* widget, GtkWidget* popover)
{
    auto* host = RAZAVOV_POPOVER_HOST(widget);
    if (host->popover == popover) {
        return;
    }
    g_clear_pointer(&host->popover, gtk_widget_unparent);
    host->popover = popover;
    if (popover != nullptr) {
        gtk_widget_set_parent(popover, GTK_WIDGET(host));
    }
}

} // namespace razavov::toolkit
