// The drawer split: see drawer_split.hpp.
#include "toolkit/gtk/drawer_split.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <tuple>

G_BEGIN_DECLS
#define RAZAVOV_TYPE_DRAWER_SPLIT (razavov_drawer_split_get_type())
G_DECLARE_FINAL_TYPE(RazavovDrawerSplit, razavov_drawer_split, RAZAVOV, DRAWER_SPLIT, GtkWidget)
G_END_DECLS

struct _RazavovDrawerSplit {
    GtkWidget parent_instance;
    GtkWidget* page;
    GtkWidget* separator;
    GtkWidget* drawer;
    GtkWidget* drawer_start;
    // The width the drawer takes whenever the room allows it, bounded below by the drawer's least
    // width.
    int drawer_width;
};

G_DEFINE_FINAL_TYPE(RazavovDrawerSplit, razavov_drawer_split, GTK_TYPE_WIDGET)

namespace {

struct Widths {
    int minimum = 0;
    int natural = 0;
};

Widths widths(GtkWidget* child)
{
    Widths found;
    // A for_size of -1 measures the width with no height constraint.
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &found.minimum, &found.natural, nullptr, nullptr);
    return found;
}

// Whether the drawer is shown is read from its own visibility on every measure and allocation, so
// hiding the drawer widget is enough to remove it from the layout.
bool drawer_shown(RazavovDrawerSplit* split) { return gtk_widget_get_visible(split->drawer); }

void focus_drawer(RazavovDrawerSplit* split)
{
    // The drawer's start is tried first. Only if nothing there takes the focus does the focus go
    // to the first control of the whole drawer.
    if (!gtk_widget_child_focus(split->drawer_start, GTK_DIR_TAB_FORWARD)) {
        gtk_widget_child_focus(split->drawer, GTK_DIR_TAB_FORWARD);
    }
}

// Where the children go across a width.
struct Layout {
    bool covered = false;
    int page = 0, separator = 0, drawer = 0; // widths, in this order from the left
};

// Example: width 800, separator 1, page least 300, drawer least 250, drawer_width 360. Then room
// is 499, the drawer gets 360 and the page gets 439. At width 500, room is 199, which is below
// 250, so the drawer covers the whole width.
Layout layout(RazavovDrawerSplit* split, int width)
{
    if (!drawer_shown(split)) {
        return {.page = width};
    }
    const int separator = widths(split->separator).natural;
    const int drawer_least = widths(split->drawer).minimum;
    const int room = width - separator - widths(split->page).minimum;
    if (room < drawer_least) {
        return {.covered = true, .drawer = width};
    }
    // Clamps the drawer width to the room, but never below the drawer's least width.
    const int drawer = std::max(drawer_least, std::min(split->drawer_width, room));
    return {.page = width - separator - drawer, .separator = separator, .drawer = drawer};
}

void split_measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum, int* natural,
                   int* minimum_baseline, int* natural_baseline)
{
    auto* split = RAZAVOV_DRAWER_SPLIT(widget);
    *minimum = 0;
    *natural = 0;
    *minimum_baseline = -1;
    *natural_baseline = -1;
    const bool drawer = drawer_shown(split);
    // The horizontal minimum stays 0, so the split never forces the window wider. The natural
    // width is the page's natural width plus the separator and the drawer width (raised to the
    // drawer's least width) while the drawer shows.
    if (orientation == GTK_ORIENTATION_HORIZONTAL) {
        *natural = widths(split->page).natural;
        if (drawer) {
            *natural += widths(split->separator).natural + std::max(widths(split->drawer).minimum, split->drawer_width);
        }
        return;
    }
    // As tall as the tallest child at the width it would be given.
    const Layout at = for_size < 0 ? Layout{} : layout(split, for_size);
    // Each entry is a child, the width it would be given, and whether it would show. The page and
    // separator drop out when covered, the separator also drops out when the drawer is hidden, and
    // the drawer counts whenever it shows.
    const std::tuple<GtkWidget*, int, bool> children[] = {{split->page, at.page, !at.covered},
                                                          {split->separator, at.separator, drawer && !at.covered},
                                                          {split->drawer, at.drawer, drawer}};
    for (const auto& [child, width, shown] : children) {
        if (!shown) {
            continue;
        }
        // Each child is measured at the same width `place` will give it, including the raise to
        // its least width, so the heights agree with the allocation.
        const int across = for_size < 0 ? -1 : std::max(width, widths(child).minimum);
        int child_minimum = 0, child_natural = 0;
        gtk_widget_measure(child, orientation, across, &child_minimum, &child_natural, nullptr, nullptr);
        *minimum = std::max(*minimum, child_minimum);
        *natural = std::max(*natural, child_natural);
    }
}

