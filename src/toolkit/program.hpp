// What the runtime asks of a program: its state, its message type, launch,
// the update function and the view hooks. Like the rest of the toolkit's
// core it knows nothing of GTK; the runtime that runs a program is
// toolkit/gtk/runtime.hpp.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/core.hpp"
#include "toolkit/element.hpp"
#include "toolkit/task.hpp"

namespace razavov::toolkit {

struct Size {
    int width = 0, height = 0;
};

struct Settings {
    Size default_size{1024, 768};
    std::optional<Size> min_size;
    bool client_decorations = true; // the header bar is shown
};

// The loop could not run (no display, for instance).
struct RunError {
    std::string description;
};

// A program for the runtime, as a traits type of static hooks:
//   using State, Message; static const char* application_id();
//   launch(Core) -> pair<State, Task>; update(State&, Message) -> Task;
//   main_page, context_drawer, header_end, dialog: views of const State&;
//   core(State&) -> Core&.
// The views are asked in this order after every message: main page, context
// drawer, header end (while the header bar shows), dialog.
template <class P>
concept Program = requires(typename P::State& state, const typename P::State& view_state,
                           typename P::Message message, Core core) {
    { P::application_id() } -> std::convertible_to<std::string>;
    { P::launch(std::move(core)) } -> std::same_as<std::pair<typename P::State, Task<typename P::Message>>>;
    { P::update(state, std::move(message)) } -> std::same_as<Task<typename P::Message>>;
    { P::main_page(view_state) } -> std::same_as<Element<typename P::Message>>;
    { P::context_drawer(view_state) } -> std::same_as<std::optional<ContextDrawer<typename P::Message>>>;
    { P::header_end(view_state) } -> std::same_as<std::vector<Element<typename P::Message>>>;
    { P::dialog(view_state) } -> std::same_as<std::optional<Dialog<typename P::Message>>>;
    { P::core(state) } -> std::same_as<Core&>;
};

} // namespace razavov::toolkit
