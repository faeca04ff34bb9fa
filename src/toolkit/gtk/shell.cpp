// The window: an AdwApplicationWindow whose content is an overlay. Beneath,
// the header bar over the page and the drawer; above, the dialog layer,
// which while shown takes every click and keeps the keyboard to itself.
#include "toolkit/gtk/shell.hpp"

#include <adwaita.h>
#include <gtk/gtk.h>

#include <atomic>
#include <deque>
#include <utility>

#include "platform/glib_handle.hpp"
#include "toolkit/gtk/boundary.hpp"
#include "toolkit/gtk/drawer_split.hpp"
#include "toolkit/gtk/focus_return.hpp"
#include "toolkit/gtk/page_keys.hpp"
#include "toolkit/gtk/reconciler.hpp"
#include "toolkit/gtk/style_sheet.hpp"

namespace razavov::toolkit {

namespace {

// The actions waiting for the program, delivered from a high-priority idle
// so that each is handled before the next input event reaches a widget.
struct Queue {
    std::deque<Action> actions;
    guint source = 0;
    bool draining = false;

    ~Queue()
    {
        if (source != 0) {
            g_source_remove(source);
        }
    }

    void post(Action action)
    {
        actions.push_back(std::move(action));
        if (source == 0 && !draining) {
            source = g_idle_add_full(
                G_PRIORITY_HIGH,
                +[](gpointer self) -> gboolean {
                    auto* queue = static_cast<Queue*>(self);
                    queue->source = 0;
                    queue->drain();
                    return G_SOURCE_REMOVE;
                },
                this, nullptr);
        }
    }

    void drain()
    {
        if (draining) {
            return;
        }
        // An action that throws is logged and the next one runs: the
        // program's state is whatever its update left, and the window
        // shows it.
        draining = true;
        while (!actions.empty()) {
            Action action = std::move(actions.front());
            actions.pop_front();
            guarded("handling a message", action);
        }
        draining = false;
        if (source != 0) {
            g_source_remove(source);
            source = 0;
        }
    }
};

struct Job {
    std::function<Action()> run;
    std::weak_ptr<Queue> queue;
};

struct Delivery {
    Action action;
    std::weak_ptr<Queue> queue;
};

// A job that throws has no message to give: it is logged and dropped, and
// the window goes on.
void run_on_worker(gpointer data, gpointer)
{
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    guarded("running a job", [&job] {
        auto delivery = std::make_unique<Delivery>(Delivery{job->run(), std::move(job->queue)});
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                auto* delivery = static_cast<Delivery*>(data);
                guarded("delivering a job's message", [delivery] {
                    if (auto queue = delivery->queue.lock()) {
                        queue->post(std::move(delivery->action));
                    }
                });
                return G_SOURCE_REMOVE;
            },
            delivery.release(), +[](gpointer data) { delete static_cast<Delivery*>(data); });
    });
}

// Without a cap on its threads: a job may wait on a peer for as long as the
// user likes (a file chooser left open), and no number of such waits may
// keep a later job from starting. Idle threads are shared and reused.
GThreadPool* worker_pool()
{
    static GThreadPool* pool = g_thread_pool_new(run_on_worker, nullptr, -1, FALSE, nullptr);
    return pool;
}

std::atomic<WindowId> next_window_id{1};

// The rules of the drawer and the dialog, which this file builds.
constexpr const char* shell_rules = R"css(
.razavov-dialog-layer { background-color: rgba(0, 0, 0, 0.35); }
.razavov-dialog { background-color: @dialog_bg_color; color: @dialog_fg_color; border-radius: 12px;
                  padding: 24px; box-shadow: 0 2px 12px rgba(0, 0, 0, 0.3); }
.razavov-dialog-title { font-weight: 700; font-size: 20px; }
.razavov-drawer { background-color: @window_bg_color; padding: 12px 16px; }
.razavov-drawer-scroll { margin: 0 -8px; }
.razavov-drawer-content { padding: 6px 8px 12px 8px; }
.razavov-drawer-title { font-weight: 700; font-size: 16px; }
)css";

} // namespace

