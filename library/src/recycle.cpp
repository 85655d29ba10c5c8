/*
** Recycle-bin entries.
*/
#include "kestrel/ids.hpp"
#include "kestrel/library.hpp"

namespace kestrel {

RecycleEntry Library::new_entry(std::string kind, std::string name, EntryBody body) const {
    const Millis at = now();
    RecycleEntry entry;
    entry.id = new_uuid();
    entry.kind = std::move(kind);
    entry.name = std::move(name);
    entry.deleted_at = at;
    entry.expires_at = saturating_add(at, thirty_days_ms);
    entry.body = std::move(body);
    return entry;
}

} // namespace kestrel
