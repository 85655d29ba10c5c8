/* The device register's commands. */
#include "command_groups.hpp"
#include "command_support.hpp"
#include "kestrel/bin_forms.hpp"
#include "kestrel/devices.hpp"

namespace kestrel::plugin {

namespace {

using args::Decoded;
using args::Fields;
using args::json;

struct SightedArgs {
    DeviceSighting sighting;
};
// The field readers write straight into `out`, and `finish` comes last in the chain, so the move
// happens after the sighting has been read.
Decoded<SightedArgs> decode_sighted(const json &a) {
    SightedArgs out;
    return Fields(a, "")
        .req("sighting", out.sighting, args::decode_device_sighting)
        .finish(std::move(out));
}

struct BindArgs {
    std::string family_id, model_id, name;
};
// All three arguments are required strings, and `device_bind` takes them in the order family,
// model, name. The compiler would not notice two of them swapped, here or in the call below.
Decoded<BindArgs> decode_bind(const json &a) {
    BindArgs out;
    return Fields(a, "")
        .req("familyId", out.family_id)
        .req("modelId", out.model_id)
        .req("name", out.name)
        .finish(std::move(out));
}

struct RenameArgs {
    std::string id, name;
};
Decoded<RenameArgs> decode_rename(const json &a) {
    RenameArgs out;
    return Fields(a, "").req("id", out.id).req("name", out.name).finish(std::move(out));
}

} // namespace

// The listing is registered as a read and the other three as writes. The kind only informs the
// access hook: reads and writes alike run under the one library mutex.
void register_device_commands(CommandTable &table) {
    add_library_command(
        table, "devices_list", AccessKind::Read, no_args, [](const NoArgs &, Library &library) {
            // The explicit `Result` selects the overload of `answer` that converts a vector item
            // by item, so an empty register answers an empty JSON array.
            return answer(Result<std::vector<DeviceInstance>>(devices_list(library)));
        });
    add_library_command(table, "device_sighted", AccessKind::Write, decode_sighted,
                        [](const SightedArgs &a, Library &library) {
                            return answer(device_sighted(library, a.sighting));
                        });
    add_library_command(table, "device_bind", AccessKind::Write, decode_bind,
                        [](const BindArgs &a, Library &library) {
                            return answer(device_bind(library, a.family_id, a.model_id, a.name));
                        });
    add_library_command(table, "device_rename", AccessKind::Write, decode_rename,
                        [](const RenameArgs &a, Library &library) {
                            return answer(device_rename(library, a.id, a.name));
                        });
}

} // namespace kestrel::plugin
