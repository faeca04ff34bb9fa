// Element trees with the message type erased. Every message a control holds
// becomes an Action that delivers a copy of it, so the widget code below the
// runtime is written once, not once per program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/element.hpp"

namespace razavov::toolkit {

// Delivers one message to the program. Calling it again delivers another copy.
using Action = std::function<void()>;

using AnyElement = Element<Action>;
using AnyDrawer = ContextDrawer<Action>;
using AnyDialog = Dialog<Action>;

// Turns typed messages into actions: each action hands a copy of its
// message to `deliver`.
template <class Msg>
class Eraser {
public:
    // The delivery function is stored once in a shared, immutable holder, so every action this
    // eraser makes, and every copy of such an action, points at that one function instead of
    // copying it.
    explicit Eraser(std::function<void(const Msg&)> deliver)
        : deliver_(std::make_shared<const std::function<void(const Msg&)>>(std::move(deliver)))
    {
    }

    Action action(Msg message) const
    {
        // The lambda owns its own copy of the message and passes it by const reference on each
        // call, so the message is never consumed and the action can run any number of times.
        return [deliver = deliver_, message = std::move(message)] { (*deliver)(message); };
    }

    std::optional<Action> action(std::optional<Msg> message) const
    {
        // An absent message stays absent, so a control with no message gets no action rather than
        // one that does nothing.
        if (!message) {
            return std::nullopt;
        }
        return action(std::move(*message));
    }

    AnyElement operator()(Element<Msg> element) const
    {
        // std::visit picks the private `erase` overload that matches the node's current
        // alternative. The node is moved out, which works because `element` is taken by value.
        return std::visit([this](auto& kind) { return AnyElement(erase(std::move(kind))); }, element.node);
    }

    std::vector<AnyElement> operator()(std::vector<Element<Msg>> elements) const
    {
        // Reserving the full size up front avoids reallocating, and the loop keeps the children in
        // their original order.
        std::vector<AnyElement> erased;
        erased.reserve(elements.size());
        for (auto& element : elements) {
            erased.push_back((*this)(std::move(element)));
        }
        return erased;
    }

    std::optional<AnyElement> operator()(std::optional<Element<Msg>> element) const
    {
        if (!element) {
            return std::nullopt;
        }
        return (*this)(std::move(*element));
    }

    AnyDrawer operator()(ContextDrawer<Msg> drawer) const
    {
        // The title is moved across unchanged. The close message becomes an action, and the header
        // and content go through whichever `operator()` overload fits their types.
        return AnyDrawer{std::move(drawer.title), action(std::move(drawer.on_close)), (*this)(std::move(drawer.header)),
                         (*this)(std::move(drawer.content))};
    }

    AnyDialog operator()(Dialog<Msg> dialog) const
    {
        // Only the two action elements carry messages. The title, icon and body move across as
        // they are.
        return AnyDialog{std::move(dialog.title), std::move(dialog.icon), std::move(dialog.body),
                         (*this)(std::move(dialog.secondary_action)), (*this)(std::move(dialog.primary_action))};
    }

private:
    Column<Action> erase(Column<Msg> kind) const
    {
        // Layout fields are copied unchanged; only the children are erased, recursively through
        // the vector overload.
        return {(*this)(std::move(kind.children)), kind.spacing, kind.padding, kind.width, kind.height, kind.align_x};
    }
    Row<Action> erase(Row<Msg> kind) const
    {
        return {(*this)(std::move(kind.children)), kind.spacing, kind.padding, kind.width, kind.height, kind.align_y};
    }
    // Text, icons and spaces hold no messages, so they are returned unchanged.
    Text erase(Text kind) const { return kind; }
    Icon erase(Icon kind) const { return kind; }
    Space erase(Space kind) const { return kind; }
    IconButton<Action> erase(IconButton<Msg> kind) const
    {
        return {std::move(kind.icon), kind.highlighted, kind.padding, action(std::move(kind.on_press))};
    }
    TextButton<Action> erase(TextButton<Msg> kind) const
    {
        return {std::move(kind.label), std::move(kind.trailing_icon), kind.style, action(std::move(kind.on_press))};
    }
    Button<Action> erase(Button<Msg> kind) const
    {
        // `content` is dereferenced without a check, so a Button must always hold content when it
        // is erased.
        return {(*this)(std::move(*kind.content)), kind.style,  kind.padding,
                kind.width,                        kind.height, action(std::move(kind.on_press))};
    }
    SearchInput<Action> erase(SearchInput<Msg> kind) const
    {
        // This stays empty when the typed button has no `on_input`, so the erased field is empty
        // too.
        std::function<Action(std::string)> on_input;
        if (kind.on_input) {
            // The typed `make` turns text into a message as soon as `on_input` is called, not when
            // the returned action runs. The action then delivers that fixed message, so typing
            // "ab" gives an action for "ab" that does not change afterwards.
            on_input = [deliver = deliver_, make = std::move(kind.on_input)](std::string text) -> Action {
                return [deliver, message = make(std::move(text))] { (*deliver)(message); };
            };
        }
        return {std::move(kind.value),          std::move(kind.placeholder),        kind.width, kind.id,
                std::move(on_input),            action(std::move(kind.on_clear)), action(std::move(kind.on_submit))};
    }
    Container<Action> erase(Container<Msg> kind) const
    {
        return {(*this)(std::move(*kind.content)), kind.padding, kind.width, kind.height, kind.align_x, kind.align_y,
                std::move(kind.style)};
    }
    ListColumn<Action> erase(ListColumn<Msg> kind) const
    {
        return {(*this)(std::move(kind.children)), kind.spacing, kind.padding};
    }
    Scrollable<Action> erase(Scrollable<Msg> kind) const
    {
        return {(*this)(std::move(*kind.content)), kind.scrollbar_width, kind.scrollbar_margin, kind.scroller_width,
                kind.spacing,                      kind.width,           kind.height};
    }
    Popover<Action> erase(Popover<Msg> kind) const
    {
        // Both the anchor and the popup are dereferenced, so a Popover must hold both when it is
        // erased.
        return {(*this)(std::move(*kind.anchor)), (*this)(std::move(*kind.popup)), action(std::move(kind.on_close))};
    }

    // Shared with every action and `on_input` wrapper this eraser made, so they stay valid after
    // the eraser itself is gone.
    std::shared_ptr<const std::function<void(const Msg&)>> deliver_;
};

} // namespace razavov::toolkit
