// Owning handles for GLib references: each gives its reference back exactly
// once, on every path out of a scope, and cannot be copied by mistake.
#pragma once

#include <memory>

#include <glib-object.h>

namespace razavov::glib {

// Gives the pointer a handle holds to `release`.
template <auto release>
struct Release {
    template <typename T>
    void operator()(T* pointer) const
    {
        release(pointer);
    }
};

// A reference to a GObject or to any type derived from it.
template <typename T>
using Object = std::unique_ptr<T, Release<g_object_unref>>;

// A reference of the handle's own to `object`, which the caller keeps too.
template <typename T>
Object<T> ref(T* object)
{
    return Object<T>(static_cast<T*>(g_object_ref(object)));
}

// A reference to `object` that takes over its floating reference if it has
// one, as a new widget does, and adds one otherwise.
template <typename T>
Object<T> sink(T* object)
{
    return Object<T>(static_cast<T*>(g_object_ref_sink(object)));
}

// A reference to a variant that is no longer floating.
using Variant = std::unique_ptr<GVariant, Release<g_variant_unref>>;

using MainContext = std::unique_ptr<GMainContext, Release<g_main_context_unref>>;

// A block GLib allocated for the caller to free: a string, or the array of
// a string vector whose strings stay borrowed.
template <typename T = gchar>
using Memory = std::unique_ptr<T, Release<g_free>>;

} // namespace razavov::glib
