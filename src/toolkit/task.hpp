// Tasks: what an update may ask the runtime to do next. None; post one
// message; give keyboard focus to the widget with an id; or run a job on a
// worker thread, whose one message is posted back to the main loop.
#pragma once

#include <functional>
#include <utility>
#include <variant>

#include "toolkit/widget_id.hpp"

namespace razavov::toolkit {

template <class Msg>
struct Task {
    struct None {};
    struct Message {
        Msg message;
    };
    struct Focus {
        WidgetId id;
    };
    struct Job {
        std::function<Msg()> run; // runs on a worker thread; touches no state
    };

    std::variant<None, Message, Focus, Job> action;

    static Task none() { return Task{None{}}; }
    static Task message(Msg message) { return Task{Message{std::move(message)}}; }
    static Task focus(WidgetId id) { return Task{Focus{id}}; }
    static Task job(std::function<Msg()> run) { return Task{Job{std::move(run)}}; }
};

} // namespace razavov::toolkit
