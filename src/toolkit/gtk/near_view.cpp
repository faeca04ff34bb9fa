// Building a list's rows near the view: see near_view.hpp.
#include "toolkit/gtk/near_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "toolkit/gtk/boundary.hpp"
#include "toolkit/gtk/member_signals.hpp"
#include "toolkit/gtk/reconciler.hpp"
#include "toolkit/gtk/spacer_row.hpp"

namespace razavov::toolkit {

NearView::NearView(GtkWidget* list, ShownRows& rows, Reconciler& reconciler)
    : list_(list), rows_(rows), reconciler_(reconciler)
{
    on_signal<&NearView::mapped>(list_, "map", this);
    on_signal<&NearView::unmapped>(list_, "unmap", this);
}

NearView::~NearView()
{
    g_signal_handlers_disconnect_by_data(list_, this);
    unmapped();
}

bool NearView::builds_at_once(bool first_tree) const
{
    return !lazy_ || (first_tree && reconciler_.take_first_row());
}

void NearView::rows_changed()
{
    // Where the rows stand now is known only after the next layout; until
    // then their places are reckoned from the last one.
    build_near_view(0);
    schedule();
}

void NearView::build_around(std::size_t index)
{
    const Reconciler::Patching patching(reconciler_);
    const std::size_t from = index > built_around_focus ? index - built_around_focus : 0;
    const std::size_t to = std::min(rows_.shown_count(), index + built_around_focus + 1);
    for (std::size_t i = from; i < to; ++i) {
        if (!rows_.built(i)) {
            rows_.build(i);
        }
    }
    // Also when nothing was built here: a row built for the focus an empty
    // row took stands beside that row until the rows are placed again.
    rows_.place_rows();
    reconciler_.flush_styles();
}

void NearView::mapped()
{
    GtkWidget* viewport = gtk_widget_get_parent(list_);
    while (viewport != nullptr && !GTK_IS_VIEWPORT(viewport)) {
        viewport = gtk_widget_get_parent(viewport);
    }
    lazy_ = viewport != nullptr;
    if (viewport != nullptr) {
        viewport_ = viewport;
        adjustment_ = glib::ref(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(viewport)));
        for (const char* signal : {"value-changed", "changed"}) {
            on_signal<&NearView::schedule>(adjustment_.get(), signal, this);
        }
    }
    root_ = glib::ref(gtk_widget_get_root(list_));
    on_signal<&NearView::focus_moved>(root_.get(), "notify::focus-widget", this);
    clock_ = glib::ref(gtk_widget_get_frame_clock(list_));
    on_signal<&NearView::laid_out>(clock_.get(), "layout", this, true);
    schedule();
}

void NearView::unmapped()
{
    let_go(adjustment_, this);
    viewport_ = nullptr;
    let_go(root_, this);
    let_go(clock_, this);
    wanted_ = false;
    if (margin_idle_ != 0) {
        g_source_remove(margin_idle_);
        margin_idle_ = 0;
    }
}

// Builds what scrolling or a new size brought near the view in the layout
// phase of the next frame, after the window's own layout: rows built there
// are laid out again before the frame is painted.
void NearView::schedule()
{
    wanted_ = true;
    if (clock_) {
        gdk_frame_clock_request_phase(clock_.get(), GDK_FRAME_CLOCK_PHASE_LAYOUT);
    }
}

void NearView::laid_out()
{
    if (!wanted_) {
        return;
    }
    wanted_ = false;
    // What was built changes the layout; another pass then sees it.
    if (lazy_ ? build_near_view(0) : build_all()) {
        schedule();
    }
    if (lazy_ && margin_idle_ == 0) {
        margin_idle_ = g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer self) -> gboolean {
                auto* near = static_cast<NearView*>(self);
                near->margin_idle_ = 0;
                guarded("building rows near the view", [near] { near->build_near_view(margin_pages); });
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }
}

// The focus reached a row inside this list: its neighbours get built, so
// that the next Tab finds their controls. The window's own focus widget is
// followed, not the input focus, so that this holds while another window is
// active too.
void NearView::focus_moved()
{
    GtkWidget* focus = gtk_root_get_focus(root_.get());
    if (focus == nullptr || focus == list_ || !gtk_widget_is_ancestor(focus, list_)) {
        return;
    }
    GtkWidget* row = focus;
    while (gtk_widget_get_parent(row) != list_) {
        row = gtk_widget_get_parent(row);
    }
    if (const auto index = rows_.shown_index(row)) {
        build_around(*index);
    } else if (row == focus && is_spacer_row(row)) {
        rows_.took_focus(row);
    }
}

// Builds the rows in the visible part of the scrolled window and `margin`
// pages above and below it, finding where each stands from the heights of
// the rows before it.
bool NearView::build_near_view(double margin)
{
    if (!lazy_ || !adjustment_) {
        return false;
    }
    // Where the list stands in the scrolled content, which scrolling does
    // not change, against the part of the content in view.
    const double page = gtk_adjustment_get_page_size(adjustment_.get());
    GtkWidget* content = gtk_viewport_get_child(GTK_VIEWPORT(viewport_));
    graphene_point_t origin{0, 0}, at{0, 0};
    if (page <= 0 || content == nullptr || !gtk_widget_compute_point(list_, content, &origin, &at)) {
        return false;
    }
    const Reconciler::Patching patching(reconciler_);
    const double view = gtk_adjustment_get_value(adjustment_.get()) - at.y;
    const double top = view - margin * page;
    const double bottom = view + (1 + margin) * page;
    double y = 0;
    bool built = false;
    for (std::size_t i = 0; i < rows_.shown_count(); ++i) {
        const double height = height_of(i);
        if (!rows_.built(i) && y + height >= top) {
            rows_.build(i);
            built = true;
        }
        y += height;
        if (y > bottom) {
            break;
        }
    }
    if (built) {
        rows_.place_rows();
        reconciler_.flush_styles();
    }
    return measure_rows() || built;
}

bool NearView::build_all()
{
    const Reconciler::Patching patching(reconciler_);
    bool built = false;
    for (std::size_t i = 0; i < rows_.shown_count(); ++i) {
        if (!rows_.built(i)) {
            rows_.build(i);
            built = true;
        }
    }
    if (built) {
        rows_.place_rows();
    }
    reconciler_.flush_styles();
    return built;
}

double NearView::height_of(std::size_t index) const
{
    if (rows_.built(index)) {
        GtkWidget* row = rows_.shown_row(index);
        graphene_rect_t bounds;
        if (gtk_widget_compute_bounds(row, row, &bounds) && bounds.size.height > 0) {
            return bounds.size.height;
        }
    }
    return row_height_;
}

// Empty rows take the height of a built one, once one has been laid out;
// true when that height changed.
bool NearView::measure_rows()
{
    for (std::size_t i = 0; i < rows_.shown_count(); ++i) {
        GtkWidget* row = rows_.shown_row(i);
        graphene_rect_t bounds;
        if (rows_.built(i) && gtk_widget_compute_bounds(row, row, &bounds) && bounds.size.height > 0) {
            const int height = static_cast<int>(std::lround(bounds.size.height));
            if (height == row_height_) {
                return false;
            }
            row_height_ = height;
            rows_.empty_height_changed(height);
            return true;
        }
    }
    return false;
}

} // namespace razavov::toolkit
