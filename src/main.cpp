// The process entry: the C locale, the interface language, the window
// settings, then the toolkit's loop runs the program until the window closes.
#include <clocale>
#include <iostream>

#include "app/program.hpp"
#include "i18n/translation.hpp"
#include "platform/fluent.hpp"
#include "toolkit/gtk/runtime.hpp"

int main()
{
    // Once, before the toolkit or any thread starts: setlocale is not safe
    // beside other threads, and the message catalogues that translate entry
    // names follow this locale for the rest of the run.
    std::setlocale(LC_ALL, "");
    razavov::apply_languages(razavov::fluent::desktop_requested_languages());

    if (const auto error = razavov::toolkit::run<razavov::RazavovProgram>(razavov::RazavovProgram::settings())) {
        std::cerr << "Error: " << error->description << "\n";
        return 1;
    }
    return 0;
}
