// Helpers for tests that drive the real window: one application for the
// test process, iterating the main loop until it is idle, finding widgets,
// acting on them as a user would, and saving screenshots.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkApplication GtkApplication;

namespace razavov::toolkit::testing {

// Whether a display can be opened (tests skip themselves without one).
bool display_available();

// The process's registered application, made on first use; windows of
// Runtime objects in tests belong to it.
GtkApplication* application();

// Iterates the main loop until nothing is pending (bounded).
void settle();
// Iterates the main loop until `done` holds or `timeout` passes; returns `done()`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Presents the window and waits until it is mapped and laid out.
bool show_and_wait(GtkWidget* window);
// Waits until the window of `widget` has drawn one more frame, so that what
// the last rebuild changed is allocated.
bool wait_for_frame(GtkWidget* widget);

// Widgets below (and including) `root`, depth first, that `match` accepts.
std::vector<GtkWidget*> find_all(GtkWidget* root, const std::function<bool(GtkWidget*)>& match);
// The first button whose label text, or whose icon as asked for, is `text`.
GtkWidget* find_button(GtkWidget* root, std::string_view text);
GtkWidget* find_label(GtkWidget* root, std::string_view text);
GtkWidget* find_entry(GtkWidget* root);
// The text of every visible label below `root`, in tree order.
std::vector<std::string> texts(GtkWidget* root);
// The icon name an image was asked to show (before any fallback).
std::string icon_of(GtkWidget* image);
// The rows a list keeps: those in its list box and those waiting hidden
// outside it.
std::size_t rows_held(GtkWidget* list_box);

// Clicks a button the way GTK does when the user releases the pointer on it.
void press(GtkWidget* button);
// Inserts `text` at the cursor of an entry, as typing does.
void type(GtkWidget* entry, std::string_view text);
// Deletes `count` characters before the cursor, as Backspace does.
void backspace(GtkWidget* entry, int count = 1);
// Presses the clear (secondary) icon of an entry.
void press_clear_icon(GtkWidget* entry);
// Offers a key press to the key handlers of `target` and then of each of its
// ancestors, until one takes it, as GTK passes a key up from the focus.
// Returns whether one took it.
bool press_key(GtkWidget* target, unsigned key);
// Sends a key press to the focus widget of `window` as GTK passes it on: to
// the key handlers of the capture phase from the window down to the focus,
// then to those of the bubble phase from the focus up, until one takes it.
// Returns whether one took it.
bool send_key(GtkWidget* window, unsigned key, unsigned modifiers = 0);
int cursor_position(GtkWidget* entry);
std::string entry_text(GtkWidget* entry);

// Whether keyboard focus is on `widget` or inside it.
bool has_focus_within(GtkWidget* widget);

// Renders `widget` as it is drawn now into a PNG file; false on failure.
bool save_screenshot(GtkWidget* widget, const std::filesystem::path& file);
// The colour `widget` is drawn with at (x, y) of its own, as 0xAARRGGBB
// (0 where it cannot be drawn).
std::uint32_t pixel_at(GtkWidget* widget, double x, double y);

} // namespace razavov::toolkit::testing
