// The window the runtime draws into, with the message type erased: header
// bar, page, context drawer and dialog layer, the queue that hands user
// actions to the program one at a time, worker jobs, and the theme that
// follows the desktop's style.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core.hpp"
#include "toolkit/message_erasure.hpp"
#include "toolkit/program.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkApplication GtkApplication;

namespace razavov::toolkit {

// Everything the view hooks gave for one rebuild of the window, kept by the
// runtime so that the next rebuild is erased into it.
struct View {
    AnyElement page = Space{};
    std::optional<AnyDrawer> drawer;
    std::optional<AnyElement> header_end; // absent while the header bar is hidden
    std::optional<AnyDialog> dialog;
    std::string title;
};

class Shell {
public:
    Shell(GtkApplication* application, const Settings& settings);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    WindowId window_id() const;
    GtkWindow* window() const;

    // Patches the window to `view`, which it may move from.
    void render(View& view);

    // Gives keyboard focus to the widget registered under `id`, if any.
    void focus(WidgetId id);
    GtkWidget* find(WidgetId id) const;

    // Queues an action; the main loop delivers queued actions in order, one
    // at a time, before it handles the next input event.
    void post(Action action);
    // Delivers every queued action now, including those they queue.
    void drain();
    // Runs `job` on a worker thread and posts the action it returns.
    void run_job(std::function<Action()> job);

    void on_theme_changed(std::function<void()> callback);

    // The window's parts, for tests that look for widgets or input.
    GtkWidget* header_bar() const;
    GtkWidget* header_end() const;
    GtkWidget* page() const;
    GtkWidget* drawer() const; // shown while the view has a drawer
    GtkWidget* dialog_layer() const; // shown while the view has a dialog
    GtkWidget* dialog() const; // the card on the layer
    GtkWidget* base() const; // header bar, page and drawer, beneath the layer

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs an application without single-instance mode until its last window
// closes. `activate` makes and presents the window; `shutdown` drops it.
std::optional<RunError> run_application(const std::string& application_id,
                                        const std::function<void(GtkApplication*)>& activate,
                                        const std::function<void()>& shutdown);

} // namespace razavov::toolkit
