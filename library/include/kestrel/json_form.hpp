/*
** The JSON forms of the library's records.
**
** Stored records are one JSON object each, keys in a fixed order, two-space indentation, no
** trailing newline. Reading is strict where it matters and lenient where it helps upgrades:
** unknown keys are ignored, but a key given twice, a missing required key or a value of the
** wrong type makes the record unreadable.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/types.hpp"

#include <string>
#include <string_view>

namespace kestrel {

/*
** Parses `text` as JSON, refusing any object that names a key twice (a plain parser would
** silently keep one of the two values). Failure: `json` with the parser's explanation.
*/
Result<Json> parse_json_strict(std::string_view text);

/*
** Serialises `value` in the stored form: two-space indentation, members on their own lines, no
** trailing newline. Fails with `json` when a string is not valid UTF-8.
*/
Result<std::string> dump_record(const Json &value);

Json to_json(const Member &);
Json to_json(const Provenance &);
Json to_json(const AssetManifest &);
Json to_json(const RestoreTarget &);
Json to_json(const DeviceCapture &);
Json to_json(const AppOrigin &);
Json to_json(const AppItem &);
Json to_json(const RecycleEntry &);
Json to_json(const MoveRecord &);
Json to_json(const OpTransition &);
Json to_json(const Op &);
Json to_json(const DeviceInstance &);
Json to_json(const LegacyMarker &);
Json to_json(const LibraryInfo &);
Json to_json(const OpenReport &);
Json to_json(const GcReport &);

/*
** Reads a `T` from a parsed JSON value. Available for the records the library reads back from
** its own files: `AssetManifest`, `RecycleEntry`, `Op`, `DeviceInstance`, `LegacyMarker` and
** `LibraryInfo`. Failure: `json` naming the offending key. The requests of the command surface
** are not read here: the library plug-in decodes them from the command arguments
** (plugin/src/arguments.cpp), naming the argument path at fault.
*/
template <class T> Result<T> from_json(const Json &value);

/* `parse_json_strict` followed by `from_json<T>`. */
template <class T> Result<T> parse_record(std::string_view text) {
    KESTREL_TRY_LET(Json value, parse_json_strict(text));
    return from_json<T>(value);
}

} // namespace kestrel
