#include "shell/dbus_state.h"

namespace voltane::shell {

void DbusState::connect() {
    DBusError error;
    dbus_error_init(&error);
    // A private connection: nothing else in the process can close it behind our back.
    connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    // libdbus would otherwise end the whole process when the bus goes away.
    if (connection_ != nullptr)
        dbus_connection_set_exit_on_disconnect(connection_, FALSE);
}

DbusState::~DbusState() {
    if (connection_ == nullptr)
        return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
}

} // namespace voltane::shell
