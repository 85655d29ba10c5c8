/*
 * Creates the library state inside the application state, then registers the five command
 * families, whose handlers find that state by type on each request; the library itself is opened
 * on first use.
 */
#include "kestrel/plugin/commands.hpp"

#include "command_groups.hpp"

namespace kestrel::plugin {

LibraryState &register_library_commands(voltane::commands::CommandTable &table,
                                        voltane::commands::AppState &state, LibraryConfig config) {
    LibraryState &library = state.emplace<LibraryState>(std::move(config));
    register_journal_commands(table);
    register_device_commands(table);
    register_asset_commands(table);
    register_recycle_commands(table);
    register_save_copy_commands(table);
    return library;
}

} // namespace kestrel::plugin
