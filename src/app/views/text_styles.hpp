// The text styles the views share: fonts, weights, sizes and line heights.
#pragma once

#include "toolkit/element.hpp"

namespace razavov::text_style {

using toolkit::Font;
using toolkit::FontFamily;
using toolkit::LineHeight;

inline Font page_title() { return {FontFamily::Interface, 600, 35.0F, LineHeight::absolute(52)}; }
// The configured font at the default size.
inline Font body() { return {FontFamily::Interface, std::nullopt, std::nullopt, LineHeight::relative(1.4F)}; }
inline Font section_heading() { return {FontFamily::Interface, 700, 18.0F, LineHeight::absolute(21)}; }
inline Font entry_name() { return {FontFamily::Interface, 700, 14.0F, LineHeight::absolute(21)}; }
inline Font command() { return {FontFamily::Monospace, std::nullopt, 10.0F, LineHeight::absolute(20)}; }
inline Font empty_heading() { return {FontFamily::Interface, 700, 24.0F, LineHeight::absolute(36)}; }
inline Font empty_caption() { return {FontFamily::Interface, std::nullopt, 12.0F, LineHeight::absolute(17)}; }
inline Font menu_item() { return {FontFamily::Interface, std::nullopt, 14.0F, LineHeight::absolute(21)}; }

} // namespace razavov::text_style
