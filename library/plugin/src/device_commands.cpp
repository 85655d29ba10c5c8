/* The device register's commands. */
#include "command_groups.hpp"
#include "command_support.hpp"

#include <algorithm>

namespace kestrel::plugin {

namespace {

/* Every stored device, oldest first; devices made in the same millisecond by id. */
std::vector<DeviceInstance> devices_list(const Library &library) {
    std::vector<DeviceInstance> list;
    for (const auto &[id, device] : library.devices())
        list.push_back(device);
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a.created_at < b.created_at;
    });
    return list;
}

} // namespace

void register_device_commands(CommandTable &table) {
    add_library_command(table, "devices_list", AccessKind::Read, no_args,
                        [](const NoArgs &, Library &library) {
                            return answer(Result<std::vector<DeviceInstance>>(devices_list(library)));
                        });
}

} // namespace kestrel::plugin
