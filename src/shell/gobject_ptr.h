// Owning holders for GLib objects, so every reference taken is visibly released.
#pragma once

#include <glib-object.h>

#include <memory>

namespace voltane::shell {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr)
            g_object_unref(object);
    }
};

// Holds one reference to a GObject of type T.
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes an extra reference to `object` and holds it.
template <class T> GObjectPtr<T> retain(T *object) {
    return GObjectPtr<T>(static_cast<T *>(g_object_ref(object)));
}

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

} // namespace voltane::shell
