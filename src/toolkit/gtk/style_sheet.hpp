// The one style sheet of the display: the fixed rules of the widgets the
// runtime builds, a class per distinct rule set the element trees ask for,
// and the builders of those rule sets.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "toolkit/element.hpp"

namespace razavov::toolkit {

// Drawn once, then kept: a class name of the shared stylesheet per distinct
// rule set. `rules` uses "&" where the class's selector goes.
class StyleSheet {
public:
    StyleSheet();
    ~StyleSheet();
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;

    // Rules of widgets of our own classes, written before every generated
    // class, in the order they were added.
    void add_fixed(std::string_view rules);
    const std::string* class_for(const std::string& rules);
    // Loads what was added since the last flush, if anything was.
    void flush();

private:
    struct Provider;
    std::unique_ptr<Provider> provider_;
    std::string fixed_;
    std::unordered_map<std::string, std::string> classes_;
    std::string generated_;
    bool dirty_ = false;
};

// `text` as a quoted CSS string that reads back as exactly `text`, for the
// rule sets below: whatever a family name holds cannot end the string or
// the rule early.
std::string css_string(std::string_view text);

// Rule sets for `StyleSheet::class_for`.
std::string padding_rules(const Padding& padding);
// The family, weight, size and line height of `font`; the desktop's
// configured weight is written out where `font` names none.
std::string font_rules(const Font& font);
std::string container_rules(const ContainerStyle& style);
// The padding of every row of a list box.
std::string list_row_rules(const Padding& padding);
// A vertical scroll bar: its width, its margin, the slider's width and the
// gap to the content.
std::string scrollbar_rules(const std::array<float, 4>& bar);

} // namespace razavov::toolkit
