// Test helpers on the real GTK widgets; see testing.hpp.
#include "toolkit/gtk/testing.hpp"

#include <adwaita.h>
#include <gtk/gtk.h>

#include <cstring>
#include <vector>

namespace razavov::toolkit::testing {

namespace {

// GLib ends a worker thread that has waited 15 s for work and leaves a
// record of it behind, which the leak checker reports at exit; a thread
// that ends while the checker holds the process still can crash it. The
// test programs keep their idle workers to the end.
[[maybe_unused]] const bool idle_workers_kept = [] {
    // -1 lifts the limit on unused threads, and an idle time of 0 means idle threads are never
    // stopped.
    g_thread_pool_set_max_unused_threads(-1);
    g_thread_pool_set_max_idle_time(0);
    return true;
}();

// Depth-first and pre-order: a widget comes before its children, and siblings come in order. So in
// `found`, every ancestor precedes its descendants.
void collect(GtkWidget* widget, const std::function<bool(GtkWidget*)>& match, std::vector<GtkWidget*>& found)
{
    if (match(widget)) {
        found.push_back(widget);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        collect(child, match, found);
    }
}

bool shows_text(GtkWidget* widget, std::string_view text)
{
    // Labels are compared by their text, and images by icon_of, so a button showing only an icon
    // can be found by its icon name.
    if (GTK_IS_LABEL(widget)) {
        return gtk_label_get_text(GTK_LABEL(widget)) == text;
    }
    if (GTK_IS_IMAGE(widget)) {
        return icon_of(widget) == text;
    }
    return false;
}

} // namespace

bool display_available() { return gtk_init_check(); }

GtkApplication* application()
{
    // Built once per process on the first call. If init or registration fails, every later call
    // returns null too. NON_UNIQUE keeps concurrent test processes from joining one instance.
    static GtkApplication* application = [] () -> GtkApplication* {
        if (!gtk_init_check()) {
            return nullptr;
        }
        AdwApplication* made = adw_application_new("org.razavov.Tests", G_APPLICATION_NON_UNIQUE);
        if (!g_application_register(G_APPLICATION(made), nullptr, nullptr)) {
            g_object_unref(made);
            return nullptr;
        }
        return GTK_APPLICATION(made);
    }();
    return application;
}

void settle()
{
    // Handles only events that are already pending, without blocking. The cap of 10000 iterations
    // stops a source that keeps rearming itself from looping forever.
    for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A ticking source bounds each blocking iteration.
    const guint tick = g_timeout_add(10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // The condition is checked before the first iteration, so one that already holds returns at
    // once.
    bool result = done();
    while (!result && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        result = done();
    }
    g_source_remove(tick);
    return result;
}

bool show_and_wait(GtkWidget* window)
{
    gtk_window_present(GTK_WINDOW(window));
    // Being mapped is not enough: the window must also have a width, and then a painted frame.
    const bool shown = wait_until([window] { return gtk_widget_get_mapped(window) && gtk_widget_get_width(window) > 0; });
    return shown && wait_for_frame(window);
}

bool wait_for_frame(GtkWidget* widget)
{
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr) {
        return false;
    }
    bool painted = false;
    // The flag lives in this stack frame. The handler is disconnected before returning, so it
    // never writes into a frame that is gone.
    const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer painted) {
                                                *static_cast<bool*>(painted) = true;
                                            }),
                                            &painted);
    // Queues a redraw of the whole root, so a frame gets painted even when nothing has changed.
    gtk_widget_queue_draw(GTK_WIDGET(gtk_widget_get_root(widget)));
    const bool done = wait_until([&painted] { return painted; });
    g_signal_handler_disconnect(clock, handler);
    // Runs whatever the paint left pending before the caller looks at the result.
    settle();
    return done;
}

std::vector<GtkWidget*> find_all(GtkWidget* root, const std::function<bool(GtkWidget*)>& match)
{
    std::vector<GtkWidget*> found;
    if (root != nullptr) {
        collect(root, match, found);
    }
    return found;
}

