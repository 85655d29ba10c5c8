/* The asset commands: status. */
#include "command_groups.hpp"
#include "command_support.hpp"

namespace kestrel::plugin {

namespace {

/* What opening found, with the ops that still need the user's decision counted again now. */
OpenReport status(const Library &library) {
    OpenReport report = library.open_report();
    report.recovery_required.clear();
    for (const auto &[id, op] : library.ops()) /* by id */
        if (op.state == OpState::RecoveryRequired)
            report.recovery_required.push_back(id);
    return report;
}

} // namespace

void register_asset_commands(CommandTable &table) {
    add_library_command(table, "status", AccessKind::Read, no_args,
                        [](const NoArgs &, Library &library) {
                            return answer(Result<OpenReport>(status(library)));
                        });
}

} // namespace kestrel::plugin
