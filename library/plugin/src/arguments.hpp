/*
** Decoders for the library commands' arguments, built on the command core's decoders so every
** refusal names the field at fault by its path ("begin.target.slot") and reaches the page as the
** same plain string as any other argument error.
*/
#pragma once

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

    /* A required field. */
    template <class T> Fields &req(std::string_view key, T &out, Decoder<T> decode = nullptr) {
        if (error_)
            return *this;
        auto value = voltane::commands::decode_field<T>(object_, path_, key, pick(decode));
        if (value)
            out = std::move(*value);
        else
            error_ = value.error();
        return *this;
    }

    /* An optional field: absent or null leaves `out` as it is (absent, or its default). */
    template <class T> Fields &opt(std::string_view key, T &out, Decoder<T> decode = nullptr) {
        if (error_)
            return *this;
        auto value = voltane::commands::decode_optional_field<T>(object_, path_, key, pick(decode));
        if (!value)
            error_ = value.error();
        else if (*value)
            out = std::move(**value);
        return *this;
    }
    template <class T>
    Fields &opt(std::string_view key, std::optional<T> &out, Decoder<T> decode = nullptr) {
        if (error_)
            return *this;
        auto value = voltane::commands::decode_optional_field<T>(object_, path_, key, pick(decode));
        if (value)
            out = std::move(*value);
        else
            error_ = value.error();
        return *this;
    }

    template <class T> Decoded<T> finish(T value) const {
        if (error_)
            return voltane::fail(*error_);
        return value;
    }

  private:
    /* The given decoder, or the command core's own for plain types. */
    template <class T> static Decoder<T> pick(Decoder<T> decode) {
        if constexpr (requires { voltane::commands::DefaultDecoder<T>::decode; }) {
            if (!decode)
                return voltane::commands::DefaultDecoder<T>::decode;
        }
        return decode;
    }

    const json &object_;
    std::string path_;
    std::optional<std::string> error_;
};

/* Refuses a value that is not an object, describing what was expected. */
Decoded<voltane::Unit> object_at(const json &value, std::string_view expected, std::string_view path);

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

Decoded<RestoreTarget> decode_restore_target(const json &value, std::string_view path);
Decoded<OpBegin> decode_op_begin(const json &value, std::string_view path);

} // namespace kestrel::plugin::args
