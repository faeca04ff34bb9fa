// Element trees with the message type erased. Every message a control holds
// becomes an Action that delivers a copy of it, so the widget code below the
// runtime is written once, not once per program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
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

template <class Msg>
using Deliver = std::shared_ptr<const std::function<void(const Msg&)>>;

// The action of one message.
template <class Msg>
struct Delivery {
    Deliver<Msg> deliver;
    Msg message;
    void operator()() const { (*deliver)(message); }
};

// The action of a text input: the message made from the whole new text.
template <class Msg>
struct InputDelivery {
    Deliver<Msg> deliver;
    std::function<Msg(std::string)> make;
    Action operator()(std::string text) const { return Delivery<Msg>{deliver, make(std::move(text))}; }
};

// Turns typed messages into actions: each action hands a copy of its
// message to `deliver`. `into` erases a tree into the one erased before,
// reusing its storage, so that rebuilding a window allocates little.
template <class Msg>
class Eraser {
public:
    explicit Eraser(std::function<void(const Msg&)> deliver)
        : deliver_(std::make_shared<const std::function<void(const Msg&)>>(std::move(deliver)))
    {
    }

    Action action(Msg message) const { return Delivery<Msg>{deliver_, std::move(message)}; }

    std::optional<Action> action(std::optional<Msg> message) const
    {
        if (!message) {
            return std::nullopt;
        }
        return action(std::move(*message));
    }

    AnyElement operator()(Element<Msg> element) const
    {
        return std::visit([this](auto& kind) { return AnyElement(erase(std::move(kind))); }, element.node);
    }

    std::vector<AnyElement> operator()(std::vector<Element<Msg>> elements) const
    {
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
        return AnyDrawer{std::move(drawer.title), action(std::move(drawer.on_close)), (*this)(std::move(drawer.header)),
                         (*this)(std::move(drawer.content))};
    }

    AnyDialog operator()(Dialog<Msg> dialog) const
    {
        return AnyDialog{std::move(dialog.title), std::move(dialog.icon), std::move(dialog.body),
                         (*this)(std::move(dialog.secondary_action)), (*this)(std::move(dialog.primary_action))};
    }


    // --- erasing into the last erased tree ---------------------------------

    void into(AnyElement& to, Element<Msg>&& from) const
    {
        if (to.node.index() != from.node.index()) {
            to = (*this)(std::move(from));
            return;
        }
        std::visit([this, &to](auto& kind) { assign(to.node, std::move(kind)); }, from.node);
    }

    void into(std::optional<AnyElement>& to, std::optional<Element<Msg>>&& from) const
    {
        if (!from) {
            to.reset();
        } else if (to) {
            into(*to, std::move(*from));
        } else {
            to = (*this)(std::move(*from));
        }
    }

    void into(std::optional<AnyDrawer>& to, std::optional<ContextDrawer<Msg>>&& from) const
    {
        if (!from) {
            to.reset();
        } else if (to) {
            to->title = std::move(from->title);
            assign(to->on_close, std::move(from->on_close));
            into(to->header, std::move(from->header));
            into(to->content, std::move(from->content));
        } else {
            to = (*this)(std::move(*from));
        }
    }

    void into(std::optional<AnyDialog>& to, std::optional<Dialog<Msg>>&& from) const
    {
        if (!from) {
            to.reset();
        } else if (to) {
            to->title = std::move(from->title);
            to->icon = std::move(from->icon);
            to->body = std::move(from->body);
            into(to->secondary_action, std::move(from->secondary_action));
            into(to->primary_action, std::move(from->primary_action));
        } else {
            to = (*this)(std::move(*from));
        }
    }

    void into(std::vector<AnyElement>& to, std::vector<Element<Msg>>&& from) const
    {
        const std::size_t common = std::min(to.size(), from.size());
        for (std::size_t i = 0; i < common; ++i) {
            into(to[i], std::move(from[i]));
        }
        if (to.size() > from.size()) {
            to.erase(to.begin() + static_cast<std::ptrdiff_t>(from.size()), to.end());
        } else {
            to.reserve(from.size());
            for (std::size_t i = common; i < from.size(); ++i) {
                to.push_back((*this)(std::move(from[i])));
            }
        }
    }

private:
    // A kept action of this eraser takes the new message in place.
    void assign(Action& to, Msg&& from) const
    {
        if constexpr (std::is_move_assignable_v<Msg>) {
            if (auto* delivery = to.template target<Delivery<Msg>>()) {
                delivery->message = std::move(from);
                return;
            }
        }
        to = action(std::move(from));
    }
    void assign(std::optional<Action>& to, std::optional<Msg>&& from) const
    {
        if (!from) {
            to.reset();
        } else if (to) {
            assign(*to, std::move(*from));
        } else {
            to = action(std::move(*from));
        }
    }
    void assign(std::function<Action(std::string)>& to, std::function<Msg(std::string)>&& from) const
    {
        if (!from) {
            to = nullptr;
        } else if (auto* input = to.template target<InputDelivery<Msg>>()) {
            input->make = std::move(from);
        } else {
            to = InputDelivery<Msg>{deliver_, std::move(from)};
        }
    }

