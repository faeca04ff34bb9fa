// The element tree: the widgets a view asks for, told by kind, as plain
// values. Controls hold the messages they send, so a test can read what a
// button will send without a display. The runtime turns a tree into GTK
// widgets and patches them when the next tree comes.
//
// A kind that holds messages or children says how many fields it has
// (`field_count`): the eraser takes its fields in declaration order from
// that, and the build fails where the count is not the struct's. Fill kinds
// with designated initialisers, so that no field is taken for another.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/theme.hpp"
#include "toolkit/widget_id.hpp"

namespace razavov::toolkit {

enum class Align : std::uint8_t { Start, Center, End };

// Shrink to the content, fill the space given, or a fixed size in logical pixels.
struct Length {
    enum class Kind : std::uint8_t { Shrink, Fill, Fixed };
    Kind kind = Kind::Shrink;
    float value = 0;

    static Length shrink() { return {}; }
    static Length fill() { return {Kind::Fill, 0}; }
    static Length fixed(float pixels) { return {Kind::Fixed, pixels}; }
    bool operator==(const Length&) const = default;
};

struct Padding {
    float top = 0, right = 0, bottom = 0, left = 0;

    static Padding all(float value) { return {value, value, value, value}; }
    static Padding symmetric(float vertical, float horizontal) { return {vertical, horizontal, vertical, horizontal}; }
    bool operator==(const Padding&) const = default;
};

enum class FontFamily : std::uint8_t { Interface, Monospace };

// A line height in logical pixels, or as a factor of the text size.
struct LineHeight {
    enum class Kind : std::uint8_t { Default, Absolute, Relative };
    Kind kind = Kind::Default;
    float value = 0;

    static LineHeight absolute(float pixels) { return {Kind::Absolute, pixels}; }
    static LineHeight relative(float factor) { return {Kind::Relative, factor}; }
    bool operator==(const LineHeight&) const = default;
};

// The configured interface or monospace font; weight and size replace the
// configured ones where given.
struct Font {
    FontFamily family = FontFamily::Interface;
    std::optional<std::uint16_t> weight;
    std::optional<float> size;
    LineHeight line_height;

    bool operator==(const Font&) const = default;
};

struct Border {
    Color color;
    float width = 0;
    std::array<float, 4> radius{}; // top-left, top-right, bottom-right, bottom-left

    bool operator==(const Border&) const = default;
};

struct Shadow {
    Color color;
    float offset_x = 0, offset_y = 0;
    float blur_radius = 0;

    bool operator==(const Shadow&) const = default;
};

// The look of a container, as a style function computes it from the theme.
struct ContainerStyle {
    std::optional<Color> text_color;
    std::optional<Color> icon_color;
    std::optional<Color> background;
    Border border;
    Shadow shadow;

    bool operator==(const ContainerStyle&) const = default;
};

using StyleFn = std::function<ContainerStyle(const Theme&)>;

// The colour set a button is drawn with. MenuItem is the toolkit's own fixed
// set for items of a menu, not one of the theme's button sets.
enum class ButtonClass : std::uint8_t { Standard, Accent, Destructive, Text, MenuItem };

// A single owned child with value semantics (deep copy).
template <class T>
class Boxed {
public:
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
    // Any kind converts to its element, so a field takes `Text{...}` directly.
    template <class Kind>
        requires(!std::same_as<std::remove_cvref_t<Kind>, Boxed> && !std::same_as<std::remove_cvref_t<Kind>, T> &&
                 std::constructible_from<T, Kind &&>)
    Boxed(Kind&& kind) : value_(std::make_unique<T>(std::forward<Kind>(kind)))
    {
    }
    Boxed(const Boxed& other) : value_(std::make_unique<T>(*other.value_)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other)
    {
        value_ = std::make_unique<T>(*other.value_);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

private:
    std::unique_ptr<T> value_;
};

template <class Msg>
struct Element;

template <class Msg>
struct Column {
    std::vector<Element<Msg>> children;
    float spacing = 0;
    Padding padding;
    Length width, height;
    Align align_x = Align::Start;

