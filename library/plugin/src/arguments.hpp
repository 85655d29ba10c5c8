/*
** Decoders for the library commands' arguments, built on the command core's decoders so every
** refusal names the field at fault by its path ("begin.target.slot") and reaches the page as the
** same plain string as any other argument error.
*/
#pragma once

#include "kestrel/asset_types.hpp"
#include "kestrel/bin_types.hpp"
#include "kestrel/types.hpp"

#include "commands/json_decode.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::plugin::args {

using voltane::commands::Decoder;
using voltane::commands::json;
template <class T> using Decoded = voltane::Result<T>;

/*
** Reads the fields of one JSON object found at `path` ("" for the top-level arguments), in the
** order they are asked for, and keeps the first failure; `finish` then yields the record built
** from them or that failure.
*/
class Fields {
  public:
    Fields(const json &object, std::string_view path) : object_(object), path_(path) {}

    /* A required field, read with `decode` or, for plain types, the command core's own. */
    template <class T> Fields &req(std::string_view key, T &out, Decoder<T> decode) {
        if (error_)
            return *this;
        auto value = voltane::commands::decode_field<T>(object_, path_, key, decode);
        if (value)
            out = std::move(*value);
        else
            error_ = value.error();
        return *this;
    }
    template <class T> Fields &req(std::string_view key, T &out) {
        return req<T>(key, out, voltane::commands::DefaultDecoder<T>::decode);
    }

    /* An optional field: absent or null leaves `out` as it is (its default, or absent). */
    template <class T> Fields &opt(std::string_view key, T &out, Decoder<T> decode) {
        if (error_)
            return *this;
        auto value = voltane::commands::decode_optional_field<T>(object_, path_, key, decode);
        if (!value)
            error_ = value.error();
        else if (*value)
            out = std::move(**value);
        return *this;
    }
    template <class T> Fields &opt(std::string_view key, T &out) {
        return opt<T>(key, out, voltane::commands::DefaultDecoder<T>::decode);
    }
    template <class T> Fields &opt(std::string_view key, std::optional<T> &out, Decoder<T> decode) {
        if (error_)
            return *this;
        auto value = voltane::commands::decode_optional_field<T>(object_, path_, key, decode);
        if (value)
            out = std::move(*value);
        else
            error_ = value.error();
        return *this;
    }
    template <class T> Fields &opt(std::string_view key, std::optional<T> &out) {
        return opt<T>(key, out, voltane::commands::DefaultDecoder<T>::decode);
    }

    template <class T> Decoded<T> finish(T value) const {
        if (error_)
            return voltane::fail(*error_);
        return value;
    }

  private:
    const json &object_;
    std::string path_;
    std::optional<std::string> error_;
};

/* Refuses a value that is not an object, describing what was expected. */
Decoded<voltane::Unit> object_at(const json &value, std::string_view expected,
                                 std::string_view path);

/* "one of `a`, `b`, `c`" for the JSON spellings of E. */
template <class E> std::string spellings() {
    std::string out = "one of ";
    const auto &names = EnumNames<E>::json;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? ", `" : "`") + std::string(names[i]) + "`";
    return out;
}

/* An enumeration by its JSON spelling. */
template <class E> Decoded<E> decode_enum(const json &value, std::string_view path) {
    if (!value.is_string())
        return voltane::fail(voltane::commands::invalid_type(value, "a string", path));
    if (auto known = from_json_name<E>(value.get<std::string>()))
        return *known;
    return voltane::fail(voltane::commands::invalid_value(value, spellings<E>(), path));
}

/* Any JSON value, kept as it is. */
Decoded<Json> decode_any(const json &value, std::string_view path);

/* "committed" or "interrupted": how the user settles an op that needed recovery. */
Decoded<OpState> decode_resolution(const json &value, std::string_view path);

/* An array whose elements `element` decodes, each at "path[i]". */
template <class T, Decoder<T> element>
Decoded<std::vector<T>> decode_list(const json &value, std::string_view path) {
    return voltane::commands::decode_array<T>(value, path, element);
}

Decoded<RestoreTarget> decode_restore_target(const json &value, std::string_view path);
Decoded<OpBegin> decode_op_begin(const json &value, std::string_view path);

Decoded<KindRegistration> decode_kind(const json &value, std::string_view path);
/* {"file": path} | {"move": path} | {"staged": upload id}; the first of the three keys that
** holds a string decides. Any other value is refused with "data did not match any variant of
** untagged enum MemberSource", followed like every other refusal by " for `{path}`". */
Decoded<MemberSource> decode_member_source(const json &value, std::string_view path);
Decoded<MemberInput> decode_member_input(const json &value, std::string_view path);
Decoded<ImportRequest> decode_import_request(const json &value, std::string_view path);
Decoded<AssetQuery> decode_asset_query(const json &value, std::string_view path);
Decoded<AssetUpdate> decode_asset_update(const json &value, std::string_view path);

Decoded<CaptureRequest> decode_capture_request(const json &value, std::string_view path);
Decoded<RestoreContext> decode_restore_context(const json &value, std::string_view path);
Decoded<AppItemRequest> decode_app_item_request(const json &value, std::string_view path);
/* A legacy item, its body told by `type`: "app-item" with `origin`, or "device-capture" with
** `deviceInstanceId` and `restoreTarget`. */
Decoded<LegacyEntry> decode_legacy_entry(const json &value, std::string_view path);
Decoded<DeviceSighting> decode_device_sighting(const json &value, std::string_view path);

} // namespace kestrel::plugin::args
