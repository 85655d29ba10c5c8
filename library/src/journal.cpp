/*
** The operation journal: op lifecycle, held entries and assets, and the journal commands the
** application uses to record device operations step by step.
*/
#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/library.hpp"
#include "bin_rules.hpp"
#include "text.hpp"

#include <algorithm>

namespace kestrel {

namespace {

Error recovery_invalid(std::string detail) {
    return Error::make(ErrorCode::RecoveryInvalid, detail);
}

} // namespace

// Builds the op in memory only; the caller stores it. The clock is read once, so the first history
// step, created_at and updated_at carry the same time.
Op Library::new_op(OpKind kind, std::optional<std::string> asset_id,
                   std::optional<std::string> entry_id) const {
    const Millis at = now();
    Op op;
    op.id = new_uuid();
    op.kind = kind;
    op.state = OpState::Planned;
    op.asset_id = std::move(asset_id);
    op.entry_id = std::move(entry_id);
    op.history.push_back(OpTransition{OpState::Planned, at});
    op.created_at = at;
    op.updated_at = at;
    return op;
}

Result<Op> Library::op_create(OpKind kind, std::optional<std::string> asset_id,
                              std::optional<std::string> entry_id) {
    Op op = new_op(kind, std::move(asset_id), std::move(entry_id));
    KESTREL_TRY(put_op(op));
    return op;
}

// Records a state change together with whatever else the caller has changed in `op`. It does not
// judge whether the move is allowed; callers check that first. `op` is changed before the write,
// but ops_ only after it succeeds, so on failure the map still holds the previous version and the
// caller's copy must be dropped.
Status Library::op_move(Op &op, OpState state) {
    KESTREL_TRY(fault::point("op-move:" + std::string(to_json_name(state))));
    const Millis at = now();
    op.updated_at = at;
    op.state = state;
    op.history.push_back(OpTransition{state, at});
    /* Recovery judges a local op by the records on disk, never by the state it finds the op in.
    ** So a state change of a local op needs its new content flushed (a half-written op would be
    ** unreadable) but not the journal folder: should a power cut undo the rename, the previous,
    ** complete version of the same op is found and recovery reaches the same outcome. A device
    ** op's state is all recovery has to go on (it tells a half-written device from an untouched
    ** one), so its moves are flushed in full. */
    KESTREL_TRY(put_record("journal", op, is_device_kind(op.kind)));
    ops_[op.id] = op;
    return {};
}

Result<Op> Library::moving_op(OpKind kind, std::string entry_id, std::vector<MoveRecord> moves) {
    Op op = new_op(kind, std::nullopt, std::move(entry_id));
    // The hashes are collected before `moves` is moved into the op, which leaves it unusable. The
    // op is then stored once, with its objects and moves already complete.
    for (const MoveRecord &move : moves)
        add_once(op.objects, move.hash);
    op.moves = std::move(moves);
    KESTREL_TRY(put_op(op));
    return op;
}

Result<std::vector<MoveRecord>>
Library::record_moves(const std::vector<MemberInput> &inputs) const {
    std::vector<MoveRecord> moves;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const MemberInput &input = inputs[i];
        if (input.source.type != MemberSource::Type::Move)
            continue;
        KESTREL_TRY_LET(hash::Digest digest, hash::hash_file(input.source.value));
        // The index is the position in `inputs`, not in the result: for copy, move, copy, move the
        // records carry 1 and 3. Each file is hashed in full here, and the first one that cannot
        // be read ends the call.
        moves.push_back(MoveRecord{static_cast<std::uint32_t>(i), input.source.value,
                                   hash::tagged(digest.hex), digest.bytes});
    }
    return moves;
}

std::vector<Op> Library::journal_list(bool unsettled_only) const {
    std::vector<Op> list;
    for (const auto &[id, op] : ops_)
        if (!unsettled_only || !is_settled(op.state))
            list.push_back(op);
    // Oldest first. Ops created at the same time are ordered by id, so the result does not depend
    // on how the sort treats equals.
    std::sort(list.begin(), list.end(), [](const Op &a, const Op &b) {
        return a.created_at != b.created_at ? a.created_at < b.created_at : a.id < b.id;
    });
    return list;
}

// Returns a copy. Changes to it reach the journal only when it is stored again, as op_move does.
Result<Op> Library::journal_op(std::string_view op_id) const {
    auto it = ops_.find(std::string(op_id));
    if (it == ops_.end())
        return Error::make(ErrorCode::NotFound, "op " + std::string(op_id));
    return it->second;
}

