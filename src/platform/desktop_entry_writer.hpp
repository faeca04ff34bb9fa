// The desktop-entry writer: values escaped so that a reader gets back
// exactly the text written, and no file name can change what the desktop runs.
#pragma once

#include <string>
#include <string_view>

namespace razavov {

// A desktop-entry string value: backslash, line feed, tab and carriage
// return written as their escapes, and a leading blank as "\s".
std::string desktop_string_value(std::string_view text);

// `text` as one argument of an "Exec" value, string escapes included: "%"
// doubled, and quoted when it holds a character the shell would act on.
std::string desktop_exec_argument(std::string_view text);

} // namespace razavov