GtkWidget* find_button(GtkWidget* root, std::string_view text)
{
    // In pre-order a nested button comes after the button around it, so the last match is the
    // innermost one.
    auto buttons = find_all(root, [text](GtkWidget* widget) {
        return GTK_IS_BUTTON(widget) &&
               !find_all(widget, [text](GtkWidget* inner) { return shows_text(inner, text); }).empty();
    });
    // The innermost match: a button around arbitrary content may hold others.
    return buttons.empty() ? nullptr : buttons.back();
}

GtkWidget* find_label(GtkWidget* root, std::string_view text)
{
    auto labels = find_all(root, [text](GtkWidget* widget) {
        return GTK_IS_LABEL(widget) && gtk_label_get_text(GTK_LABEL(widget)) == text;
    });
    // The first label in pre-order with exactly this text.
    return labels.empty() ? nullptr : labels.front();
}

GtkWidget* find_entry(GtkWidget* root)
{
    auto entries = find_all(root, [](GtkWidget* widget) { return GTK_IS_ENTRY(widget); });
    return entries.empty() ? nullptr : entries.front();
}

std::vector<std::string> texts(GtkWidget* root)
{
    std::vector<std::string> result;
    for (GtkWidget* label : find_all(root, [](GtkWidget* widget) { return GTK_IS_LABEL(widget); })) {
        // Labels hidden themselves, or hidden through an ancestor, are left out.
        if (gtk_widget_is_visible(label)) {
            result.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
        }
    }
    return result;
}

std::size_t rows_held(GtkWidget* list_box)
{
    // Reads a count stored as pointer-sized object data. A list box on which it was never set
    // yields 0.
    return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(list_box), "razavov-rows-held"));
}

std::string icon_of(GtkWidget* image)
{
    // The name stored on the widget wins over what the GtkImage shows. The result is an empty
    // string when neither exists.
    const auto* asked = static_cast<const char*>(g_object_get_data(G_OBJECT(image), "razavov-icon"));
    if (asked != nullptr) {
        return asked;
    }
    const char* shown = GTK_IS_IMAGE(image) ? gtk_image_get_icon_name(GTK_IMAGE(image)) : nullptr;
    return shown != nullptr ? shown : "";
}

void press(GtkWidget* button)
{
    // An insensitive button gets no "clicked", as with a real click.
    if (gtk_widget_is_sensitive(button)) {
        g_signal_emit_by_name(button, "clicked");
    }
}

void type(GtkWidget* entry, std::string_view text)
{
    auto* editable = GTK_EDITABLE(entry);
    int position = gtk_editable_get_position(editable);
    // Inserts at the cursor, taking the length in bytes. insert_text moves `position` past the new
    // text, and that becomes the cursor.
    gtk_editable_insert_text(editable, std::string(text).c_str(), static_cast<int>(text.size()), &position);
    gtk_editable_set_position(editable, position);
}

void backspace(GtkWidget* entry, int count)
{
    auto* editable = GTK_EDITABLE(entry);
    const int position = gtk_editable_get_position(editable);
    // Deletes up to `count` characters before the cursor, clamped at the start: cursor 2 with
    // count 5 deletes 0..2 and leaves the cursor at 0.
    const int from = std::max(0, position - count);
    gtk_editable_delete_text(editable, from, position);
    gtk_editable_set_position(editable, from);
}

void press_clear_icon(GtkWidget* entry)
{
    // Emits the signal as a click on the secondary (end) icon would.
    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
}

namespace {

// Offers a key press to the key handlers of `widget` that run in `phase`.
bool offer_key(GtkWidget* widget, GtkPropagationPhase phase, unsigned key, unsigned modifiers)
{
    // Both the list and each item are owned references, and each is released after use.
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    const guint count = g_list_model_get_n_items(controllers);
    gboolean taken = FALSE;
    // Stops at the first handler that returns TRUE. The hardware keycode is passed as 0.
    for (guint i = 0; i < count && !taken; ++i) {
        auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller) && gtk_event_controller_get_propagation_phase(controller) == phase) {
            g_signal_emit_by_name(controller, "key-pressed", key, 0U, static_cast<GdkModifierType>(modifiers), &taken);
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return taken != FALSE;
}

} // namespace

