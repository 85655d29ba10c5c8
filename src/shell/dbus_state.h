// A connection to the user's session message bus, opened at start-up and held for the life of
// the process. Empty when no session bus could be reached; nothing else depends on it.
#pragma once

#include <dbus/dbus.h>

namespace voltane::shell {

class DbusState {
  public:
    DbusState() = default;
    ~DbusState();
    DbusState(const DbusState &) = delete;
    DbusState &operator=(const DbusState &) = delete;

    // Connects; a failure leaves the state empty and is not reported.
    void connect();
    bool connected() const { return connection_ != nullptr; }

  private:
    DBusConnection *connection_ = nullptr;
};

} // namespace voltane::shell
