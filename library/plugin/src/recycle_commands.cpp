/*
** The recycle bin's commands: listing, restoring (with the undo of a delete), pinning, deleting
** for good, device captures and their restore, app items and their way back to the app, the
** older storage's items, and purging.
*/
#include "command_groups.hpp"
#include "command_support.hpp"
#include "kestrel/app_items.hpp"
#include "kestrel/asset_forms.hpp"
#include "kestrel/bin_forms.hpp"
#include "kestrel/recycle.hpp"

namespace kestrel::plugin {

namespace {

using args::Decoded;
using args::Fields;
using args::json;

struct EntryArgs {
    std::string entry_id;
};
Decoded<EntryArgs> decode_entry(const json &a) {
    EntryArgs out;
    return Fields(a, "").req("entryId", out.entry_id).finish(std::move(out));
}

// `KindRule` is what `recycle_restore` gets when the caller leaves `onNameClash` out, so it has to
// stay the default here.
struct RestoreArgs {
    std::string entry_id;
    OnNameClash on_name_clash = OnNameClash::KindRule;
};
Decoded<RestoreArgs> decode_restore(const json &a) {
    RestoreArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .opt("onNameClash", out.on_name_clash, args::decode_enum<OnNameClash>)
        .finish(std::move(out));
}

struct UndoArgs {
    std::string entry_id, undo_token;
    OnNameClash on_name_clash = OnNameClash::KindRule;
};
// `undoToken` is required here, unlike in `recycle_begin_app_restore`, where a restore may come
// without one.
Decoded<UndoArgs> decode_undo(const json &a) {
    UndoArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .req("undoToken", out.undo_token)
        .opt("onNameClash", out.on_name_clash, args::decode_enum<OnNameClash>)
        .finish(std::move(out));
}

struct PinArgs {
    std::string entry_id;
    bool pinned = false;
};
// One command both pins and unpins, so `pinned` is required: a request that leaves it out is
// refused instead of being taken as an unpin.
Decoded<PinArgs> decode_pin(const json &a) {
    PinArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .req("pinned", out.pinned)
        .finish(std::move(out));
}

// The optional keeps a missing list apart from an empty one. Both reach `recycle_empty` unchanged,
// so do not fold one into the other here.
struct EmptyArgs {
    std::optional<std::vector<std::string>> entry_ids;
};
Decoded<EmptyArgs> decode_empty(const json &a) {
    EmptyArgs out;
    return Fields(a, "").opt("entryIds", out.entry_ids).finish(std::move(out));
}

struct CaptureArgs {
    CaptureRequest request;
};
// The members inside the request have not been checked against the allowed folders at this point;
// `capture` does that before using them.
Decoded<CaptureArgs> decode_capture(const json &a) {
    CaptureArgs out;
    return Fields(a, "")
        .req("request", out.request, args::decode_capture_request)
        .finish(std::move(out));
}

struct AssignArgs {
    std::string entry_id, device_instance_id;
};
// The entry comes first and the device second, as in the call to `recycle_assign_device`; both are
// strings, so a swap would still compile.
Decoded<AssignArgs> decode_assign(const json &a) {
    AssignArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .req("deviceInstanceId", out.device_instance_id)
        .finish(std::move(out));
}

struct PlanArgs {
    std::string entry_id;
    RestoreContext context;
};
Decoded<PlanArgs> decode_plan(const json &a) {
    PlanArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .req("context", out.context, args::decode_restore_context)
        .finish(std::move(out));
}

// Shared by `recycle_finish_capture_restore` and `recycle_finish_app_restore`, so a change to
// these arguments changes both commands.
struct FinishArgs {
    std::string entry_id, op_id;
};
Decoded<FinishArgs> decode_finish(const json &a) {
    FinishArgs out;
    return Fields(a, "").req("entryId", out.entry_id).req("opId", out.op_id).finish(std::move(out));
}

struct PutArgs {
    AppItemRequest request;
};
Decoded<PutArgs> decode_put(const json &a) {
    PutArgs out;
    return Fields(a, "")
        .req("request", out.request, args::decode_app_item_request)
        .finish(std::move(out));
}

// The journal commands have a `BeginArgs` too; both sit in unnamed namespaces, so the two types do
// not clash.
struct BeginArgs {
    std::string entry_id;
    std::optional<std::string> undo_token;
};
Decoded<BeginArgs> decode_begin(const json &a) {
    BeginArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .opt("undoToken", out.undo_token)
        .finish(std::move(out));
}

struct CancelArgs {
    std::string op_id;
    std::optional<std::string> error;
};
// A cancel names only the operation, not the entry. `error` may be left out, and
// `recycle_cancel_app_restore` then gets an empty optional.
Decoded<CancelArgs> decode_cancel(const json &a) {
    CancelArgs out;
    return Fields(a, "").req("opId", out.op_id).opt("error", out.error).finish(std::move(out));
}

struct LegacyArgs {
    std::vector<LegacyEntry> entries;
};
// A decoding failure answers for the whole command before `import_legacy` runs, whereas a scope
// failure later costs just the one item.
Decoded<LegacyArgs> decode_legacy(const json &a) {
    LegacyArgs out;
    return Fields(a, "")
        .req("entries", out.entries, args::decode_list<LegacyEntry, args::decode_legacy_entry>)
        .finish(std::move(out));
}

// Used by both the plain restore and the undo of a delete, so that the two hand the same identity
// to `recycle_restore`.
AppIdentity app_of(const LibraryState &state) {
    return AppIdentity{state.config().app_id, state.config().app_version};
}

// Takes no undo ticket, so the access hook hears `Restore` even if a ticket for this entry is
// still open.
Response restore(const RestoreArgs &a, LibraryState &state) {
    return state.execute(Access{"recycle_restore", AccessKind::Restore}, [&](Library &library) {
        return answer(recycle_restore(library, a.entry_id, a.on_name_clash, app_of(state)));
    });
}

// Makes the same `recycle_restore` call as `restore`; what differs is the ticket. The token is a
// plain string, so a take is tried on each call. If it yields no ticket, the restore is not
// refused for that: it goes on with `Restore` access in place of `Undo`.
Response undo_delete(const UndoArgs &a, LibraryState &state) {
    return with_undo_ticket<AssetResult>(
        state, "recycle_undo_delete", a.undo_token, a.entry_id, [&](Library &library) {
            return recycle_restore(library, a.entry_id, a.on_name_clash, app_of(state));
        });
}

Response capture(const CaptureArgs &a, LibraryState &state) {
    return state.execute(Access{"recycle_capture", AccessKind::Write}, [&](Library &library) {
        // The scope check sits inside the body, so it runs after the command is admitted and the
        // library is open, and before `recycle_capture` sees a source.
        auto members = in_scope(state, a.request.members);
        if (!members)
            return error_answer(members.error());
        // The arguments are const, so the checked members go into a copy of the request. Pass on
        // this copy: `a.request` still holds the unchecked list.
        CaptureRequest request = a.request;
        request.members = std::move(*members);
        return answer(recycle_capture(library, request));
    });
}

Response put_app_item(const PutArgs &a, LibraryState &state) {
    return entry_with_undo_token(state, Access{"recycle_put_app_item", AccessKind::Write},
                                 [&](Library &library) -> Result<RecycleEntry> {
                                     // A scope failure returns from the lambda as a failed
                                     // `RecycleEntry` result, so `entry_with_undo_token` answers
                                     // the error and issues no ticket. The return type is spelled
                                     // out because the lambda returns both a bare error and a
                                     // result.
                                     KESTREL_TRY_LET(auto members,
                                                     in_scope(state, a.request.members));
                                     AppItemRequest request = a.request;
                                     request.members = std::move(members);
                                     return recycle_put_app_item(library, request);
                                 });
}

// With a valid token this is an undo, and without one an ordinary restore. A successful begin uses
// the ticket up, while a failed operation gives it back. This is only the first half: the finish
// and cancel commands are separate requests that name an operation by `opId`.
Response begin_app_restore(const BeginArgs &a, LibraryState &state) {
    return with_undo_ticket<Op>(
        state, "recycle_begin_app_restore", a.undo_token, a.entry_id,
        [&](Library &library) { return recycle_begin_app_restore(library, a.entry_id); });
}

/*
** Each legacy item stands alone, the scope check included: an item whose sources lie outside
** the allowed folders fails on its own, and the others are imported.
*/
Response import_legacy(const LegacyArgs &a, LibraryState &state) {
    return state.execute(Access{"recycle_import_legacy", AccessKind::Write}, [&](Library &library) {
        // One slot per incoming entry, at the same index. A filled slot holds the refusal; an
        // empty one means that the entry went into `accepted`.
        std::vector<std::optional<LegacyResult>> refused(a.entries.size());
        std::vector<LegacyEntry> accepted;
        for (std::size_t i = 0; i < a.entries.size(); ++i) {
            auto members = in_scope(state, a.entries[i].members);
            if (!members) {
                // The result carries the item's own `legacy_key` and the scope error, so the
                // caller can tell which item was refused and why.
                refused[i] = LegacyResult{a.entries[i].legacy_key, LegacyOutcome::Failed,
                                          std::nullopt, members.error()};
                continue;
            }
            accepted.push_back(a.entries[i]);
            // Replaces the copied members with the checked ones; without this the import would
            // work from the unchecked sources.
            accepted.back().members = std::move(*members);
        }
        // Called even when every entry was refused, then with an empty list.
        std::vector<LegacyResult> imported = recycle_import_legacy(library, accepted);
        Json results = Json::array();
        // Merges the two lists back into the order of the request. For entries A, B, C with B out
        // of scope, `accepted` is A, C; the loop takes the first import result, then B's refusal,
        // then the second import result. `next` moves only on empty slots, so this relies on one
        // import result per accepted entry, in the same order.
        auto next = imported.begin();
        for (auto &one : refused)
            results.push_back(to_json(one ? *one : *next++));
        // The command answers an array even if each item failed, so callers have to look at the
        // outcome of every item.
        return Response(JsonAnswer{std::move(results)});
    });
}

} // namespace

// Commands that need the tickets, the scope or the configuration use `add_state_command`; the rest
// need only the library. A state command repeats its name in its own function, and that copy is
// the one the access hook hears, so rename both together.
void register_recycle_commands(CommandTable &table) {
    add_library_command(table, "recycle_list", AccessKind::Read, no_args,
                        [](const NoArgs &, Library &library) {
                            return answer(Result<std::vector<RecycleEntry>>(recycle_list(library)));
                        });
    add_state_command(table, "recycle_restore", decode_restore, restore);
    add_state_command(table, "recycle_undo_delete", decode_undo, undo_delete);
    add_library_command(table, "recycle_pin", AccessKind::Write, decode_pin,
                        [](const PinArgs &a, Library &library) {
                            return answer(recycle_pin(library, a.entry_id, a.pinned));
                        });
    add_library_command(table, "recycle_delete", AccessKind::Write, decode_entry,
                        [](const EntryArgs &a, Library &library) {
                            return answer(recycle_delete(library, a.entry_id));
                        });
    // The id list is passed on as it came, missing or empty; what each means is settled in
    // `recycle_empty`.
    add_library_command(table, "recycle_empty", AccessKind::Write, decode_empty,
                        [](const EmptyArgs &a, Library &library) {
                            return answer(recycle_empty(library, a.entry_ids));
                        });
    add_state_command(table, "recycle_capture", decode_capture, capture);
    add_library_command(table, "recycle_assign_device", AccessKind::Write, decode_assign,
                        [](const AssignArgs &a, Library &library) {
                            return answer(
                                recycle_assign_device(library, a.entry_id, a.device_instance_id));
                        });
    // Registered as a read, so the access hook hears `Read` for the plan, while the commands that
    // finish a restore are writes.
    add_library_command(table, "recycle_plan_restore", AccessKind::Read, decode_plan,
                        [](const PlanArgs &a, Library &library) {
                            return answer(recycle_plan_restore(library, a.entry_id, a.context));
                        });
    add_library_command(table, "recycle_finish_capture_restore", AccessKind::Write, decode_finish,
                        [](const FinishArgs &a, Library &library) {
                            return answer(
                                recycle_finish_capture_restore(library, a.entry_id, a.op_id));
                        });
    add_state_command(table, "recycle_put_app_item", decode_put, put_app_item);
    add_state_command(table, "recycle_begin_app_restore", decode_begin, begin_app_restore);
    add_library_command(table, "recycle_finish_app_restore", AccessKind::Write, decode_finish,
                        [](const FinishArgs &a, Library &library) {
                            return answer(recycle_finish_app_restore(library, a.entry_id, a.op_id));
                        });
    add_library_command(table, "recycle_cancel_app_restore", AccessKind::Write, decode_cancel,
                        [](const CancelArgs &a, Library &library) {
                            return answer(recycle_cancel_app_restore(library, a.op_id, a.error));
                        });
    add_state_command(table, "recycle_import_legacy", decode_legacy, import_legacy);
    // Takes no arguments, so a caller cannot choose which entries go; `purge_expired` gets the
    // library and nothing else.
    add_library_command(
        table, "purge_expired", AccessKind::Write, no_args,
        [](const NoArgs &, Library &library) { return answer(purge_expired(library)); });
}

} // namespace kestrel::plugin
