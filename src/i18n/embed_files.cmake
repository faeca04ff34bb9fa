# Writes a C++ source that holds the given files as constant data.
#   ROOT    the folder the file names are relative to
#   FILES   the file names, separated by "|"
#   OUTPUT  the source to write
# Every byte is written as a hex escape, so the data is the file exactly,
# whatever bytes it holds.
string(REPLACE "|" ";" files "${FILES}")
list(SORT files)

set(body "")
set(table "")
set(index 0)
foreach(name IN LISTS files)
  file(READ "${ROOT}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Sixteen bytes a line, each line one string literal.
  string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" hex "${hex}")
  string(REGEX REPLACE "([^\n]+)" "    \"\\1\"" hex "${hex}")
  if(size EQUAL 0)
    set(hex "    \"\"")
  endif()
  string(APPEND body "constexpr char file_${index}[] =\n${hex};\n\n")
  string(APPEND table "    {\"${name}\", {file_${index}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated at build time from the Fluent resources; edit those instead.
#include \"i18n/embedded_files.hpp\"

namespace razavov {
namespace {

${body}constexpr EmbeddedFile files[] = {
${table}};

} // namespace

std::span<const EmbeddedFile> embedded_files()
{
    return files;
}

} // namespace razavov
")
file(WRITE "${OUTPUT}" "${source}")
