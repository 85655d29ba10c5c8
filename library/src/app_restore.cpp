/*
** Handing an app item back to its application. The application writes the item into its own
** store between the begin and the finish; meanwhile the entry stays in the bin, held by the
** "app-restore" op, so a crash or a cancel loses nothing.
*/
#include "bin_rules.hpp"
#include "kestrel/recycle.hpp"

namespace kestrel {

namespace {

/* The unsettled "app-restore" op `op_id`; a settled one cannot move to `target`. */
Result<Op> open_app_restore(const Library &library, std::string_view op_id, OpState target) {
    KESTREL_TRY_LET(Op op, bin::find_op(library, op_id));
    if (op.kind != OpKind::AppRestore)
        return Error::make(ErrorCode::Invalid, "op " + op.id + " is not an app restore");
    if (is_settled(op.state))
        return Error::transition(ident_name(op.state), ident_name(target));
    return op;
}

} // namespace

Result<Op> recycle_begin_app_restore(Library &library, std::string_view entry_id) {
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    const auto *item = std::get_if<AppItem>(&entry.body);
    if (!item)
        return Error::make(ErrorCode::Invalid, "entry " + entry.id + " is not an app item");
    if (library.held_entries().contains(entry.id))
        return bin::entry_held(entry.id);
    KESTREL_TRY(library.check_published(item->members));

    KESTREL_TRY_LET(std::uint64_t generation, library.claim_entry(entry.id));
    Op op = library.new_op(OpKind::AppRestore, std::nullopt, entry.id);
    op.entry_generation = generation;
    KESTREL_TRY(library.put_op(op));
    if (Status writing = library.op_move(op, OpState::Writing); !writing) {
        (void)library.after_failure(op.id, writing.error());
        return std::move(writing).error();
    }
    return op;
}

Status recycle_finish_app_restore(Library &library, std::string_view entry_id,
                                  std::string_view op_id) {
    KESTREL_TRY_LET(Op op, open_app_restore(library, op_id, OpState::Committed));
    if (op.entry_id != entry_id)
        return Error::make(ErrorCode::Invalid,
                           "op " + op.id + " is not a restore of entry " + std::string(entry_id));
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    if (op.entry_generation != entry.use_generation)
        return bin::used_since(entry.id, op.id);

    Status done = [&]() -> Status {
        KESTREL_TRY(library.drop_entry(entry.id));
        return library.op_move(op, OpState::Committed);
    }();
    if (!done && !bin::recovered_committed(library, op.id, done.error()))
        return done;
    return {};
}

Result<Op> recycle_cancel_app_restore(Library &library, std::string_view op_id,
                                      std::optional<std::string> error) {
    KESTREL_TRY_LET(Op op, open_app_restore(library, op_id, OpState::Interrupted));
    op.error = error ? std::move(*error) : std::string("cancelled by the app");
    KESTREL_TRY(library.op_move(op, OpState::Interrupted));
    return op;
}

} // namespace kestrel
