// The page and, while it shows, the drawer at its right with a separator
// between them. The split asks for no width of its own, so the window keeps
// the size the user gives it. Each child is laid out at the width it is
// given, never less than its least width: the drawer takes its own width
// where the page keeps its least width beside it, narrows where there is
// less room, down to its least width; where even that leaves the page too
// little, the drawer takes the whole row and the page is neither shown nor
// reachable, since no part of it could show whole. The focus the page holds
// as the drawer comes to cover it moves into the drawer.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

// `drawer_start` is the part of the drawer where the focus goes into it.
GtkWidget* drawer_split_new(GtkWidget* page, GtkWidget* separator, GtkWidget* drawer, GtkWidget* drawer_start,
                            int drawer_width);

// Moves the focus to the first control of the drawer's start, else of the
// whole drawer.
void drawer_split_focus_drawer(GtkWidget* split);

// Makes the page shown and reachable again as the drawer goes, before its
// next layout, so that it can take the focus back from the drawer.
void drawer_split_uncover(GtkWidget* split);

} // namespace razavov::toolkit
