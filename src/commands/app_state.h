// Long-lived state objects that commands receive by reference (the PO-33 upload table and take
// store, the library state, …). Each is created once at start-up, lives until the process ends
// and guards itself with its own mutex where it is mutable.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace voltane::commands {

class AppState {
  public:
    // Registers the one object of type T. Registering T twice keeps the first.
    template <class T, class... A> T &emplace(A &&...args) {
        std::lock_guard lock(mutex_);
        auto &slot = objects_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(std::forward<A>(args)...);
        return *std::static_pointer_cast<T>(slot);
    }

    // Registers `object` as the one T, where T is an interface that another area implements
    // (commands see the interface, the area that owns the object keeps it). Keeps the first.
    template <class T> void provide(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        auto &slot = objects_[std::type_index(typeid(T))];
        if (!slot) slot = std::move(object);
    }

    // The registered object of type T, or null when none was registered.
    template <class T> T *find() {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(std::type_index(typeid(T)));
        return found == objects_.end() ? nullptr : std::static_pointer_cast<T>(found->second).get();
    }

  private:
    std::mutex mutex_; // guards the map only, never the objects
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

} // namespace voltane::commands