// The gate for the commands that change an existing op: through it they can reach device ops but
// not local ones.
Result<Op> Library::device_op(std::string_view id) const {
    KESTREL_TRY_LET(Op op, journal_op(id));
    if (!is_device_kind(op.kind))
        return Error::make(ErrorCode::Invalid,
                           "op " + op.id + " is a local op; only the library moves it");
    return op;
}

// Worked out afresh from ops_ on each call, so there is no lock to release: an entry becomes free
// as soon as the last op naming it is settled.
std::set<std::string> Library::held_entries() const {
    std::set<std::string> held;
    for (const auto &[id, op] : ops_) {
        if (is_settled(op.state))
            continue;
        if (op.entry_id)
            held.insert(*op.entry_id);
        if (op.recovery_entry_id)
            held.insert(*op.recovery_entry_id);
        // A BinDelete op can cover several entries, which entry_id cannot express, so their ids
        // are taken from its detail.
        if (op.kind == OpKind::BinDelete)
            for (auto &entry : detail_list(op.detail, "entryIds"))
                held.insert(std::move(entry));
    }
    return held;
}

std::set<std::string> Library::held_assets() const {
    std::set<std::string> held;
    for (const auto &[id, op] : ops_)
        if (!is_settled(op.state) && op.kind == OpKind::Import && op.asset_id)
            held.insert(*op.asset_id);
    return held;
}

// Marks a new use of the entry by raising its generation: an entry at 4 is stored with 5, and 5 is
// returned for the caller to keep in its op. The count is raised on a copy, which put_entry then
// stores.
Result<std::uint64_t> Library::claim_entry(std::string_view entry_id) {
    auto it = entries_.find(std::string(entry_id));
    if (it == entries_.end())
        return bin::entry_not_found(entry_id);
    RecycleEntry entry = it->second;
    entry.use_generation += 1;
    KESTREL_TRY(put_entry(entry));
    return entry.use_generation;
}

// Runs its refusals before the first write, so a refused begin changes neither entry nor journal.
// Then it claims the entry, if one is named, and stores the op with the claimed generation.
Result<Op> Library::journal_begin(const OpBegin &begin) {
    if (!is_device_kind(begin.kind))
        return Error::make(ErrorCode::Invalid, std::string(ident_name(begin.kind)) +
                                                   " is a local op; apps can only begin device ops");
    if (begin.kind == OpKind::DeviceDelete && !begin.destructive)
        return Error::make(ErrorCode::Invalid, "a device delete is always destructive");
    if (begin.kind == OpKind::DeviceRestore && !begin.entry_id)
        return Error::make(ErrorCode::Invalid, "a device restore names the capture it restores");
    if (begin.entry_id) {
        if (!entries_.contains(*begin.entry_id))
            return bin::entry_not_found(*begin.entry_id);
        if (begin.kind == OpKind::DeviceRestore)
            KESTREL_TRY(check_restore_device(*begin.entry_id, begin.device_instance_id));
        // Must be asked before the op is created, because a stored op that is still open counts as
        // a holder of its own entry.
        if (held_entries().contains(*begin.entry_id))
            return bin::entry_held(*begin.entry_id);
    }
    // Only destructive ops are stopped by an unsettled import of the asset; others may go ahead.
    if (begin.destructive && begin.asset_id && held_assets().contains(*begin.asset_id))
        return Error::make(ErrorCode::Held, "asset " + *begin.asset_id + " is waiting on recovery");

    std::optional<std::uint64_t> generation;
    if (begin.entry_id) {
        KESTREL_TRY_LET(generation, claim_entry(*begin.entry_id));
    }
    KESTREL_TRY_LET(Op op, op_create(begin.kind, begin.asset_id, begin.entry_id));
    op.entry_generation = generation;
    op.destructive = begin.destructive;
    op.device_instance_id = begin.device_instance_id;
    op.target = begin.target;
    op.detail = begin.detail;
    KESTREL_TRY(put_op(op));
    return op;
}

