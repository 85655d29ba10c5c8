/*
** JSON forms of the recycle bin's, app items' and device register's requests and results
** (bin_types.hpp), with the keys the front end sends and reads: camel case, enumerations in
** kebab case, absent optional values left out.
**
** The requests are decoded from the command arguments by the library plug-in
** (plugin/src/arguments.cpp); the library itself only writes them. The writers of the requests
** here let tests and tools build requests as JSON, and give the plug-in's decoders their round
** trip.
*/
#pragma once

#include "kestrel/bin_types.hpp"
#include "kestrel/json_form.hpp"

namespace kestrel {

/* {"path", "role", "source": {"file" | "move" | "staged": value}}. */
Json to_json(const MemberInput &);
Json to_json(const CaptureRequest &);
Json to_json(const SlotBank &);
Json to_json(const RestoreContext &);
Json to_json(const LegacyEntry &);
Json to_json(const AppItemRequest &);
Json to_json(const DeviceSighting &);

/* The plan tagged by `outcome`, with only the keys its outcome carries. */
Json to_json(const RestorePlan &);
Json to_json(const BinDeleteReport &);
Json to_json(const PurgeReport &);
Json to_json(const LegacyResult &);

/* The error object the front end receives: {"code", "message"}. */
Json to_json(const Error &);

} // namespace kestrel
