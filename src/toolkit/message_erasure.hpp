// Element trees with the message type erased. Every message a control holds
// becomes an Action that delivers a copy of it, so the widget code below the
// runtime is written once, not once per program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/element.hpp"
#include "toolkit/kind_fields.hpp"

namespace razavov::toolkit {

// Delivers one message to the program. Calling it again delivers another copy.
using Action = std::function<void()>;

using AnyElement = Element<Action>;
using AnyDrawer = ContextDrawer<Action>;
using AnyDialog = Dialog<Action>;

// Every element of a long list is this large: a kind that would make it
// larger belongs among the boxed ones (element.hpp).
static_assert(sizeof(AnyElement) <= sizeof(Text) + sizeof(std::size_t));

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

// The position of `Kind` among the alternatives of `Variant`.
template <class Kind, class Variant>
inline constexpr std::size_t alternative_index = std::variant_npos;
template <class Kind, class... Alternatives>
inline constexpr std::size_t alternative_index<Kind, std::variant<Alternatives...>> = [] {
    constexpr bool same[] = {std::is_same_v<Kind, Alternatives>...};
    return static_cast<std::size_t>(std::find(std::begin(same), std::end(same), true) - std::begin(same));
}();

// Turns typed messages into actions: each action hands a copy of its
// message to `deliver`. `into` erases a tree into the one erased before,
// reusing its storage, so that rebuilding a window allocates little.
//
// Kinds are erased field by field, in the order their structs declare them
// (kind_fields.hpp). A field whose type is the same in both trees holds no
// message and is moved as it is; the others hold messages or children and
// each form of them has its overload below.
template <class Msg>
class Eraser {
    static_assert(!std::is_same_v<Msg, Action>, "an eraser turns typed messages into actions");

public:
    explicit Eraser(std::function<void(const Msg&)> deliver)
        : deliver_(std::make_shared<const std::function<void(const Msg&)>>(std::move(deliver)))
    {
    }

    Action action(Msg message) const { return Delivery<Msg>{deliver_, std::move(message)}; }
    std::optional<Action> action(std::optional<Msg> message) const { return erased(std::move(message)); }

    AnyElement operator()(Element<Msg> element) const { return erased(std::move(element)); }
    AnyDrawer operator()(ContextDrawer<Msg> drawer) const { return erased(std::move(drawer)); }
    AnyDialog operator()(Dialog<Msg> dialog) const { return erased(std::move(dialog)); }

    // --- erasing into the last erased tree ---------------------------------

    // The same kind takes the new fields in place; another kind replaces it.
    void into(AnyElement& to, Element<Msg>&& from) const
    {
        if (to.node.index() != from.node.index()) {
            to = erased(std::move(from));
            return;
        }
        std::visit(
            [this, &to](auto& kind) {
                constexpr std::size_t index = alternative_index<std::remove_cvref_t<decltype(kind)>, Node>;
                this->into(std::get<index>(to.node), std::move(kind));
            },
            from.node);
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
                to.push_back(erased(std::move(from[i])));
            }
        }
    }

    template <template <class> class Kind>
        requires CountedFields<Kind<Msg>>
    void into(Kind<Action>& to, Kind<Msg>&& from) const
    {
        auto to_fields = fields_of(to);
        auto from_fields = fields_of(from);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (into(std::get<I>(to_fields), std::move(std::get<I>(from_fields))), ...);
        }(std::make_index_sequence<Kind<Msg>::field_count>{});
    }

    template <class To, class From>
        requires(!std::is_same_v<To, From>)
    void into(Boxed<To>& to, Boxed<From>&& from) const
    {
        into(*to, std::move(*from));
    }

    template <class To, class From>
        requires(!std::is_same_v<To, From>)
    void into(std::optional<To>& to, std::optional<From>&& from) const
    {
        if (!from) {
            to.reset();
        } else if (to) {
            into(*to, std::move(*from));
        } else {
            to = erased(std::move(*from));
        }
    }

    // A kept action of this eraser takes the new message in place.
    void into(Action& to, Msg&& from) const
    {
        if constexpr (std::is_move_assignable_v<Msg>) {
            if (auto* delivery = to.template target<Delivery<Msg>>()) {
                delivery->message = std::move(from);
                return;
            }
        }
        to = action(std::move(from));
    }

    void into(std::function<Action(std::string)>& to, std::function<Msg(std::string)>&& from) const
    {
        if (!from) {
            to = nullptr;
        } else if (auto* input = to.template target<InputDelivery<Msg>>()) {
            input->make = std::move(from);
        } else {
            to = InputDelivery<Msg>{deliver_, std::move(from)};
        }
    }

    // What holds no message.
    template <class Same>
    void into(Same& to, Same&& from) const
    {
        to = std::move(from);
    }

private:
    using Node = typename Element<Msg>::Node;

    // --- erasing anew ------------------------------------------------------

    // A field of type `To` in the erased tree, made from the typed field.
    template <class To, class From>
    To erased_as(From&& from) const
    {
        if constexpr (std::is_same_v<To, From>) {
            return std::move(from);
        } else {
            return erased(std::move(from));
        }
    }

    AnyElement erased(Element<Msg>&& element) const
    {
        return std::visit(
            [this](auto& kind) {
                constexpr std::size_t index = alternative_index<std::remove_cvref_t<decltype(kind)>, Node>;
                using To = std::variant_alternative_t<index, AnyElement::Node>;
                return AnyElement(this->template erased_as<To>(std::move(kind)));
            },
            element.node);
    }

    std::vector<AnyElement> erased(std::vector<Element<Msg>>&& elements) const
    {
        std::vector<AnyElement> erased_elements;
        erased_elements.reserve(elements.size());
        for (auto& element : elements) {
            erased_elements.push_back(erased(std::move(element)));
        }
        return erased_elements;
    }

    template <template <class> class Kind>
        requires CountedFields<Kind<Msg>>
    Kind<Action> erased(Kind<Msg>&& kind) const
    {
        auto from = fields_of(kind);
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Kind<Action>{erased_as<FieldType<Kind<Action>, I>>(std::move(std::get<I>(from)))...};
        }(std::make_index_sequence<Kind<Msg>::field_count>{});
    }

    template <class From>
    auto erased(Boxed<From>&& from) const
    {
        return Boxed<decltype(erased(std::move(*from)))>(erased(std::move(*from)));
    }

    template <class From>
    auto erased(std::optional<From>&& from) const
    {
        using To = decltype(erased(std::move(*from)));
        if (!from) {
            return std::optional<To>();
        }
        return std::optional<To>(erased(std::move(*from)));
    }

    Action erased(Msg&& message) const { return action(std::move(message)); }

    std::function<Action(std::string)> erased(std::function<Msg(std::string)>&& make) const
    {
        if (!make) {
            return nullptr;
        }
        return InputDelivery<Msg>{deliver_, std::move(make)};
    }

    std::shared_ptr<const std::function<void(const Msg&)>> deliver_;
};

} // namespace razavov::toolkit
