/*
** JSON forms of the asset operations' results, keys as the command surface names them.
**
** The requests of asset_types.hpp are not read here: the library plug-in decodes them from the
** command arguments (plugin/src/arguments.cpp), naming the argument path at fault.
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