struct Shell::Impl {
    Impl(GtkApplication* application, const Settings& settings)
        : queue(std::make_shared<Queue>()), reconciler([this](Action action) { queue->post(std::move(action)); }),
          id(next_window_id.fetch_add(1)), page_slot(reconciler), header_slot(reconciler),
          drawer_header_slot(reconciler), drawer_content_slot(reconciler), secondary_slot(reconciler),
          primary_slot(reconciler)
    {
        reconciler.styles().add_fixed(shell_rules);
        window = glib::ref(adw_application_window_new(application));
        g_signal_connect(window.get(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             static_cast<Impl*>(self)->window_destroyed = true;
                         }),
                         this);
        gtk_window_set_default_size(GTK_WINDOW(window.get()), settings.default_size.width, settings.default_size.height);
        if (settings.min_size) {
            gtk_widget_set_size_request(window.get(), settings.min_size->width, settings.min_size->height);
        }

        base = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        header_bar = adw_header_bar_new();
        // A title that gives way, so the header's actions keep their room.
        header_title = gtk_label_new(nullptr);
        gtk_label_set_single_line_mode(GTK_LABEL(header_title), TRUE);
        gtk_label_set_ellipsize(GTK_LABEL(header_title), PANGO_ELLIPSIZE_END);
        gtk_widget_add_css_class(header_title, "title");
        adw_header_bar_set_title_widget(ADW_HEADER_BAR(header_bar), header_title);
        adw_header_bar_pack_end(ADW_HEADER_BAR(header_bar), header_slot.host());
        gtk_widget_set_visible(header_bar, settings.client_decorations);
        gtk_box_append(GTK_BOX(base), header_bar);

        // Neither the page nor the drawer sets the window's minimum: the
        // window keeps the size the user gave it, and the split lays the
        // two out in what there is (drawer_split.hpp).
        build_drawer();
        split = drawer_split_new(page_slot.host(), drawer_separator, drawer, drawer_header_slot.host(), drawer_width);
        gtk_widget_set_vexpand(split, TRUE);
        gtk_box_append(GTK_BOX(base), split);

