// The runtime: runs a Program in one window. It calls launch once, then for
// every message update, the task it returns and the view hooks, and
// reconciles the window with what they give. Messages are handled one at a
// time on the main thread. `Runtime` is the loop for one window on a live
// GtkApplication (also what tests drive); `run` is the whole application.
#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "toolkit/gtk/boundary.hpp"
#include "toolkit/gtk/shell.hpp"
#include "toolkit/message_erasure.hpp"
#include "toolkit/program.hpp"

namespace razavov::toolkit {

template <Program P>
class Runtime {
public:
    using State = typename P::State;
    using Message = typename P::Message;

    // Builds the window (not yet presented) and the first state on `application`,
    // which must be registered.
    explicit Runtime(GtkApplication* application, const Settings& settings = {})
        : settings_(settings), shell_(application, settings), eraser_([this](const Message& message) { handle(message); })
    {
        Core core;
        core.main_window_id = shell_.window_id();
        auto [state, task] = P::launch(std::move(core));
        state_.emplace(std::move(state));
        shell_.on_theme_changed([this] { render(); });
        render();
        run(std::move(task));
    }
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void present() { gtk_window_present(window()); }

    // Handles `message` and everything it leads to that is ready now (queued
    // user actions, one-message tasks), before returning.
    void dispatch(Message message)
    {
        shell_.post(eraser_.action(std::move(message)));
        shell_.drain();
    }
    // Queues `message` for the main loop, as a control would.
    void post(Message message) { shell_.post(eraser_.action(std::move(message))); }

    State& state() { return *state_; }
    const State& state() const { return *state_; }
    Shell& shell() { return shell_; }
    GtkWindow* window() const { return shell_.window(); }
    GtkWidget* find(WidgetId id) const { return shell_.find(id); }

private:
    // An update that throws is logged and its message dropped; what it had
    // changed of the state is drawn all the same, so the window keeps
    // showing the state the program holds.
    void handle(Message message)
    {
        std::optional<Task<Message>> task;
        guarded("updating the state", [&] { task.emplace(P::update(*state_, std::move(message))); });
        render();
        if (task) {
            run(std::move(*task));
        }
    }

    void render()
    {
        const State& state = *state_;
        eraser_.into(view_.page, P::main_page(state));
        // Without the window frame only the page is asked for.
        if (settings_.client_decorations) {
            eraser_.into(view_.drawer, P::context_drawer(state));
            eraser_.into(view_.header_end,
                         std::optional<Element<Message>>(Row<Message>{
                             .children = P::header_end(state), .spacing = 6, .align_y = Align::Center}));
            eraser_.into(view_.dialog, P::dialog(state));
        }
        const Core& core = P::core(*state_);
        view_.title.clear();
        if (core.main_window_id) {
            if (auto title = core.window_titles.find(*core.main_window_id); title != core.window_titles.end()) {
                view_.title = title->second;
            }
        }
        shell_.render(view_);
    }

    void run(Task<Message> task)
    {
        std::visit(
            [this](auto& action) {
                using Action = std::decay_t<decltype(action)>;
                if constexpr (std::is_same_v<Action, typename Task<Message>::Message>) {
                    post(std::move(action.message));
                } else if constexpr (std::is_same_v<Action, typename Task<Message>::Focus>) {
                    shell_.focus(action.id);
                } else if constexpr (std::is_same_v<Action, typename Task<Message>::Job>) {
                    shell_.run_job([job = std::move(action.run), eraser = eraser_] { return eraser.action(job()); });
                }
            },
            task.action);
    }

    Settings settings_;
    std::optional<State> state_;
    Shell shell_;
    Eraser<Message> eraser_;
    View view_;
};

// Runs the program until its window closes. Returns nothing when the loop
// ended normally, and the reason when it could not run (no display, say).
template <Program P>
std::optional<RunError> run(const Settings& settings)
{
    std::unique_ptr<Runtime<P>> runtime;
    return run_application(
        P::application_id(),
        [&](GtkApplication* application) {
            if (!runtime) {
                runtime = std::make_unique<Runtime<P>>(application, settings);
            }
            runtime->present();
        },
        [&] { runtime.reset(); });
}

} // namespace razavov::toolkit
