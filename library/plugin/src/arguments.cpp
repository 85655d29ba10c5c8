#include "arguments.hpp"

namespace kestrel::plugin::args {

using voltane::fail;

Decoded<voltane::Unit> object_at(const json &value, std::string_view expected,
                                 std::string_view path) {
    return voltane::commands::expect_object(value, expected, path);
}

Decoded<Json> decode_any(const json &value, std::string_view) { return Json(value); }

Decoded<OpState> decode_resolution(const json &value, std::string_view path) {
    auto state = decode_enum<OpState>(value, path);
    if (state && !is_settled(*state))
        return fail(voltane::commands::invalid_value(value, "one of `committed`, `interrupted`",
                                                      path));
    return state;
}

Decoded<RestoreTarget> decode_restore_target(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a restore target {locator?, slot?}", path); !object)
        return fail(object.error());
    RestoreTarget target;
    return Fields(value, path)
        .opt("locator", target.locator)
        .opt("slot", target.slot)
        .finish(std::move(target));
}

Decoded<OpBegin> decode_op_begin(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an operation to begin", path); !object)
        return fail(object.error());
    OpBegin begin;
    return Fields(value, path)
        .req("kind", begin.kind, decode_enum<OpKind>)
        .req("destructive", begin.destructive)
        .opt("assetId", begin.asset_id)
        .opt("entryId", begin.entry_id)
        .opt("deviceInstanceId", begin.device_instance_id)
        .opt("target", begin.target, decode_restore_target)
        .opt("detail", begin.detail, decode_any)
        .finish(std::move(begin));
}

} // namespace kestrel::plugin::args
