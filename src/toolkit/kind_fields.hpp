// The fields of an element kind, taken in the order its struct declares
// them. A kind that holds messages or children states how many fields it
// has in `field_count`; everything else about its fields is read from the
// struct itself, so code that treats a kind field by field (the eraser)
// needs no list of its own. A count that is not the struct's does not
// compile: the structured binding below must name every field.
#pragma once

#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace razavov::toolkit {

template <class Kind>
concept CountedFields = requires {
    { std::remove_cvref_t<Kind>::field_count } -> std::convertible_to<std::size_t>;
};

// References to every field of `kind`, in declaration order.
template <CountedFields Kind>
auto fields_of(Kind& kind)
{
    constexpr std::size_t count = std::remove_cvref_t<Kind>::field_count;
    static_assert(count >= 1 && count <= 8, "fields_of binds one to eight fields: add a case for more");
    if constexpr (count == 1) {
        auto& [a] = kind;
        return std::tie(a);
    } else if constexpr (count == 2) {
        auto& [a, b] = kind;
        return std::tie(a, b);
    } else if constexpr (count == 3) {
        auto& [a, b, c] = kind;
        return std::tie(a, b, c);
    } else if constexpr (count == 4) {
        auto& [a, b, c, d] = kind;
        return std::tie(a, b, c, d);
    } else if constexpr (count == 5) {
        auto& [a, b, c, d, e] = kind;
        return std::tie(a, b, c, d, e);
    } else if constexpr (count == 6) {
        auto& [a, b, c, d, e, f] = kind;
        return std::tie(a, b, c, d, e, f);
    } else if constexpr (count == 7) {
        auto& [a, b, c, d, e, f, g] = kind;
        return std::tie(a, b, c, d, e, f, g);
    } else {
        auto& [a, b, c, d, e, f, g, h] = kind;
        return std::tie(a, b, c, d, e, f, g, h);
    }
}

// The type of field `I` of `Kind`.
template <CountedFields Kind, std::size_t I>
using FieldType = std::remove_reference_t<std::tuple_element_t<I, decltype(fields_of(std::declval<Kind&>()))>>;

} // namespace razavov::toolkit