bool press_key(GtkWidget* target, unsigned key)
{
    // Bubble phase only, from the target up to the root. Capture handlers are not offered the key.
    for (GtkWidget* widget = target; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        if (offer_key(widget, GTK_PHASE_BUBBLE, key, 0)) {
            return true;
        }
    }
    return false;
}

bool send_key(GtkWidget* window, unsigned key, unsigned modifiers)
{
    // Imitates propagation: capture from the root down to the focus, then bubble back up, stopping
    // at the first handler that takes the key. With no focus the path is empty and the result is
    // false.
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
    std::vector<GtkWidget*> path;
    for (GtkWidget* widget = focus; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        path.push_back(widget);
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (offer_key(*it, GTK_PHASE_CAPTURE, key, modifiers)) {
            return true;
        }
    }
    for (GtkWidget* widget : path) {
        if (offer_key(widget, GTK_PHASE_BUBBLE, key, modifiers)) {
            return true;
        }
    }
    return false;
}

int cursor_position(GtkWidget* entry) { return gtk_editable_get_position(GTK_EDITABLE(entry)); }

std::string entry_text(GtkWidget* entry) { return gtk_editable_get_text(GTK_EDITABLE(entry)); }

bool has_focus_within(GtkWidget* widget)
{
    GtkRoot* root = gtk_widget_get_root(widget);
    if (root == nullptr) {
        return false;
    }
    GtkWidget* focus = gtk_root_get_focus(root);
    // True when the focus is on the widget itself or on any descendant.
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

namespace {

// `widget` as it is drawn now, or null.
GdkTexture* render(GtkWidget* widget)
{
    // A widget waiting for its allocation draws nothing; give it frames
    // until it has one.
    GskRenderNode* node = nullptr;
    // Gives the widget up to five frames to get a nonzero size and a render node.
    for (int attempt = 0; attempt < 5 && node == nullptr; ++attempt) {
        wait_for_frame(widget);
        const int width = gtk_widget_get_width(widget);
        const int height = gtk_widget_get_height(widget);
        if (width <= 0 || height <= 0) {
            continue;
        }
        GdkPaintable* paintable = gtk_widget_paintable_new(widget);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, width, height);
        node = gtk_snapshot_free_to_node(snapshot);
        g_object_unref(paintable);
    }
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
    // Returns null when no node was made or the widget has no native renderer, releasing a node
    // that was made.
    if (node == nullptr || renderer == nullptr) {
        if (node != nullptr) {
            gsk_render_node_unref(node);
        }
        return nullptr;
    }
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                                                      static_cast<float>(gtk_widget_get_height(widget)));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
    return texture;
}

} // namespace

bool save_screenshot(GtkWidget* widget, const std::filesystem::path& file)
{
    GdkTexture* texture = render(widget);
    // False when rendering gave no texture or the PNG could not be written.
    const bool saved = texture != nullptr && gdk_texture_save_to_png(texture, file.c_str());
    if (texture != nullptr) {
        g_object_unref(texture);
    }
    return saved;
}

std::uint32_t pixel_at(GtkWidget* widget, double x, double y)
{
    GdkTexture* texture = render(widget);
    if (texture == nullptr) {
        // Returns 0 when rendering fails; 0 is also the value for a point outside the texture.
        return 0;
    }
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    // Coordinates are truncated toward zero: x = 3.7 reads column 3, and x = -0.5 reads column 0.
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    std::uint32_t pixel = 0;
    if (column >= 0 && row >= 0 && column < width && row < height) {
        // Downloads the whole texture, with a row stride of width × 4 bytes.
        std::vector<guchar> data(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        gdk_texture_download(texture, data.data(), static_cast<gsize>(width) * 4);
        // Cairo's ARGB32: one native-endian 32-bit word per pixel.
        std::memcpy(&pixel, data.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(column)) * 4,
                    sizeof pixel);
    }
    g_object_unref(texture);
    return pixel;
}

} // namespace razavov::toolkit::testing
