// Razavov as a program for the toolkit's runtime: its state, messages and
// hooks.
#pragma once

#include <utility>

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "app/update.hpp"
#include "app/views/add_application_drawer.hpp"
#include "app/views/header_search.hpp"
#include "app/views/main_page.hpp"
#include "app/views/remove_dialog.hpp"
#include "toolkit/program.hpp"

namespace razavov {

// Adapts the free functions of the app to the static hooks the toolkit's runtime calls. The
// static_assert below checks the shape at compile time.
struct RazavovProgram {
    using State = AppState;
    using Message = razavov::Message;

    static const char* application_id() { return "dev.razavov.Razavov"; }

    static std::pair<State, toolkit::Task<Message>> launch(toolkit::Core core) { return razavov::launch(std::move(core)); }
    // The message is moved into handle_message, the one place state changes after launch.
    static toolkit::Task<Message> update(State& state, Message message)
    {
        return handle_message(state, std::move(message));
    }

    static toolkit::Element<Message> main_page(const State& state) { return razavov::main_page(state); }
    // Returns nothing while the core's drawer flag is clear, so ToggleContextDrawer alone decides
    // whether the drawer exists.
    static std::optional<toolkit::ContextDrawer<Message>> context_drawer(const State& state)
    {
        return add_application_drawer(state);
    }
    static std::vector<toolkit::Element<Message>> header_end(const State& state) { return header_actions(state); }
    static std::optional<toolkit::Dialog<Message>> dialog(const State& state) { return remove_dialog(state); }

    // The toolkit's core lives inside the state, so the drawer flag that the update arms flip is
    // part of AppState.
    static toolkit::Core& core(State& state) { return state.toolkit_core; }

    // The toolkit's defaults, but for the smallest size the page still fits.
    static toolkit::Settings settings()
    {
        toolkit::Settings settings;
        settings.min_size = toolkit::Size{300, 450};
        return settings;
    }
};

// A missing or mistyped hook fails the build here, not at the runtime's use.
static_assert(toolkit::Program<RazavovProgram>);

} // namespace razavov
