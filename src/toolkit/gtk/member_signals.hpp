// Signals of GLib objects handled by a member function of the object that
// listens, and let go again by that object, so that none of them outlives it.
#pragma once

#include <glib-object.h>

#include "platform/glib_handle.hpp"
#include "toolkit/gtk/boundary.hpp"

namespace razavov::toolkit {

// Calls `(self->*Method)()` on each emission of `signal` by `instance`,
// after its default handler when `after`.
template <auto Method, class Self>
void on_signal(gpointer instance, const char* signal, Self* self, bool after = false)
{
    const auto flags = static_cast<GConnectFlags>(G_CONNECT_SWAPPED | (after ? G_CONNECT_AFTER : 0));
    g_signal_connect_data(instance, signal, G_CALLBACK(+[](gpointer listener) {
                              guarded("following a widget", [listener] { (static_cast<Self*>(listener)->*Method)(); });
                          }),
                          self, nullptr, flags);
}

// Lets go of `object` and of every handler `self` connected to it.
template <class T>
void let_go(glib::Object<T>& object, gpointer self)
{
    if (object) {
        g_signal_handlers_disconnect_by_data(object.get(), self);
        object.reset();
    }
}

} // namespace razavov::toolkit
