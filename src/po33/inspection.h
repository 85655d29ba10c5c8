// The summary of a backup the interface shows before the user opens its objects: packet count,
// body size, and for every present pattern and sound its size, packet count and whether it was
// selected again; sounds also show their provisional header.
#pragma once

#include "po/po33_backup.h"

#include <nlohmann/json.hpp>

namespace voltane::po33 {

// {"packetCount", "bodyBytes", "objectsOk", "patterns": [...], "sounds": [...]}, keys in that
// order. The object lists are empty when the backup's objects break the object rules.
nlohmann::ordered_json inspect(const po33_backup *backup);

} // namespace voltane::po33
