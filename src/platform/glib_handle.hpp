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

// A reference to a variant that is no longer floating.
using Variant = std::unique_ptr<GVariant, Release<g_variant_unref>>;

using MainContext = std::unique_ptr<GMainContext, Release<g_main_context_unref>>;

// A block GLib allocated for the caller to free: a string, or the array of
// a string vector whose strings stay borrowed.
template <typename T = gchar>
using Memory = std::unique_ptr<T, Release<g_free>>;

} // namespace razavov::glib
