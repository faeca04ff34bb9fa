// Where C code calls ours: signal handlers, idle sources, the application's
// hooks. An exception must not unwind through GLib's frames, so each such
// entry runs its body through `guarded`, which logs what was thrown, with
// the place it was thrown from, and returns.
#pragma once

#include <glib.h>

#include <exception>
#include <utility>

namespace razavov::toolkit {

// Logs the exception being handled as a critical warning.
inline void log_exception(const char* where) noexcept
{
    try {
        throw;
    } catch (const std::exception& error) {
        g_critical("%s: %s", where, error.what());
    } catch (...) {
        g_critical("%s: an exception that is not a std::exception", where);
    }
}

// Runs `body`; what it throws is logged and goes no further. Returns
// whether it ran to the end.
template <class Body>
bool guarded(const char* where, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        log_exception(where);
        return false;
    }
}

} // namespace razavov::toolkit
