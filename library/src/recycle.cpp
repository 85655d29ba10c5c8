/*
** Recycle-bin entries: making, listing and pinning them, and deleting them for good.
*/
#include "kestrel/recycle.hpp"

#include "bin_rules.hpp"
#include "kestrel/ids.hpp"

#include <algorithm>

namespace kestrel {

// Only builds the entry; the caller has to store it. Both times come from one clock reading, and
// the addition saturates so that a huge clock value can't wrap into an early expiry.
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

std::vector<RecycleEntry> recycle_list(const Library &library) {
    std::vector<RecycleEntry> list;
    for (const auto &[id, entry] : library.entries())
        list.push_back(entry);
    // Newest first. Equal times fall back to the id, which keeps the order the same from call to
    // call.
    std::sort(list.begin(), list.end(), [](const RecycleEntry &a, const RecycleEntry &b) {
        return a.deleted_at != b.deleted_at ? a.deleted_at > b.deleted_at : a.id < b.id;
    });
    return list;
}

Result<RecycleEntry> recycle_pin(Library &library, std::string_view entry_id, bool pinned) {
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    // The change is made on a local copy and written through put_entry. Pinning keeps an entry out
    // of recycle_empty and purge_expired; recycle_delete doesn't consult it.
    entry.pinned = pinned;
    KESTREL_TRY(library.put_entry(entry));
    return entry;
}

Error undo_window_passed() {
    return Error::make(ErrorCode::LibraryLocked, "the undo window has passed");
}

// Deletes exactly the entries given, without asking whether they are held or pinned; callers sort
// that out first. An empty list returns an empty report and journals nothing.
Result<BinDeleteReport> bin_delete(Library &library, std::vector<std::string> entry_ids) {
    BinDeleteReport report;
    std::sort(entry_ids.begin(), entry_ids.end());
    if (entry_ids.empty())
        return report;

    std::vector<std::string> hashes;
    // Every entry is looked up before the op is journalled, so one unknown id fails the call with
    // nothing removed.
    for (const std::string &id : entry_ids) {
        KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, id));
        for (const Member &member : entry_members(entry))
            hashes.push_back(member.hash);
    }
    // std::unique drops only neighbouring repeats, hence the sort. Two entries holding b, a and a
    // give a, a, b and then a, b.
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());

    /* The op lists everything it will remove before anything goes, so that recovery can finish
    ** the deletion from the journal alone. */
    Op op = library.new_op(OpKind::BinDelete, std::nullopt, std::nullopt);
    op.detail = Json::object();
    op.detail["entryIds"] = entry_ids;
    op.detail["objects"] = hashes;
    KESTREL_TRY(library.put_op(op));

    // The steps run in a lambda so that a failure in any of them reaches the single recovery check
    // below.
    Status done = [&]() -> Status {
        KESTREL_TRY(library.op_move(op, OpState::Writing));
        // Entries go before objects, as in recover_local. A stop in between leaves objects without
        // an entry, not entries whose content is gone.
        for (const std::string &id : entry_ids)
            KESTREL_TRY(library.drop_entry(id));
        KESTREL_TRY_LET(RemovedObjects removed, library.remove_unreferenced(hashes));
        report.objects_removed = removed.count;
        report.bytes_freed = removed.bytes;
        return library.op_move(op, OpState::Committed);
    }();
    // If recovery brought the op to committed, the deletion counts as done and the error is
    // dropped.
    if (!done && !bin::recovered_committed(library, op.id, done.error()))
        return std::move(done).error();
    report.deleted = std::move(entry_ids);
    return report;
}

Result<BinDeleteReport> recycle_delete(Library &library, std::string_view entry_id) {
    KESTREL_TRY(bin::find_entry(library, entry_id));
    // With an unreadable journal there is no telling which entries an op still needs, so each one
    // is treated as in use.
    if (bin::journal_unreadable(library) || library.held_entries().contains(std::string(entry_id)))
        return bin::entry_in_use(entry_id);
    return bin_delete(library, {std::string(entry_id)});
}

Result<BinDeleteReport> recycle_empty(Library &library,
                                      const std::optional<std::vector<std::string>> &entry_ids) {
    std::set<std::string> ids;
    // No list means the whole bin, while a list that is present but empty means nothing. The set
    // folds repeated ids, so each is reported once.
    if (entry_ids) {
        ids.insert(entry_ids->begin(), entry_ids->end());
    } else {
        for (const auto &[id, entry] : library.entries())
            ids.insert(id);
    }

    BinDeleteReport report;
    std::vector<std::string> doomed;
    const std::set<std::string> held = library.held_entries();
    const bool journal_unreadable = bin::journal_unreadable(library);
    // The first matching test decides: an entry both held and pinned is reported as held only.
    for (const std::string &id : ids) {
        auto it = library.entries().find(id);
        if (it == library.entries().end())
            report.not_found.push_back(id);
        else if (journal_unreadable || held.contains(id))
            report.held.push_back(id);
        else if (it->second.pinned)
            report.pinned.push_back(id);
        else
            doomed.push_back(id);
    }
    KESTREL_TRY_LET(BinDeleteReport deleted, bin_delete(library, std::move(doomed)));
    report.deleted = std::move(deleted.deleted);
    report.objects_removed = deleted.objects_removed;
    report.bytes_freed = deleted.bytes_freed;
    return report;
}

Result<PurgeReport> purge_expired(Library &library) {
    const Millis at = library.now();
    std::vector<std::string> due;
    // Due ids are collected first, because dropping entries while walking the map could invalidate
    // the iterator.
    for (const auto &[id, entry] : library.entries()) {
        // An expiry brought in by import wins; otherwise it is worked out from deleted_at, and the
        // entry's expires_at isn't read. An entry is due from the exact millisecond of expiry.
        const Millis expiry = entry.import_expires_at
                                  ? *entry.import_expires_at
                                  : saturating_add(entry.deleted_at, thirty_days_ms);
        if (!entry.pinned && at >= expiry)
            due.push_back(id);
    }

    PurgeReport report;
    const std::set<std::string> held = library.held_entries();
    const bool journal_unreadable = bin::journal_unreadable(library);
    for (const std::string &id : due) {
        if (journal_unreadable || held.contains(id)) {
            report.held.push_back(id);
            continue;
        }
        // Each drop stands alone, with no op journalled around the loop. A failure returns the
        // error in place of the report, though earlier entries are already gone.
        KESTREL_TRY(library.drop_entry(id));
        report.purged.push_back(id);
    }
    return report;
}

} // namespace kestrel
