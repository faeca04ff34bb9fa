// Building a long list's rows only near the view. Inside a scrolled window
// a list builds the rows in or near the visible part; the other rows stand
// empty, each as tall as a built one, so that the scrollbar stands for the
// whole list. Rows are built in the layout phase of the frame that shows them, a
// page more on each side once that frame is painted, and around the row the
// keyboard focus reaches, so that Tab moves onto real widgets. Outside a
// scrolled window every row is built.
#pragma once

#include <cstddef>
#include <optional>

#include <glib.h>

#include "platform/glib_handle.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAdjustment GtkAdjustment;
typedef struct _GtkRoot GtkRoot;
typedef struct _GdkFrameClock GdkFrameClock;

namespace razavov::toolkit {

class Reconciler;

// The rows a list shows, in order, as the building near the view sees them.
// Rows built go into the list when place_rows is called.
class ShownRows {
public:
    virtual std::size_t shown_count() const = 0;
    // The row of a built item.
    virtual GtkWidget* shown_row(std::size_t index) const = 0;
    virtual bool built(std::size_t index) const = 0;
    virtual void build(std::size_t index) = 0;
    virtual void place_rows() = 0;
    // Where `row`, the row of a built item, stands among the shown ones.
    virtual std::optional<std::size_t> shown_index(GtkWidget* row) const = 0;
    // `spacer`, which stands for rows not built, took the keyboard focus itself.
    virtual void took_focus(GtkWidget* spacer) = 0;
    // The empty rows stand at `height` a row now.
    virtual void empty_height_changed(int height) = 0;

protected:
    ~ShownRows() = default;
};

class NearView {
public:
    // Around the view, a page more on each side is built after the frame
    // is painted, so that scrolling a little finds rows ready.
    static constexpr double margin_pages = 1.0;
    // Built around the one with the focus, so that Tab moves onto real widgets.
    static constexpr std::size_t built_around_focus = 3;

    NearView(GtkWidget* list, ShownRows& rows, Reconciler& reconciler);
    ~NearView();
    NearView(const NearView&) = delete;
    NearView& operator=(const NearView&) = delete;

    // Whether a row is built as its item comes, rather than when it nears
    // the view. Before the list is first shown, where it stands is not yet
    // known: the first rows of a tree are built from what the tree may show
    // at first, and the first layout builds the rest of what is in view.
    bool builds_at_once(bool first_tree) const;
    // The height an empty row stands at: that of a built one, once one has
    // been laid out.
    int empty_height() const { return row_height_; }

    // A tree changed the rows: what the last layout put in view is built
    // now, and what the next one puts there in the frame that shows it.
    void rows_changed();
    void build_around(std::size_t index);

private:
    void mapped();
    void unmapped();
    void schedule();
    void laid_out();
    void focus_moved();
    bool build_near_view(double margin);
    bool build_all();
    double height_of(std::size_t index) const;
    bool measure_rows();

    GtkWidget* const list_;
    ShownRows& rows_;
    Reconciler& reconciler_;
    bool lazy_ = true; // until it is shown outside a scrolled window
    GtkWidget* viewport_ = nullptr;
    glib::Object<GtkAdjustment> adjustment_;
    glib::Object<GtkRoot> root_;
    glib::Object<GdkFrameClock> clock_;
    bool wanted_ = false; // a pass is due in the next layout phase
    guint margin_idle_ = 0;
    int row_height_ = 56;
};

} // namespace razavov::toolkit
