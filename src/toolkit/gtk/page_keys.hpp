// Moving through a scrolled page from the keyboard. Page Up and Page Down
// move the focus and the view by a page, Home and End go to the first and
// the last control of the page, Up and Down to the nearest control above or
// below; wherever the focus goes inside the page, the view follows it and
// shows the whole row that holds it. The focus lands only on controls that
// are built and shown: a move that scrolls waits for the frame that builds
// and lays out what comes into view (near_view.hpp), then picks among the
// controls that frame shows.
#pragma once

#include <glib.h>

#include "platform/glib_handle.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkEventController GtkEventController;
typedef struct _GtkRoot GtkRoot;
typedef struct _GdkFrameClock GdkFrameClock;

namespace razavov::toolkit {

class PageKeys {
public:
    // `scrolled` is a scrolled window whose child is `viewport`.
    PageKeys(GtkWidget* scrolled, GtkWidget* viewport);
    ~PageKeys();
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

private:
    enum class Move { None, PageUp, PageDown, First, Last, Up, Down };

    bool pressed(guint key, guint modifiers);
    void mapped();
    void unmapped();
    void focus_moved();
    void painted();
    void land(Move move);
    void follow();
    void after_next_frame();

    GtkWidget* const scrolled_;
    GtkWidget* const viewport_;
    GtkEventController* const keys_; // owned by the scrolled window
    Move pending_ = Move::None;
    double from_x_ = 0, from_y_ = 0; // where the focus was, in the content
    double page_ = 0;               // how far a page move goes
    bool follow_ = false;
    glib::Object<GtkRoot> root_;
    glib::Object<GdkFrameClock> clock_;
};

} // namespace razavov::toolkit