    static constexpr std::size_t field_count = 6;
};

template <class Msg>
struct Row {
    std::vector<Element<Msg>> children;
    float spacing = 0;
    Padding padding;
    Length width, height;
    Align align_y = Align::Start;

    static constexpr std::size_t field_count = 6;
};

// One line, cut with an ellipsis where it does not fit, unless `wrap`: then
// it breaks into lines and takes the whole width it is given. Wrapping is
// asked for only where it is needed, since a wrapping text is measured at
// many widths.
struct Text {
    std::string content;
    Font font;
    Length width;
    bool wrap = false;
};

// An icon by freedesktop name, with fallback names tried in order. A name
// ending in "-symbolic" is drawn as a symbolic icon.
struct Icon {
    std::string name;
    std::vector<std::string> fallbacks;
    int size = 16;
    bool symbolic = false;

    static Icon named(std::string name, int size, std::vector<std::string> fallbacks = {})
    {
        const bool symbolic = name.ends_with("-symbolic");
        return Icon{.name = std::move(name), .fallbacks = std::move(fallbacks), .size = size, .symbolic = symbolic};
    }
};

template <class Msg>
struct IconButton {
    Icon icon;
    bool highlighted = false;
    std::optional<Padding> padding; // the toolkit's default when absent
    std::optional<Msg> on_press;

    static constexpr std::size_t field_count = 4;
};

template <class Msg>
struct TextButton {
    std::string label;
    std::optional<std::string> trailing_icon;
    ButtonClass style = ButtonClass::Standard;
    std::optional<Msg> on_press;
    // Tried in order where the icon theme lacks the trailing icon.
    std::vector<std::string> trailing_fallbacks;

    static constexpr std::size_t field_count = 5;
};

// A button around arbitrary content.
template <class Msg>
struct Button {
    Boxed<Element<Msg>> content;
    ButtonClass style = ButtonClass::Standard;
    Padding padding;
    Length width, height;
    std::optional<Msg> on_press;

    static constexpr std::size_t field_count = 6;
};

// A search field with a clear control. `on_input` gets the whole new text on
// every edit the user makes; `on_clear` is sent by the clear control, and
// by Escape in the field. `width` is the width it asks for; where there is
// less room it narrows.
template <class Msg>
struct SearchInput {
    std::string value;
    std::string placeholder;
    std::optional<float> width;
    std::optional<WidgetId> id;
    std::function<Msg(std::string)> on_input;
    std::optional<Msg> on_clear;
    std::optional<Msg> on_submit;

    static constexpr std::size_t field_count = 7;
};

template <class Msg>
struct Container {
    Boxed<Element<Msg>> content;
    Padding padding;
    Length width, height;
    Align align_x = Align::Start;
    Align align_y = Align::Start;
    StyleFn style; // the toolkit's plain container when empty

    static constexpr std::size_t field_count = 7;
};

// A vertical list drawn as one box with the toolkit's list styling. An item
// may carry a key (`keys` runs beside `children`; an empty or missing key is
// none): keyed items keep their widgets across trees by key, whatever their
// position, and an item that a tree leaves out keeps them hidden until it
// comes back. Items without a key are matched by position.
template <class Msg>
struct ListColumn {
    std::vector<Element<Msg>> children;
    std::optional<float> spacing;  // the toolkit's default when absent
    std::optional<Padding> padding;
    std::vector<std::string> keys;

    static constexpr std::size_t field_count = 4;
};

// Vertical scrolling only: the content is laid out at the scrollable's
// width, and the scrollable asks for the content's least width, so that
// nothing is ever scrolled sideways. The scrollbar stands beside the content,
// `spacing` apart from it, not over it; bar and gap take room only while
// the content is taller than the scrollable.
template <class Msg>
struct Scrollable {
    Boxed<Element<Msg>> content;
    float scrollbar_width = 10;
    float scrollbar_margin = 0;
    float scroller_width = 10;
    float spacing = 0;
    Length width = Length::fill(), height = Length::fill();