        GtkWidget* overlay = gtk_overlay_new();
        gtk_overlay_set_child(GTK_OVERLAY(overlay), base);
        build_dialog();
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), dialog_layer);
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window.get()), overlay);

        AdwStyleManager* style = adw_style_manager_get_default();
        set_current_theme(adw_style_manager_get_dark(style) ? Theme::dark() : Theme::light());
        theme_handler = g_signal_connect(style, "notify::dark", G_CALLBACK(+[](AdwStyleManager* style, GParamSpec*,
                                                                                 gpointer self) {
                                             set_current_theme(adw_style_manager_get_dark(style) ? Theme::dark()
                                                                                                 : Theme::light());
                                             auto* impl = static_cast<Impl*>(self);
                                             if (impl->theme_changed) {
                                                 guarded("following the style", impl->theme_changed);
                                             }
                                         }),
                                         this);
    }

    ~Impl()
    {
        g_signal_handler_disconnect(adw_style_manager_get_default(), theme_handler);
        g_signal_handlers_disconnect_by_data(window.get(), this);
        g_signal_handlers_disconnect_by_data(drawer_close, this);
        drawer_return.forget();
        dialog_return.forget();
        // Before the window takes its scrolled area, and the key controller with it.
        drawer_keys.reset();
        {
            const Reconciler::Patching patching(reconciler);
            page_slot.clear();
            header_slot.clear();
            drawer_header_slot.clear();
            drawer_content_slot.clear();
            secondary_slot.clear();
            primary_slot.clear();
            if (!window_destroyed) {
                gtk_window_destroy(GTK_WINDOW(window.get()));
            }
        }
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void build_drawer()
    {
        drawer_separator = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        gtk_widget_add_css_class(box, "razavov-drawer");
        drawer = adw_bin_new();
        adw_bin_set_child(ADW_BIN(drawer), box);
        GtkWidget* title_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        drawer_title = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(drawer_title), 0.0F);
        gtk_label_set_wrap(GTK_LABEL(drawer_title), TRUE);
        gtk_widget_set_hexpand(drawer_title, TRUE);
        gtk_widget_add_css_class(drawer_title, "razavov-drawer-title");
        drawer_close = gtk_button_new_from_icon_name("window-close-symbolic");
        gtk_widget_add_css_class(drawer_close, "flat");
        gtk_widget_set_valign(drawer_close, GTK_ALIGN_CENTER);
        g_signal_connect(drawer_close, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                             auto* impl = static_cast<Impl*>(self);
                             if (impl->drawer_on_close) {
                                 guarded("closing the drawer", [impl] { impl->queue->post(*impl->drawer_on_close); });
                             }
                         }),
                         this);
        gtk_box_append(GTK_BOX(title_row), drawer_title);
        gtk_box_append(GTK_BOX(title_row), drawer_close);
        gtk_box_append(GTK_BOX(box), title_row);
        gtk_box_append(GTK_BOX(box), drawer_header_slot.host());
        GtkWidget* scrolled = gtk_scrolled_window_new();
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_widget_set_vexpand(scrolled, TRUE);
        gtk_widget_add_css_class(scrolled, "razavov-drawer-scroll");
        // Room around the list, so that its edges and shadow are not cut
        // off where the scrolled area ends.
        gtk_widget_add_css_class(drawer_content_slot.host(), "razavov-drawer-content");
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), drawer_content_slot.host());
        // The keyboard moves through the drawer's list as through the page.
        drawer_keys.emplace(scrolled, gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scrolled)));
        gtk_box_append(GTK_BOX(box), scrolled);
        gtk_widget_set_visible(drawer_separator, FALSE);
        gtk_widget_set_visible(drawer, FALSE);
    }

    void build_dialog()
    {
        dialog_layer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_add_css_class(dialog_layer, "razavov-dialog-layer");
        dialog_card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        gtk_widget_add_css_class(dialog_card, "razavov-dialog");
        gtk_widget_set_halign(dialog_card, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(dialog_card, GTK_ALIGN_CENTER);
        gtk_widget_set_vexpand(dialog_card, TRUE);
        gtk_widget_set_size_request(dialog_card, 280, -1);
        dialog_icon = gtk_image_new();
        dialog_title = gtk_label_new(nullptr);
        gtk_widget_add_css_class(dialog_title, "razavov-dialog-title");
        dialog_body = gtk_label_new(nullptr);
        for (GtkWidget* label : {dialog_title, dialog_body}) {
            gtk_label_set_wrap(GTK_LABEL(label), TRUE);
            gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
            gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        }
        GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        gtk_widget_set_margin_top(actions, 12);
        GtkWidget* space = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_hexpand(space, TRUE);
        gtk_box_append(GTK_BOX(actions), space);
        gtk_box_append(GTK_BOX(actions), secondary_slot.host());
        gtk_box_append(GTK_BOX(actions), primary_slot.host());
        for (GtkWidget* part : {dialog_icon, dialog_title, dialog_body, actions}) {
            gtk_box_append(GTK_BOX(dialog_card), part);
        }
        gtk_box_append(GTK_BOX(dialog_layer), dialog_card);
        gtk_widget_set_visible(dialog_layer, FALSE);
    }

    // The drawer opens with the focus on its header (the search field) and,
    // closing with the focus inside, gives it back to where it came from.
    void render_drawer(std::optional<AnyDrawer>& view)
    {
        const bool was_shown = gtk_widget_get_visible(drawer);
        if (!view) {
            if (was_shown) {
                // Handed on before the drawer hides, so that it never rests
                // on a hidden widget.
                GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.get()));
                if (focus == nullptr || gtk_widget_is_ancestor(focus, drawer)) {
                    drawer_split_uncover(split);
                    drawer_return.give_back(page_slot.host());
                } else {
                    drawer_return.forget();
                }
            }
            gtk_widget_set_visible(drawer, FALSE);
            gtk_widget_set_visible(drawer_separator, FALSE);
            // The drawer's widgets stay while it is hidden, ready to show again.
            drawer_on_close.reset();
            return;
        }
        gtk_widget_set_visible(drawer, TRUE);
        gtk_widget_set_visible(drawer_separator, TRUE);
        set_label(drawer_title, drawer_title_text, view->title);
        drawer_on_close = view->on_close;
        drawer_header_slot.update(view->header);
        drawer_content_slot.update(view->content);
        if (!was_shown) {
            drawer_return.remember(GTK_WINDOW(window.get()));
            drawer_split_focus_drawer(split);
        }
    }

    void render_dialog(std::optional<AnyDialog>& view)
    {
        const bool was_shown = gtk_widget_get_visible(dialog_layer);
        if (!view) {
            if (was_shown) {
                // The window beneath takes the focus back before the
                // buttons that hold it go.
                gtk_widget_set_can_target(base, TRUE);
                gtk_widget_set_can_focus(base, TRUE);
                dialog_return.give_back(page_slot.host());
                // Nothing on a page the drawer covers takes it: the focus
                // goes into the drawer, as it does when the drawer comes to
                // cover the page.
                GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.get()));
                if (focus == nullptr || gtk_widget_is_ancestor(focus, dialog_layer)) {
                    drawer_split_focus_drawer(split);
                }
                gtk_widget_set_visible(dialog_layer, FALSE);
                secondary_slot.clear();
                primary_slot.clear();
            }
            return;
        }
        set_label(dialog_title, dialog_title_text, view->title);
        set_label(dialog_body, dialog_body_text, view->body);
        gtk_widget_set_visible(dialog_body, !dialog_body_text.empty());
        gtk_widget_set_visible(dialog_icon, view->icon.has_value());
        if (view->icon) {
            show_icon(dialog_icon, *view->icon);
        }
        update_or_clear(secondary_slot, view->secondary_action);
        update_or_clear(primary_slot, view->primary_action);
        if (!was_shown) {
            dialog_return.remember(GTK_WINDOW(window.get()));
            gtk_widget_set_can_target(base, FALSE);
            gtk_widget_set_can_focus(base, FALSE);
            gtk_widget_set_visible(dialog_layer, TRUE);
            // Focus starts on the primary action, the one at the right end.
            if (!gtk_widget_child_focus(primary_slot.host(), GTK_DIR_TAB_FORWARD) &&
                !gtk_widget_child_focus(dialog_card, GTK_DIR_TAB_FORWARD)) {
                gtk_widget_grab_focus(dialog_card);
            }
        }
    }

    static void update_or_clear(Slot& slot, std::optional<AnyElement>& element)
    {
        gtk_widget_set_visible(slot.host(), element.has_value());
        if (element) {
            slot.update(*element);
        } else {
            slot.clear();
        }
    }

    static void set_label(GtkWidget* label, std::string& shown, const std::string& text)
    {
        if (text != shown) {
            gtk_label_set_text(GTK_LABEL(label), shown_text(text).c_str());
            shown = text;
        }
    }

    std::shared_ptr<Queue> queue;
    Reconciler reconciler;
    WindowId id;
    glib::Object<GtkWidget> window;
    bool window_destroyed = false;
    GtkWidget* base = nullptr;
    GtkWidget* header_bar = nullptr;
    Slot page_slot, header_slot, drawer_header_slot, drawer_content_slot, secondary_slot, primary_slot;
    static constexpr int drawer_width = 360;
    GtkWidget* header_title = nullptr;
    GtkWidget* drawer = nullptr;
    GtkWidget* split = nullptr; // the page and the drawer
    GtkWidget* drawer_separator = nullptr;
    GtkWidget* drawer_title = nullptr;
    GtkWidget* drawer_close = nullptr;
    std::string drawer_title_text;
    std::optional<Action> drawer_on_close;
    std::optional<PageKeys> drawer_keys;
    FocusReturn drawer_return, dialog_return;
    GtkWidget* dialog_layer = nullptr;
    GtkWidget* dialog_card = nullptr;
    GtkWidget* dialog_icon = nullptr;
    GtkWidget* dialog_title = nullptr;
    GtkWidget* dialog_body = nullptr;
    std::string dialog_title_text, dialog_body_text;
    std::string title;
    gulong theme_handler = 0;
    std::function<void()> theme_changed;
};