Result<Op> Library::journal_advance(std::string_view op_id, OpState state,
                                    std::optional<Json> detail) {
    KESTREL_TRY_LET(Op op, device_op(op_id));
    const OpState from = op.state;
    // The normal path is Planned, Writing, Verifying, Committed. A destructive op takes a detour
    // from Planned through RecoveryVerified, which only journal_attach_recovery sets. Failures and
    // their resolution have their own commands, so those states are refused here.
    const bool allowed = (from == OpState::Planned && state == OpState::Writing) ||
                         (from == OpState::RecoveryVerified && state == OpState::Writing) ||
                         (from == OpState::Writing && state == OpState::Verifying) ||
                         (from == OpState::Verifying && state == OpState::Committed);
    if (!allowed)
        return Error::transition(ident_name(from), ident_name(state));
    /* Overwriting on a device destroys what only a verified recovery copy could bring back. */
    if (from == OpState::Planned && op.destructive)
        return Error::make(ErrorCode::RecoveryNotVerified, "");
    // A given detail replaces the old one whole, with no merging; without one the old detail
    // stays.
    if (detail)
        op.detail = std::move(*detail);
    KESTREL_TRY(op_move(op, state));
    return op;
}

// Can end an op from any state that is not settled. If the caller knows what happened on the
// device, the op becomes Interrupted; if not, RecoveryRequired, which waits for journal_resolve.
// The error text is set before op_move so that it lands in the same record as the new state.
Result<Op> Library::journal_fail(std::string_view op_id, std::string error, bool outcome_known) {
    KESTREL_TRY_LET(Op op, device_op(op_id));
    const OpState target = outcome_known ? OpState::Interrupted : OpState::RecoveryRequired;
    if (is_settled(op.state))
        return Error::transition(ident_name(op.state), ident_name(target));
    op.error = std::move(error);
    KESTREL_TRY(op_move(op, target));
    return op;
}

// Settles an op whose outcome was unknown, as Committed or Interrupted. The error text left by
// journal_fail is kept.
Result<Op> Library::journal_resolve(std::string_view op_id, OpState resolution) {
    KESTREL_TRY_LET(Op op, device_op(op_id));
    const bool settles = resolution == OpState::Committed || resolution == OpState::Interrupted;
    if (op.state != OpState::RecoveryRequired || !settles)
        return Error::transition(ident_name(op.state), ident_name(resolution));
    KESTREL_TRY(op_move(op, resolution));
    return op;
}

// Ties a planned op to the capture that can undo it. The cheap checks come first and the full read
// of the members last; only then is the entry claimed and the op moved to RecoveryVerified.
Result<Op> Library::journal_attach_recovery(std::string_view op_id, std::string_view entry_id) {
    KESTREL_TRY_LET(Op op, device_op(op_id));
    if (op.state != OpState::Planned)
        return Error::transition(ident_name(op.state), ident_name(OpState::RecoveryVerified));
    auto it = entries_.find(std::string(entry_id));
    if (it == entries_.end())
        return bin::entry_not_found(entry_id);
    const auto *capture = std::get_if<DeviceCapture>(&it->second.body);
    if (!capture)
        return Error::make(ErrorCode::Invalid,
                           "entry " + std::string(entry_id) + " is not a device capture");

    const std::string entry(entry_id);
    const RestoreTarget &captured = capture->restore_target;
    if (capture->device_instance_id == unassigned_device)
        return recovery_invalid("entry " + entry + " has no device");
    if (!captured.locator && !captured.slot)
        return recovery_invalid("entry " + entry + " has no restore target");
    // An op without a device is refused too, since an empty optional never equals an id.
    if (op.device_instance_id != capture->device_instance_id)
        return recovery_invalid("op " + op.id + " names no device or another one");
    // Compared only if the op names a target, and then both parts must agree: a target with slot 3
    // and no locator does not match a capture with slot 3 and a locator.
    if (op.target && (op.target->locator != captured.locator || op.target->slot != captured.slot))
        return recovery_invalid("entry " + entry + " is of another item");
    // This op counts as a holder as well, so the entry it restores from cannot double as its
    // recovery copy.
    if (held_entries().contains(entry))
        return bin::entry_held(entry);
    /* The copy is about to become the only way back: every byte of it must be readable. */
    if (Status verified = verify_members(capture->members); !verified)
        return recovery_invalid("entry " + entry + ": " + verified.error().message);

    // Copied first because `capture` points into entries_, and claim_entry stores a new version of
    // that entry.
    const std::vector<Member> members = capture->members;
    KESTREL_TRY_LET(std::uint64_t generation, claim_entry(entry));
    op.entry_generation = generation;
    for (const Member &member : members)
        add_once(op.objects, member.hash);
    // From here on held_entries reports the capture as held until the op is settled.
    op.recovery_entry_id = entry;
    KESTREL_TRY(op_move(op, OpState::RecoveryVerified));
    return op;
}

} // namespace kestrel
