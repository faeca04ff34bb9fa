// Binds the effects to the clients that perform them.
#include "app/effects.hpp"

namespace razavov::effects {

// Until the session-bus and portal clients are part of the build, both
// effects do nothing and the script job answers Noop, as a failed chooser
// would.
void show_in_file_manager(const std::filesystem::path&) {}

std::function<Message()> add_script_job(ScriptChooser, AutostartLocation)
{
    return [] { return Message{Noop{}}; };
}

} // namespace razavov::effects
