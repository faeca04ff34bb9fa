// Handing the keyboard focus on from a list row that took it while it stood
// empty. Such a row takes the focus itself when Tab reaches it; once its
// widgets exist, the focus moves on to the first control inside it, or to
// the last when it came from below. The move waits for the main loop to be
// idle, so that the new widgets are in place. A hand-off belongs to the row's
// item: it goes, and its idle source with it, when the item goes.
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

    // Once idle, and only if `row` still has the focus, moves it into the
    // row's child, forward or backward; the row then stops taking the focus.
    void start(GtkWidget* row, bool forward);
    bool pending() const { return source_ != 0; }
    void cancel();

private:
    void hand_on();

    glib::Object<GtkWidget> row_;
    bool forward_ = true;
    guint source_ = 0;
};

} // namespace razavov::toolkit
