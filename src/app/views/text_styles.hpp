// The text styles the views share: fonts, weights, sizes and line heights.
#pragma once

#include "toolkit/element.hpp"

namespace razavov::text_style {

using toolkit::Font;
using toolkit::FontFamily;
using toolkit::LineHeight;

// Absolute line heights fix each text's row height whatever its size: the 35-point title sits in a
// line of 52, while body text alone scales its line with the font.
inline Font page_title()
{
    return {.family = FontFamily::Interface, .weight = 600, .size = 35.0F, .line_height = LineHeight::absolute(52)};
}
// The configured font at the default size.
inline Font body()
{
    return {.family = FontFamily::Interface, .line_height = LineHeight::relative(1.4F)};
}
inline Font section_heading()
{
    return {.family = FontFamily::Interface, .weight = 700, .size = 18.0F, .line_height = LineHeight::absolute(21)};
}
// The same size and line height as menu_item, but bold at weight 700.
inline Font entry_name()
{
    return {.family = FontFamily::Interface, .weight = 700, .size = 14.0F, .line_height = LineHeight::absolute(21)};
}
// The only monospace style and the smallest text, at 10 in a line of 20.
inline Font command()
{
    return {.family = FontFamily::Monospace, .size = 10.0F, .line_height = LineHeight::absolute(20)};
}
// The largest heading after the page title.
inline Font empty_heading()
{
    return {.family = FontFamily::Interface, .weight = 700, .size = 24.0F, .line_height = LineHeight::absolute(36)};
}
inline Font empty_caption()
{
    return {.family = FontFamily::Interface, .size = 12.0F, .line_height = LineHeight::absolute(17)};
}
inline Font menu_item()
{
    return {.family = FontFamily::Interface, .size = 14.0F, .line_height = LineHeight::absolute(21)};
}

} // namespace razavov::text_style
