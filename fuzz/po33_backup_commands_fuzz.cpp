// The PO-33 commands that read a raw backup body (inspection, object bytes, sound export) on
// arbitrary bodies and headers. The first two bytes choose the kind and slot; the rest is the
// body. Every call must answer a result or an error object, never crash.
#include "commands/app_state.h"
#include "commands/command_table.h"
#include "po33/commands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace voltane::commands;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static CommandTable table;
    static AppState state;
    static const bool registered = (voltane::po33::register_commands(table, state, voltane::po33::LinkedLibrary{true}), true);
    (void)registered;
    if (size < 2) return 0;
    Request request;
    request.body_is_raw = true;
    request.body.assign(data + 2, data + size);
    request.set_header("po33-kind", std::to_string(data[0] & 1));
    request.set_header("po33-selector", std::to_string(data[1]));
    for (const char *name : {"po33_inspect", "po33_object_bytes", "po33_export_sound"}) {
        request.name = name;
        Response response = table.find(name)->handler(request, state);
        if (std::holds_alternative<TextError>(response)) std::abort(); // every failure is an error object
    }
    return 0;
}