Shell::Shell(GtkApplication* application, const Settings& settings)
    : impl_(std::make_unique<Impl>(application, settings))
{
}

Shell::~Shell() = default;

WindowId Shell::window_id() const { return impl_->id; }
GtkWindow* Shell::window() const { return GTK_WINDOW(impl_->window.get()); }

void Shell::render(View& view)
{
    Impl& impl = *impl_;
    const Reconciler::Patching patching(impl.reconciler);
    impl.page_slot.update(view.page);
    impl.render_drawer(view.drawer);
    if (view.header_end) {
        impl.header_slot.update(*view.header_end);
    }
    impl.render_dialog(view.dialog);
    if (view.title != impl.title) {
        gtk_window_set_title(GTK_WINDOW(impl.window.get()), view.title.c_str());
        gtk_label_set_text(GTK_LABEL(impl.header_title), view.title.c_str());
        impl.title = view.title;
    }
    impl.reconciler.flush_styles();
}

void Shell::focus(WidgetId id)
{
    GtkWidget* widget = impl_->reconciler.find(id);
    if (widget == nullptr) {
        return;
    }
    if (GTK_IS_ENTRY(widget)) {
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(widget));
    } else {
        gtk_widget_grab_focus(widget);
    }
}

GtkWidget* Shell::find(WidgetId id) const { return impl_->reconciler.find(id); }

