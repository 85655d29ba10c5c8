/*
 * Carries an entry and its files into the library under one journaled op, so that an interruption
 * at any step leaves a record of what was moved. Failures before the op exists return directly
 * with an empty id. Later ones go through recovery, which decides whether the put still counts as
 * committed.
 */
#include "moving_put.hpp"

#include "bin_rules.hpp"

namespace kestrel::bin {

MovingPut put_with_moves(Library &library, OpKind kind, RecycleEntry entry,
                         const std::vector<MemberInput> &inputs) {
    /* Each source is hashed before it moves, so recovery can tell it from a newer file. */
    auto moves = library.record_moves(inputs);
    if (!moves)
        return MovingPut{"", std::move(moves).error()};
    auto created = library.moving_op(kind, entry.id, std::move(*moves));
    if (!created)
        return MovingPut{"", std::move(created).error()};
    Op op = std::move(*created);

    Status done = [&]() -> Status {
        KESTREL_TRY(library.op_move(op, OpState::Writing));
        KESTREL_TRY_LET(std::vector<Member> members,
                        library.stage_and_publish_moving(op.id, inputs, op.moves));
        KESTREL_TRY(library.op_move(op, OpState::Verifying));
        KESTREL_TRY(library.check_published(members));
        std::visit([&](auto &body) { body.members = std::move(members); }, entry.body);
        KESTREL_TRY(library.put_entry(entry));
        // The marker is written only after the entry, so it cannot point to an entry that was
        // never stored.
        if (kind == OpKind::LegacyImport && entry.legacy_key)
            KESTREL_TRY(library.ensure_marker(*entry.legacy_key, entry.id));
        KESTREL_TRY(library.finish_moves(op));
        return library.op_move(op, OpState::Committed);
    }();
    if (!done && !recovered_committed(library, op.id, done.error()))
        return MovingPut{op.id, std::move(done).error()};
    return MovingPut{op.id, library.entries().at(entry.id)};
}

} // namespace kestrel::bin