    void assign(AnyElement::Node& node, Column<Msg>&& from) const
    {
        auto& to = std::get<Column<Action>>(node);
        into(to.children, std::move(from.children));
        to.spacing = from.spacing;
        to.padding = from.padding;
        to.width = from.width;
        to.height = from.height;
        to.align_x = from.align_x;
    }
    void assign(AnyElement::Node& node, Row<Msg>&& from) const
    {
        auto& to = std::get<Row<Action>>(node);
        into(to.children, std::move(from.children));
        to.spacing = from.spacing;
        to.padding = from.padding;
        to.width = from.width;
        to.height = from.height;
        to.align_y = from.align_y;
    }
    void assign(AnyElement::Node& node, Text&& from) const { std::get<Text>(node) = std::move(from); }
    void assign(AnyElement::Node& node, Icon&& from) const { std::get<Icon>(node) = std::move(from); }
    void assign(AnyElement::Node& node, Space&& from) const { std::get<Space>(node) = from; }
    void assign(AnyElement::Node& node, IconButton<Msg>&& from) const
    {
        auto& to = std::get<IconButton<Action>>(node);
        to.icon = std::move(from.icon);
        to.highlighted = from.highlighted;
        to.padding = from.padding;
        assign(to.on_press, std::move(from.on_press));
    }
    void assign(AnyElement::Node& node, TextButton<Msg>&& from) const
    {
        auto& to = std::get<TextButton<Action>>(node);
        to.label = std::move(from.label);
        to.trailing_icon = std::move(from.trailing_icon);
        to.style = from.style;
        assign(to.on_press, std::move(from.on_press));
        to.trailing_fallbacks = std::move(from.trailing_fallbacks);
    }
    void assign(AnyElement::Node& node, Button<Msg>&& from) const
    {
        auto& to = std::get<Button<Action>>(node);
        into(*to.content, std::move(*from.content));
        to.style = from.style;
        to.padding = from.padding;
        to.width = from.width;
        to.height = from.height;
        assign(to.on_press, std::move(from.on_press));
    }
    void assign(AnyElement::Node& node, Boxed<SearchInput<Msg>>&& from) const
    {
        auto& to = *std::get<Boxed<SearchInput<Action>>>(node);
        assign(to, std::move(*from));
    }
    void assign(SearchInput<Action>& to, SearchInput<Msg>&& from) const
    {
        to.value = std::move(from.value);
        to.placeholder = std::move(from.placeholder);
        to.width = from.width;
        to.id = from.id;
        assign(to.on_input, std::move(from.on_input));
        assign(to.on_clear, std::move(from.on_clear));
        assign(to.on_submit, std::move(from.on_submit));
    }
    void assign(AnyElement::Node& node, Container<Msg>&& from) const
    {
        auto& to = std::get<Container<Action>>(node);
        into(*to.content, std::move(*from.content));
        to.padding = from.padding;
        to.width = from.width;
        to.height = from.height;
        to.align_x = from.align_x;
        to.align_y = from.align_y;
        to.style = std::move(from.style);
    }
    void assign(AnyElement::Node& node, ListColumn<Msg>&& from) const
    {
        auto& to = std::get<ListColumn<Action>>(node);
        into(to.children, std::move(from.children));
        to.spacing = from.spacing;
        to.padding = from.padding;
        to.keys = std::move(from.keys);
    }
    void assign(AnyElement::Node& node, Scrollable<Msg>&& from) const
    {
        auto& to = std::get<Scrollable<Action>>(node);
        into(*to.content, std::move(*from.content));
        to.scrollbar_width = from.scrollbar_width;
        to.scrollbar_margin = from.scrollbar_margin;
        to.scroller_width = from.scroller_width;
        to.spacing = from.spacing;
        to.width = from.width;
        to.height = from.height;
    }
    void assign(AnyElement::Node& node, Popover<Msg>&& from) const
    {
        auto& to = std::get<Popover<Action>>(node);
        into(*to.anchor, std::move(*from.anchor));
        into(*to.popup, std::move(*from.popup));
        assign(to.on_close, std::move(from.on_close));
    }

    Column<Action> erase(Column<Msg> kind) const
    {
        return {(*this)(std::move(kind.children)), kind.spacing, kind.padding, kind.width, kind.height, kind.align_x};
    }
    Row<Action> erase(Row<Msg> kind) const
    {
        return {(*this)(std::move(kind.children)), kind.spacing, kind.padding, kind.width, kind.height, kind.align_y};
    }
    Text erase(Text kind) const { return kind; }
    Icon erase(Icon kind) const { return kind; }
    Space erase(Space kind) const { return kind; }
    IconButton<Action> erase(IconButton<Msg> kind) const
    {
        return {std::move(kind.icon), kind.highlighted, kind.padding, action(std::move(kind.on_press))};
    }
    TextButton<Action> erase(TextButton<Msg> kind) const
    {
        return {std::move(kind.label), std::move(kind.trailing_icon), kind.style, action(std::move(kind.on_press)),
                std::move(kind.trailing_fallbacks)};
    }
    Button<Action> erase(Button<Msg> kind) const
    {
        return {(*this)(std::move(*kind.content)), kind.style,  kind.padding,
                kind.width,                        kind.height, action(std::move(kind.on_press))};
    }
    Boxed<SearchInput<Action>> erase(Boxed<SearchInput<Msg>> kind) const { return erase(std::move(*kind)); }
    SearchInput<Action> erase(SearchInput<Msg> kind) const
    {
        std::function<Action(std::string)> on_input;
        if (kind.on_input) {
            on_input = InputDelivery<Msg>{deliver_, std::move(kind.on_input)};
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
        return {(*this)(std::move(kind.children)), kind.spacing, kind.padding, std::move(kind.keys)};
    }
    Scrollable<Action> erase(Scrollable<Msg> kind) const
    {
        return {(*this)(std::move(*kind.content)), kind.scrollbar_width, kind.scrollbar_margin, kind.scroller_width,
                kind.spacing,                      kind.width,           kind.height};
    }
    Popover<Action> erase(Popover<Msg> kind) const
    {
        return {(*this)(std::move(*kind.anchor)), (*this)(std::move(*kind.popup)), action(std::move(kind.on_close))};
    }

    std::shared_ptr<const std::function<void(const Msg&)>> deliver_;
};

} // namespace razavov::toolkit
