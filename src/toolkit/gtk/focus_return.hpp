// Where the keyboard focus goes back to when a part of the window that took
// it (the dialog, the drawer) goes away: to the control that had it before;
// where that control went with its list row, to the same control of the row
// that took the row's place, else of the row before it; else to the first
// control of a fallback that can take it.
#pragma once

#include "platform/glib_handle.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace razavov::toolkit {

class FocusReturn {
public:
    // Remembers where the focus of `window` is now.
    void remember(GtkWindow* window);
    // Gives the focus back to what was remembered, or into `fallback`, and
    // forgets it.
    void give_back(GtkWidget* fallback);
    void forget();

private:
    glib::Object<GtkWidget> control_;
    glib::Object<GtkWidget> list_; // the list box whose row held the control
    int row_ = -1;                 // that row, among the list's shown rows
    int place_ = -1;               // the control, among the row's controls
};

} // namespace razavov::toolkit
