/*
** JSON forms of the requests and results of the recycle bin, the device register and app
** items, with the keys the front end sends and reads (camel case, enumerations in kebab case).
**
** Reading follows the stored records' rules: unknown keys are ignored, a missing required key
** or a value of the wrong type is `json` naming the key. Optional values may also be given as
** null. Writing leaves absent optional values out.
*/
#pragma once

#include "kestrel/app_items.hpp"
#include "kestrel/devices.hpp"
#include "kestrel/json_form.hpp"
#include "kestrel/recycle.hpp"

namespace kestrel {

template <> Result<CaptureRequest> from_json<CaptureRequest>(const Json &value);
template <> Result<SlotBank> from_json<SlotBank>(const Json &value);
template <> Result<RestoreContext> from_json<RestoreContext>(const Json &value);
template <> Result<LegacyEntry> from_json<LegacyEntry>(const Json &value);
template <> Result<AppItemRequest> from_json<AppItemRequest>(const Json &value);
template <> Result<DeviceSighting> from_json<DeviceSighting>(const Json &value);
template <> Result<AppOrigin> from_json<AppOrigin>(const Json &value);

Json to_json(const MemberInput &);
Json to_json(const CaptureRequest &);
Json to_json(const SlotBank &);
Json to_json(const RestoreContext &);
Json to_json(const LegacyEntry &);
Json to_json(const AppItemRequest &);
Json to_json(const DeviceSighting &);

/* Results: the plan tagged by `outcome`, the reports, and one legacy import's outcome. */
Json to_json(const RestorePlan &);
Json to_json(const BinDeleteReport &);
Json to_json(const PurgeReport &);
Json to_json(const LegacyResult &);

/* The error object the front end receives: {"code", "message"}. */
Json to_json(const Error &);

} // namespace kestrel
