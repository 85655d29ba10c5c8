/*
** JSON forms of the asset operations' results, keys as the command surface names them.
**
** The requests are read with `from_json<T>` of json_form.hpp, which is available for
** `ImportRequest`, `ProvenanceInput`, `AssetQuery` and `AssetUpdate` (as well as
** `KindRegistration` and `MemberInput`).
*/
#pragma once

#include "kestrel/asset_types.hpp"
#include "kestrel/json_form.hpp"

namespace kestrel {

/* {"asset": manifest, "renamedFrom"?: name}. */
Json to_json(const AssetResult &);
/* {"items": [manifest, ...], "total": n}. */
Json to_json(const AssetPage &);
/* {"id": upload id, "bytes": n}. */
Json to_json(const StagedUpload &);
/* {"files": [path, ...]}. */
Json to_json(const ExportResult &);

} // namespace kestrel
