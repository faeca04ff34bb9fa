// Handing the keyboard focus on from an empty list row that took it. Such a
// row stands for rows not built yet and takes the focus itself when Tab
// reaches it; once the row the focus is for is built, the focus moves on to
// the first control inside it, or to the last when it came from below. The
// move waits for the main loop to be idle, so that GTK has done with moving
// the focus onto the empty row and the new widgets are in place. A hand-off
// belongs to the built row's item: it goes, and its idle source with it,
// when the item goes.
#pragma once

#include <glib.h>

#include "platform/glib_handle.hpp"

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

class FocusHandOff {
public:
    FocusHandOff() = default;
    ~FocusHandOff() { cancel(); }
    FocusHandOff(const FocusHandOff&) = delete;
    FocusHandOff& operator=(const FocusHandOff&) = delete;

    // Once idle, and only if `holder` still has the focus, moves it into
    // `row`'s child, forward or backward.
    void start(GtkWidget* holder, GtkWidget* row, bool forward);
    void cancel();

private:
    void hand_on();

    glib::Object<GtkWidget> holder_;
    glib::Object<GtkWidget> row_;
    bool forward_ = true;
    guint source_ = 0;
};

} // namespace razavov::toolkit
