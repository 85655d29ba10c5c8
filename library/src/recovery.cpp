/*
** Crash recovery: bringing each unsettled op to a settled state (or flagging it for the user)
** from what the record files on disk say, at open and right after a failure.
*/
#include "kestrel/library.hpp"
#include "kestrel/json_form.hpp"
#include "text.hpp"

namespace kestrel {

/* What recovery decided for one op, before the decision is written. */
struct RecoveryOutcome {
    OpState state = OpState::Interrupted;
    std::string label; /* names the failures, e.g. "members that don't verify" */
    std::vector<std::string> failures;
    std::optional<std::string> left_in_place;
};

namespace {

constexpr std::string_view members_label = "members that don't verify";
constexpr std::string_view put_back_label = "files not yet put back";
constexpr std::string_view unreadable_label = "records that can't be read";

std::vector<std::string> hashes_of(const std::vector<Member> &members) {
    std::vector<std::string> hashes;
    for (const Member &member : members)
        add_once(hashes, member.hash);
    return hashes;
}

/*
** Re-reads the record `id` of kind T. A damaged record is not something recovery may decide
** on: the op is flagged ("recovery-required") and the result is empty, as for a missing
** record; `damaged` tells the two apart. File-system failures are returned.
*/
template <class T>
Result<std::optional<T>> reread(const Library &library, const std::optional<std::string> &id,
                                RecoveryOutcome &outcome, bool &damaged) {
    damaged = false;
    if (!id)
        return std::optional<T>();
    auto record = library.read_record<T>(*id);
    if (!record && record.error().code == ErrorCode::Corrupt) {
        damaged = true;
        outcome.state = OpState::RecoveryRequired;
        outcome.label = unreadable_label;
        outcome.failures.push_back(record.error().message);
        return std::optional<T>();
    }
    return record;
}

/* Settles by whether every member still verifies. */
void judge_members(RecoveryOutcome &outcome, std::vector<std::string> failures) {
    outcome.failures = std::move(failures);
    outcome.state = outcome.failures.empty() ? OpState::Committed : OpState::RecoveryRequired;
    outcome.label = members_label;
}

} // namespace

/*
** Local ops are judged by the records on disk, whatever state they were found in:
**   import / capture      record written → committed if its objects verify; else interrupted
**   delete-to-bin         entry written → finish removing the asset; else interrupted
**   restore-from-bin      asset written → finish removing the entry; else interrupted
**   bin-delete            always finished: remove the listed entries and their objects
**   app-restore           entry gone → committed; still there → interrupted
**   bin-app-item, legacy  see recover_moves
*/
Status Library::recover_local(Op &op, RecoveryOutcome &outcome) {
    bool damaged = false;
    switch (op.kind) {
    case OpKind::Import: {
        KESTREL_TRY_LET(auto asset, reread<AssetManifest>(*this, op.asset_id, outcome, damaged));
        if (damaged || !asset)
            return {};
        assets_[asset->id] = *asset;
        op.objects = hashes_of(asset->members);
        judge_members(outcome, member_failures(asset->members));
        return {};
    }
    case OpKind::Capture: {
        KESTREL_TRY_LET(auto entry, reread<RecycleEntry>(*this, op.entry_id, outcome, damaged));
        if (damaged || !entry)
            return {};
        entries_[entry->id] = *entry;
        op.objects = hashes_of(entry_members(*entry));
        judge_members(outcome, member_failures(entry_members(*entry)));
        return {};
    }
    case OpKind::DeleteToBin: {
        KESTREL_TRY_LET(auto entry, reread<RecycleEntry>(*this, op.entry_id, outcome, damaged));
        if (damaged || !entry)
            return {}; /* the asset was never removed */
        entries_[entry->id] = *entry;
        if (op.asset_id)
            KESTREL_TRY(drop_asset(*op.asset_id));
        outcome.state = OpState::Committed;
        return {};
    }
    case OpKind::RestoreFromBin: {
        KESTREL_TRY_LET(auto asset, reread<AssetManifest>(*this, op.asset_id, outcome, damaged));
        if (damaged || !asset)
            return {};
        assets_[asset->id] = *asset;
        if (op.entry_id)
            KESTREL_TRY(drop_entry(*op.entry_id));
        outcome.state = OpState::Committed;
        return {};
    }
    case OpKind::BinDelete: {
        for (const std::string &id : detail_list(op.detail, "entryIds"))
            if (record_file(id))
                KESTREL_TRY(drop_entry(id));
        KESTREL_TRY(remove_unreferenced(detail_list(op.detail, "objects")));
        outcome.state = OpState::Committed;
        return {};
    }
    case OpKind::AppRestore: {
        KESTREL_TRY_LET(auto entry, reread<RecycleEntry>(*this, op.entry_id, outcome, damaged));
        if (damaged)
            return {};
        if (entry) {
            outcome.state = OpState::Interrupted;
        } else {
            if (op.entry_id)
                entries_.erase(*op.entry_id);
            outcome.state = OpState::Committed;
        }
        return {};
    }
    case OpKind::BinAppItem:
    case OpKind::LegacyImport:
        return recover_moves(op, outcome);
    default:
        return {};
    }
}

/*
** An op that moved files into the store. If its entry was written, the content is safe: the
** moved sources that are unchanged are deleted and the op is committed. If not, every moved
** file is put back where it came from (or beside a newer file there).
*/
Status Library::recover_moves(Op &op, RecoveryOutcome &outcome) {
    bool damaged = false;
    KESTREL_TRY_LET(auto entry, reread<RecycleEntry>(*this, op.entry_id, outcome, damaged));
    if (damaged)
        return {};
    if (entry) {
        entries_[entry->id] = *entry;
        op.objects = hashes_of(entry_members(*entry));
        judge_members(outcome, member_failures(entry_members(*entry)));
        if (outcome.state != OpState::Committed)
            return {};
        if (op.kind == OpKind::LegacyImport && entry->legacy_key)
            KESTREL_TRY(ensure_marker(*entry->legacy_key, entry->id));
        std::vector<std::string> left = remove_moved_sources(op);
        if (!left.empty())
            outcome.left_in_place = "left in place: " + join(left, "; ");
        return {};
    }
    for (const MoveRecord &move : op.moves)
        if (Status back = put_back(op, move); !back)
            outcome.failures.push_back(move.from + ": " + back.error().message);
    outcome.state = outcome.failures.empty() ? OpState::Interrupted : OpState::RecoveryRequired;
    outcome.label = put_back_label;
    return {};
}

Result<std::optional<RecoveredOp>> Library::recover_op(Op op,
                                                       std::optional<std::string> error_text) {
    const OpState found = op.state;
    RecoveryOutcome outcome;
    if (is_device_kind(op.kind)) {
        /* Device ops are judged by their state alone: before writing, the device is untouched;
        ** while writing or verifying it may be half-written and only the user can tell. */
        if (found == OpState::Planned || found == OpState::RecoveryVerified)
            outcome.state = OpState::Interrupted;
        else if (found == OpState::Writing || found == OpState::Verifying)
            outcome.state = OpState::RecoveryRequired;
        else
            return std::optional<RecoveredOp>();
    } else {
        KESTREL_TRY(recover_local(op, outcome));
        if (is_settled(outcome.state)) {
            std::error_code ignored;
            fs::remove_all(staging_dir(op.id), ignored);
        }
    }

    if (!outcome.failures.empty()) {
        op.error = (error_text ? *error_text + "; " : std::string()) + outcome.label + ": " +
                   join(outcome.failures, "; ");
    } else if (outcome.state == OpState::Committed && outcome.left_in_place) {
        op.error = *outcome.left_in_place;
    } else if (error_text) {
        op.error = *error_text;
    } else if (outcome.state == OpState::Interrupted ||
               outcome.state == OpState::RecoveryRequired) {
        if (!op.error)
            op.error = "stopped in " + std::string(ident_name(found)) + " and recovered at open";
    }

    if (outcome.state == op.state) {
        KESTREL_TRY(put_op(op));
        return std::optional<RecoveredOp>();
    }
    KESTREL_TRY(op_move(op, outcome.state));
    return std::optional<RecoveredOp>(RecoveredOp{op.id, op.kind, found, outcome.state});
}

Status Library::recover() {
    for (const Op &op : journal_list(true)) {
        KESTREL_TRY_LET(auto moved, recover_op(op, std::nullopt));
        if (moved)
            report_.recovered.push_back(*moved);
        if (ops_.at(op.id).state == OpState::RecoveryRequired)
            report_.recovery_required.push_back(op.id);
    }

    /* Settled ops are kept for 30 days so the user can see what happened, then forgotten. */
    const Millis at = now();
    std::vector<std::string> expired;
    for (const auto &[id, op] : ops_)
        if (is_settled(op.state) && saturating_add(op.updated_at, thirty_days_ms) <= at)
            expired.push_back(id);
    for (const std::string &id : expired) {
        KESTREL_TRY_LET(std::string file, record_file(id));
        KESTREL_TRY(remove_durable(root_ / "journal" / file));
        ops_.erase(id);
        ++report_.pruned;
    }
    return {};
}

Result<bool> Library::after_failure(std::string_view op_id, const Error &error) {
    /* An injected fault stands for a crash: leave everything for the next open. */
    if (error.code == ErrorCode::Fault)
        return false;
    auto it = ops_.find(std::string(op_id));
    if (it == ops_.end())
        return false;
    KESTREL_TRY(recover_op(it->second, error.message));
    return ops_.at(std::string(op_id)).state == OpState::Committed;
}

} // namespace kestrel
