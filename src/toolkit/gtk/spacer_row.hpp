// An empty list row that stands for a run of rows not built yet, as tall as
// all of them. It takes the keyboard focus when the run holds a control, and
// remembers whether the focus came to it going forward (Tab, Down) or
// backward (Shift+Tab, Up), so that the list can build the first or the last
// row of the run and hand the focus on into it.
#pragma once

#include <cstddef>

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

GtkWidget* spacer_row_new();
bool is_spacer_row(GtkWidget* widget);
// True unless the last move of the focus into `spacer` went backward.
bool spacer_row_entered_forward(GtkWidget* spacer);

} // namespace razavov::toolkit
