// The width bin: see width_bin.hpp.
#include "toolkit/gtk/width_bin.hpp"

#include <gtk/gtk.h>

#include <algorithm>

G_BEGIN_DECLS
#define RAZAVOV_TYPE_WIDTH_BIN (razavov_width_bin_get_type())
G_DECLARE_FINAL_TYPE(RazavovWidthBin, razavov_width_bin, RAZAVOV, WIDTH_BIN, GtkWidget)
G_END_DECLS

struct _RazavovWidthBin {
    GtkWidget parent_instance;
    // The bin's only child, parented to the bin by width_bin_set_child and unparented by it or by
    // dispose; null when the bin is empty.
    GtkWidget* child;
    // The natural width the bin asks for; -1 means the child's own natural width is used.
    int natural_width;
};

G_DEFINE_FINAL_TYPE(RazavovWidthBin, razavov_width_bin, GTK_TYPE_WIDGET)

namespace {

bool shows_child(RazavovWidthBin* bin) { return bin->child != nullptr && gtk_widget_get_visible(bin->child); }

int child_minimum_width(GtkWidget* child)
{
    int minimum = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr, nullptr);
    return minimum;
}

void bin_measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum, int* natural,
                 int* minimum_baseline, int* natural_baseline)
{
    auto* bin = RAZAVOV_WIDTH_BIN(widget);
    *minimum = 0;
    *natural = 0;
    // Without a visible child the bin asks for nothing, except a horizontal natural width when one
    // was set.
    if (!shows_child(bin)) {
        if (orientation == GTK_ORIENTATION_HORIZONTAL && bin->natural_width >= 0) {
            *natural = bin->natural_width;
        }
        return;
    }
    if (orientation == GTK_ORIENTATION_HORIZONTAL) {
        int child_minimum = 0, child_natural = 0;
        gtk_widget_measure(bin->child, orientation, for_size, &child_minimum, &child_natural, nullptr, nullptr);
        *minimum = child_minimum;
        *natural = bin->natural_width >= 0 ? std::max(*minimum, bin->natural_width) : child_natural;
        return;
    }
    // The child is as tall as it is at the width it will be laid out at.
    const int width = for_size < 0 ? -1 : std::max(for_size, child_minimum_width(bin->child));
    gtk_widget_measure(bin->child, orientation, width, minimum, natural, minimum_baseline, natural_baseline);
}

void bin_size_allocate(GtkWidget* widget, int width, int height, int baseline)
{
    auto* bin = RAZAVOV_WIDTH_BIN(widget);
    if (shows_child(bin)) {
        // The child gets at least its minimum width even when the bin is narrower, so its
        // allocation matches the height measured for it.
        gtk_widget_allocate(bin->child, std::max(width, child_minimum_width(bin->child)), height, baseline, nullptr);
    }
}

GtkSizeRequestMode bin_request_mode(GtkWidget* widget)
{
    auto* bin = RAZAVOV_WIDTH_BIN(widget);
    // The bin follows the child's request mode so that a height-for-width child is measured at the
    // right width.
    return bin->child != nullptr ? gtk_widget_get_request_mode(bin->child) : GTK_SIZE_REQUEST_CONSTANT_SIZE;
}

void bin_dispose(GObject* object)
{
    auto* bin = RAZAVOV_WIDTH_BIN(object);
    // g_clear_pointer also nulls the field, so a repeated dispose unparents nothing twice.
    g_clear_pointer(&bin->child, gtk_widget_unparent);
    G_OBJECT_CLASS(razavov_width_bin_parent_class)->dispose(object);
}

} // namespace

static void razavov_width_bin_class_init(RazavovWidthBinClass* klass)
{
    G_OBJECT_CLASS(klass)->dispose = bin_dispose;
    auto* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->measure = bin_measure;
    widget_class->size_allocate = bin_size_allocate;
    widget_class->get_request_mode = bin_request_mode;
}

static void razavov_width_bin_init(RazavovWidthBin* bin)
{
    bin->natural_width = -1;
    gtk_widget_set_overflow(GTK_WIDGET(bin), GTK_OVERFLOW_HIDDEN);
}

namespace razavov::toolkit {

GtkWidget* width_bin_new() { return GTK_WIDGET(g_object_new(RAZAVOV_TYPE_WIDTH_BIN, nullptr)); }

void width_bin_set_child(GtkWidget* widget, GtkWidget* child)
{
    auto* bin = RAZAVOV_WIDTH_BIN(widget);
    // Setting the current child again returns early; otherwise it would be unparented and then
    // parented anew.
    if (bin->child == child) {
        return;
    }
    g_clear_pointer(&bin->child, gtk_widget_unparent);
    bin->child = child;
    if (child != nullptr) {
        gtk_widget_set_parent(child, widget);
    }
}

GtkWidget* width_bin_get_child(GtkWidget* widget) { return RAZAVOV_WIDTH_BIN(widget)->child; }

void width_bin_set_natural_width(GtkWidget* widget, int width)
{
    auto* bin = RAZAVOV_WIDTH_BIN(widget);
    if (bin->natural_width != width) {
        bin->natural_width = width;
        // A resize is queued only when the value changes.
        gtk_widget_queue_resize(widget);
    }
}

} // namespace razavov::toolkit
