// The files compiled into the program: the Fluent resources, by path
// ("<language>/razavov.ftl"), sorted by path in byte order.
#pragma once

#include <span>
#include <string_view>

namespace razavov {

struct EmbeddedFile {
    std::string_view path;
    std::string_view content;
};

// Defined in a source generated at build time from the resource files.
std::span<const EmbeddedFile> embedded_files();

} // namespace razavov