void Shell::post(Action action) { impl_->queue->post(std::move(action)); }
void Shell::drain() { impl_->queue->drain(); }

void Shell::run_job(std::function<Action()> job)
{
    auto item = std::make_unique<Job>(Job{std::move(job), impl_->queue});
    g_thread_pool_push(worker_pool(), item.release(), nullptr);
}

void Shell::on_theme_changed(std::function<void()> callback) { impl_->theme_changed = std::move(callback); }

GtkWidget* Shell::header_bar() const { return impl_->header_bar; }
GtkWidget* Shell::header_end() const { return impl_->header_slot.host(); }
GtkWidget* Shell::page() const { return impl_->page_slot.host(); }
GtkWidget* Shell::drawer() const { return impl_->drawer; }
GtkWidget* Shell::dialog_layer() const { return impl_->dialog_layer; }
GtkWidget* Shell::dialog() const { return impl_->dialog_card; }
GtkWidget* Shell::base() const { return impl_->base; }

std::optional<RunError> run_application(const std::string& application_id,
                                        const std::function<void(GtkApplication*)>& activate,
                                        const std::function<void()>& shutdown)
{
    // GTK would end the process when it finds no display; ask first.
    if (!gtk_init_check()) {
        return RunError{"cannot open a display"};
    }
    const glib::Object<AdwApplication> application(
        adw_application_new(application_id.c_str(), G_APPLICATION_NON_UNIQUE));
    // Without its window the program cannot go on: it says so and ends.
    g_signal_connect(application.get(), "activate", G_CALLBACK(+[](GApplication* application, gpointer activate) {
                         if (!guarded("opening the window", [&] {
                                 (*static_cast<const std::function<void(GtkApplication*)>*>(activate))(
                                     GTK_APPLICATION(application));
                             })) {
                             g_critical("the window could not be opened; the program ends");
                             g_application_quit(application);
                         }
                     }),
                     const_cast<std::function<void(GtkApplication*)>*>(&activate));
    g_signal_connect(application.get(), "shutdown", G_CALLBACK(+[](GApplication*, gpointer shutdown) {
                         guarded("closing the window", *static_cast<const std::function<void()>*>(shutdown));
                     }),
                     const_cast<std::function<void()>*>(&shutdown));
    // No arguments: the program has no options, and GApplication's own
    // must not be read from the command line either.
    const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    if (status != 0) {
        return RunError{"the application loop ended with status " + std::to_string(status)};
    }
    return std::nullopt;
}

} // namespace razavov::toolkit
