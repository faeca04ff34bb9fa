// The process entry: the interface language, the window settings, then the
// toolkit's loop runs the program until the window closes.
#include <iostream>

#include "app/program.hpp"
#include "i18n/translation.hpp"
#include "platform/fluent.hpp"
#include "toolkit/runtime.hpp"

int main()
{
    razavov::apply_languages(razavov::fluent::desktop_requested_languages());

    if (const auto error = razavov::toolkit::run<razavov::RazavovProgram>(razavov::RazavovProgram::settings())) {
        std::cerr << "Error: " << error->description << "\n";
        return 1;
    }
    return 0;
}
