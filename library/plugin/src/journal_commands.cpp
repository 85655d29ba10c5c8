/*
** The journal commands the application uses to record device operations step by step, and
** garbage collection.
*/
#include "command_groups.hpp"
#include "command_support.hpp"

namespace kestrel::plugin {

namespace {

using args::Decoded;
using args::Fields;
using args::json;

struct BeginArgs {
    OpBegin begin;
};
Decoded<BeginArgs> decode_begin(const json &a) {
    BeginArgs out;
    return Fields(a, "").req("begin", out.begin, args::decode_op_begin).finish(std::move(out));
}

struct AttachArgs {
    std::string op_id, entry_id;
};
// Both ids are plain strings, so only the field names keep them apart: the operation comes first
// and the entry second, as in the call to `journal_attach_recovery`.
Decoded<AttachArgs> decode_attach(const json &a) {
    AttachArgs out;
    return Fields(a, "").req("opId", out.op_id).req("entryId", out.entry_id).finish(std::move(out));
}

// `Planned` only gives the field a defined value before decoding; `state` is a required argument,
// so it is not a fallback. `detail` is optional and is handed on as JSON.
struct AdvanceArgs {
    std::string op_id;
    OpState state = OpState::Planned;
    std::optional<Json> detail;
};
Decoded<AdvanceArgs> decode_advance(const json &a) {
    AdvanceArgs out;
    return Fields(a, "")
        .req("opId", out.op_id)
        .req("state", out.state, args::decode_enum<OpState>)
        .opt("detail", out.detail, args::decode_any)
        .finish(std::move(out));
}

// `outcomeKnown` is required, so the caller has to say whether the outcome is known; the `false`
// here is an initial value and does not stand in for a missing argument.
struct FailArgs {
    std::string op_id, error;
    bool outcome_known = false;
};
Decoded<FailArgs> decode_fail(const json &a) {
    FailArgs out;
    return Fields(a, "")
        .req("opId", out.op_id)
        .req("error", out.error)
        .req("outcomeKnown", out.outcome_known)
        .finish(std::move(out));
}

struct ResolveArgs {
    std::string op_id;
    OpState resolution = OpState::Committed;
};
// `resolution` goes through a decoder of its own, while `journal_advance` uses the general enum
// decoder for the same `OpState` type. Keep the two apart when changing either.
Decoded<ResolveArgs> decode_resolve(const json &a) {
    ResolveArgs out;
    return Fields(a, "")
        .req("opId", out.op_id)
        .req("resolution", out.resolution, args::decode_resolution)
        .finish(std::move(out));
}

struct ListArgs {
    bool unsettled_only = false;
};
// Without `unsettledOnly` the flag stays false and the list is asked for without that filter. A
// single bool gains nothing from a move, so `out` is passed as it is.
Decoded<ListArgs> decode_list(const json &a) {
    ListArgs out;
    return Fields(a, "").opt("unsettledOnly", out.unsettled_only).finish(out);
}

} // namespace

// Each command holds the library mutex for its own body only, so other commands may run between
// two steps of one operation. Nothing is kept here from step to step: the commands that follow
// `journal_begin` name their operation by `opId`.
void register_journal_commands(CommandTable &table) {
    add_library_command(table, "journal_begin", AccessKind::Write, decode_begin,
                        [](const BeginArgs &a, Library &library) {
                            return answer(library.journal_begin(a.begin));
                        });
    add_library_command(table, "journal_attach_recovery", AccessKind::Write, decode_attach,
                        [](const AttachArgs &a, Library &library) {
                            return answer(library.journal_attach_recovery(a.op_id, a.entry_id));
                        });
    add_library_command(table, "journal_advance", AccessKind::Write, decode_advance,
                        [](const AdvanceArgs &a, Library &library) {
                            return answer(library.journal_advance(a.op_id, a.state, a.detail));
                        });
    add_library_command(table, "journal_fail", AccessKind::Write, decode_fail,
                        [](const FailArgs &a, Library &library) {
                            return answer(library.journal_fail(a.op_id, a.error, a.outcome_known));
                        });
    add_library_command(table, "journal_resolve", AccessKind::Write, decode_resolve,
                        [](const ResolveArgs &a, Library &library) {
                            return answer(library.journal_resolve(a.op_id, a.resolution));
                        });
    // Wrapping the list in a `Result` picks the vector overload of `answer`; with no matching
    // operations the answer is an empty array, not null.
    add_library_command(table, "journal_list", AccessKind::Read, decode_list,
                        [](const ListArgs &a, Library &library) {
                            return answer(
                                Result<std::vector<Op>>(library.journal_list(a.unsettled_only)));
                        });
    // Registered as a write. It holds the library mutex for the whole collection, so other library
    // commands wait until it is done.
    add_library_command(table, "gc", AccessKind::Write, no_args,
                        [](const NoArgs &, Library &library) { return answer(library.gc()); });
}

} // namespace kestrel::plugin