    static constexpr std::size_t field_count = 7;
};

// A popup shown next to its anchor. `on_close` is sent only when the user
// (or the toolkit on the user's behalf) closes it.
template <class Msg>
struct Popover {
    Boxed<Element<Msg>> anchor;
    Boxed<Element<Msg>> popup;
    std::optional<Msg> on_close;

    static constexpr std::size_t field_count = 3;
};

struct Space {
    Length width, height;
};

template <class Msg>
struct Element {
    // An element is as large as the largest kind it holds in place, and a
    // long list holds thousands of them: the kinds larger than a text are
    // kept boxed, so that the text, the commonest kind, sets the size.
    template <class Kind>
    static constexpr bool boxed =
        std::is_same_v<Kind, IconButton<Msg>> || std::is_same_v<Kind, TextButton<Msg>> ||
        std::is_same_v<Kind, Button<Msg>> || std::is_same_v<Kind, SearchInput<Msg>> ||
        std::is_same_v<Kind, Container<Msg>> || std::is_same_v<Kind, ListColumn<Msg>>;
    template <class Kind>
    using Stored = std::conditional_t<boxed<Kind>, Boxed<Kind>, Kind>;

    using Node = std::variant<Column<Msg>, Row<Msg>, Text, Icon, Stored<IconButton<Msg>>, Stored<TextButton<Msg>>,
                              Stored<Button<Msg>>, Stored<SearchInput<Msg>>, Stored<Container<Msg>>,
                              Stored<ListColumn<Msg>>, Scrollable<Msg>, Popover<Msg>, Space>;
    Node node;

    Element(Column<Msg> kind) : node(std::move(kind)) {}
    Element(Row<Msg> kind) : node(std::move(kind)) {}
    Element(Text kind) : node(std::move(kind)) {}
    Element(Icon kind) : node(std::move(kind)) {}
    Element(IconButton<Msg> kind) : node(Stored<IconButton<Msg>>(std::move(kind))) {}
    Element(TextButton<Msg> kind) : node(Stored<TextButton<Msg>>(std::move(kind))) {}
    Element(Button<Msg> kind) : node(Stored<Button<Msg>>(std::move(kind))) {}
    Element(SearchInput<Msg> kind) : node(Stored<SearchInput<Msg>>(std::move(kind))) {}
    Element(Container<Msg> kind) : node(Stored<Container<Msg>>(std::move(kind))) {}
    Element(ListColumn<Msg> kind) : node(Stored<ListColumn<Msg>>(std::move(kind))) {}
    Element(Scrollable<Msg> kind) : node(std::move(kind)) {}
    Element(Popover<Msg> kind) : node(std::move(kind)) {}
    Element(Space kind) : node(std::move(kind)) {}
    // A boxed kind as it is stored.
    template <class Kind>
        requires boxed<Kind>
    Element(Boxed<Kind> kind) : node(std::move(kind))
    {
    }

    template <class Kind>
    bool is() const
    {
        return std::holds_alternative<Stored<Kind>>(node);
    }
    template <class Kind>
    const Kind& as() const
    {
        if constexpr (std::is_same_v<Stored<Kind>, Kind>) {
            return std::get<Kind>(node);
        } else {
            return *std::get<Stored<Kind>>(node);
        }
    }
    template <class Kind>
    Kind& as()
    {
        if constexpr (std::is_same_v<Stored<Kind>, Kind>) {
            return std::get<Kind>(node);
        } else {
            return *std::get<Stored<Kind>>(node);
        }
    }
};

// The side drawer beside the page: a title with a close control, a header
// under it and content in a vertically scrolling area.
template <class Msg>
struct ContextDrawer {
    std::string title;
    Msg on_close;
    Element<Msg> header;
    Element<Msg> content;

    static constexpr std::size_t field_count = 4;
};

// A dialog in a layer over the whole window. Its buttons stand in one row
// after a flexible space: the secondary action, then the primary action at
// the right end.
template <class Msg>
struct Dialog {
    std::string title;
    std::optional<Icon> icon;
    std::string body;
    std::optional<Element<Msg>> secondary_action;
    std::optional<Element<Msg>> primary_action;

    static constexpr std::size_t field_count = 5;
};

} // namespace razavov::toolkit
