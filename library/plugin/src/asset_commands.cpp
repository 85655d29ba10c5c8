/*
** The asset commands: kinds, uploads, import, queries, changes, deletion with its undo ticket,
** export, object reads and status.
*/
#include "command_groups.hpp"
#include "command_support.hpp"
#include "kestrel/asset_forms.hpp"
#include "kestrel/assets.hpp"

namespace kestrel::plugin {

namespace {

using args::Decoded;
using args::Fields;
using args::json;
using voltane::commands::BytesAnswer;

struct KindsArgs {
    std::vector<KindRegistration> kinds;
};
// The empty path marks the top level, so a bad label in the first registration is reported as
// `kinds[0].label`.
Decoded<KindsArgs> decode_kinds(const json &a) {
    KindsArgs out;
    return Fields(a, "")
        .req("kinds", out.kinds, args::decode_list<KindRegistration, args::decode_kind>)
        .finish(std::move(out));
}

struct ImportArgs {
    ImportRequest request;
};
// The request sits under its own key, so error paths start with it, as in
// `request.provenance.method`.
Decoded<ImportArgs> decode_import(const json &a) {
    ImportArgs out;
    return Fields(a, "")
        .req("request", out.request, args::decode_import_request)
        .finish(std::move(out));
}

struct QueryArgs {
    AssetQuery query;
};
// `query` itself is required although all of its fields are optional: a call without filters still
// sends `{"query": {}}`.
Decoded<QueryArgs> decode_query(const json &a) {
    QueryArgs out;
    return Fields(a, "").req("query", out.query, args::decode_asset_query).finish(std::move(out));
}

// Shared by `get_asset` and `delete_asset`, so a field added here reaches both commands.
struct IdArgs {
    std::string id;
};
Decoded<IdArgs> decode_id(const json &a) {
    IdArgs out;
    return Fields(a, "").req("id", out.id).finish(std::move(out));
}

struct RenameArgs {
    std::string id, name;
    // Stands when `onNameClash` is absent or null; a misspelt value is refused instead of falling
    // back to this.
    OnNameClash on_name_clash = OnNameClash::KindRule;
};
Decoded<RenameArgs> decode_rename(const json &a) {
    RenameArgs out;
    return Fields(a, "")
        .req("id", out.id)
        .req("name", out.name)
        .opt("onNameClash", out.on_name_clash, args::decode_enum<OnNameClash>)
        .finish(std::move(out));
}

struct UpdateArgs {
    std::string id;
    AssetUpdate update;
};
// An empty `update` object decodes, so `update_asset` can be called with nothing to change.
Decoded<UpdateArgs> decode_update(const json &a) {
    UpdateArgs out;
    return Fields(a, "")
        .req("id", out.id)
        .req("update", out.update, args::decode_asset_update)
        .finish(std::move(out));
}

struct HashArgs {
    std::string hash;
};
// Takes any string; its form is not checked before it is passed to `read_object`.
Decoded<HashArgs> decode_hash(const json &a) {
    HashArgs out;
    return Fields(a, "").req("hash", out.hash).finish(std::move(out));
}

struct ExportArgs {
    // `dest_dir` is the text the page sent. It must go through `within` before use, as `export_to`
    // does.
    std::string id, dest_dir;
    OnNameClash on_name_clash = OnNameClash::KindRule;
};
Decoded<ExportArgs> decode_export(const json &a) {
    ExportArgs out;
    return Fields(a, "")
        .req("id", out.id)
        .req("destDir", out.dest_dir)
        .opt("onNameClash", out.on_name_clash, args::decode_enum<OnNameClash>)
        .finish(std::move(out));
}

/* Uploaded bytes come as the raw body; named arguments are the wrong form. */
Response stage(const Request &request, LibraryState &state) {
    return state.execute(Access{"stage_bytes", AccessKind::Write}, [&](Library &library) {
        if (!request.body_is_raw)
            return error_answer(
                Error::make(ErrorCode::Invalid, "stage_bytes takes a raw binary body"));
        // Borrows the body without copying it, so the view is good only while `request` lives. An
        // empty raw body gives an empty view and is still passed on.
        std::string_view bytes(reinterpret_cast<const char *>(request.body.data()),
                               request.body.size());
        return answer(stage_bytes(library, bytes));
    });
}

/* Member sources are checked against the allowed folders before anything is staged. */
Response import(const ImportArgs &a, LibraryState &state) {
    return state.execute(Access{"import", AccessKind::Write}, [&](Library &library) {
        auto members = in_scope(state, a.request.members);
        if (!members)
            return error_answer(members.error());
        // The arguments are const, so the checked members go into a copy. Importing `a.request`
        // directly would use the source paths as the page sent them.
        ImportRequest request = a.request;
        request.members = std::move(*members);
        return answer(import_asset(library, request));
    });
}

Response read(const HashArgs &a, Library &library) {
    auto bytes = read_object(library, a.hash);
    if (!bytes)
        return error_answer(bytes.error());
    // Answers with the raw bytes, not JSON; the copy gives the answer its own buffer of unsigned
    // bytes.
    return BytesAnswer{std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
}

Response export_to(const ExportArgs &a, LibraryState &state) {
    return state.execute(Access{"export_asset", AccessKind::Export}, [&](Library &library) {
        // Follows links before comparing: if `/a` is allowed and `/a/x` links to `/b`, then `/a/x`
        // is refused. The folder must already exist, and with an empty allowed list no destination
        // passes.
        auto folder = within(a.dest_dir, state.scope().folders());
        if (!folder)
            return error_answer(folder.error());
        // Uses the canonical folder, not `a.dest_dir`, so the export goes to the path that was
        // checked.
        return answer(export_asset(library, a.id, *folder, a.on_name_clash));
    });
}

// Takes the whole state because the helper needs it for the undo token; handlers added with
// `add_library_command` receive only the library.
Response delete_with_ticket(const IdArgs &a, LibraryState &state) {
    return entry_with_undo_token(state, Access{"delete_asset", AccessKind::Write},
                                 [&](Library &library) { return delete_asset(library, a.id); });
}

} // namespace

// Commands that need just the library state their access kind here. Those added with
// `add_state_command` name their command and access again in their own `execute` or helper call,
// so a rename has to change both places.
void register_asset_commands(CommandTable &table) {
    add_library_command(table, "status", AccessKind::Read, no_args,
                        [](const NoArgs &, Library &library) {
                            // Wraps the report in a `Result`, the form in which `answer` gets the
                            // outcome of the other calls; `list_assets` below does the same.
                            return answer(Result<OpenReport>(status(library)));
                        });
    add_library_command(table, "register_kinds", AccessKind::Write, decode_kinds,
                        [](const KindsArgs &a, Library &library) {
                            return answer(register_kinds(library, a.kinds));
                        });
    // Registered without a decoder, since the handler reads the raw body from the request itself.
    add_command(table, "stage_bytes", stage);
    add_state_command(table, "import", decode_import, import);
    add_library_command(table, "list_assets", AccessKind::Read, decode_query,
                        [](const QueryArgs &a, Library &library) {
                            return answer(Result<AssetPage>(list_assets(library, a.query)));
                        });
    add_library_command(
        table, "get_asset", AccessKind::Read, decode_id,
        [](const IdArgs &a, Library &library) { return answer(get_asset(library, a.id)); });
    add_library_command(table, "rename_asset", AccessKind::Write, decode_rename,
                        [](const RenameArgs &a, Library &library) {
                            return answer(rename_asset(library, a.id, a.name, a.on_name_clash));
                        });
    add_library_command(table, "update_asset", AccessKind::Write, decode_update,
                        [](const UpdateArgs &a, Library &library) {
                            return answer(update_asset(library, a.id, a.update));
                        });
    add_state_command(table, "delete_asset", decode_id, delete_with_ticket);
    add_library_command(table, "read_object", AccessKind::Read, decode_hash, read);
    // The `Export` access kind is chosen inside `export_to`, not in this table.
    add_state_command(table, "export_asset", decode_export, export_to);
}

} // namespace kestrel::plugin