void place(GtkWidget* child, int x, int width, int height)
{
    const graphene_point_t origin = GRAPHENE_POINT_INIT(static_cast<float>(x), 0.0F);
    GskTransform* at = gsk_transform_translate(nullptr, &origin);
    // The width is raised to the child's least width; anything wider than the split is clipped by
    // the hidden overflow set in init.
    gtk_widget_allocate(child, std::max(width, widths(child).minimum), height, -1, at);
}

void set_covered(RazavovDrawerSplit* split, bool covered)
{
    // Child visibility hides the page from drawing and allocation without touching its visible
    // property, so `drawer_shown` and later layouts are unaffected. Turning off can-focus keeps
    // the page out of keyboard navigation.
    gtk_widget_set_child_visible(split->page, !covered);
    gtk_widget_set_can_focus(split->page, !covered);
    gtk_widget_set_child_visible(split->separator, !covered);
}

void split_size_allocate(GtkWidget* widget, int width, int height, int)
{
    auto* split = RAZAVOV_DRAWER_SPLIT(widget);
    const Layout at = layout(split, width);
    // The focus leaves the page before it goes out of sight.
    GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(widget));
    // The focus is moved into the drawer before `set_covered` hides the page, while the page still
    // holds it.
    if (at.covered && focus != nullptr && (focus == split->page || gtk_widget_is_ancestor(focus, split->page))) {
        focus_drawer(split);
    }
    set_covered(split, at.covered);
    if (!at.covered) {
        place(split->page, 0, at.page, height);
    }
    if (drawer_shown(split)) {
        if (!at.covered) {
            place(split->separator, at.page, at.separator, height);
        }
        // When covered, the page and separator widths are 0, so the drawer starts at x 0.
        place(split->drawer, at.page + at.separator, at.drawer, height);
    }
}

// Height-for-width is used because the vertical measure depends on the widths that `layout` hands
// out.
GtkSizeRequestMode split_request_mode(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void split_dispose(GObject* object)
{
    auto* split = RAZAVOV_DRAWER_SPLIT(object);
    // g_clear_pointer also sets each field to null, so a second dispose unparents nothing twice.
    g_clear_pointer(&split->page, gtk_widget_unparent);
    g_clear_pointer(&split->separator, gtk_widget_unparent);
    g_clear_pointer(&split->drawer, gtk_widget_unparent);
    G_OBJECT_CLASS(razavov_drawer_split_parent_class)->dispose(object);
}

} // namespace

static void razavov_drawer_split_class_init(RazavovDrawerSplitClass* klass)
{
    G_OBJECT_CLASS(klass)->dispose = split_dispose;
    auto* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->measure = split_measure;
    widget_class->size_allocate = split_size_allocate;
    widget_class->get_request_mode = split_request_mode;
}

static void razavov_drawer_split_init(RazavovDrawerSplit* split)
{
    // A child laid out wider than the split is cut at its edge.
    gtk_widget_set_overflow(GTK_WIDGET(split), GTK_OVERFLOW_HIDDEN);
}

namespace razavov::toolkit {

GtkWidget* drawer_split_new(GtkWidget* page, GtkWidget* separator, GtkWidget* drawer, GtkWidget* drawer_start,
                            int drawer_width)
{
    auto* split = RAZAVOV_DRAWER_SPLIT(g_object_new(RAZAVOV_TYPE_DRAWER_SPLIT, nullptr));
    split->page = page;
    split->separator = separator;
    split->drawer = drawer;
    split->drawer_start = drawer_start;
    split->drawer_width = drawer_width;
    // Parenting in this order makes page, separator, drawer the sibling order. `drawer_start` is
    // not parented here.
    for (GtkWidget* child : {page, separator, drawer}) {
        gtk_widget_set_parent(child, GTK_WIDGET(split));
    }
    return GTK_WIDGET(split);
}

void drawer_split_focus_drawer(GtkWidget* split) { focus_drawer(RAZAVOV_DRAWER_SPLIT(split)); }

// Only the covered flags are reset; the layout is recomputed at the next allocation.
void drawer_split_uncover(GtkWidget* split) { set_covered(RAZAVOV_DRAWER_SPLIT(split), false); }

} // namespace razavov::toolkit
