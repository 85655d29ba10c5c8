/*
** Save a Copy of an asset or a bin entry: through the host's share sheet, or into a folder the
** user picks. No scope check applies to the picked folder: the user chose it, the page did not.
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

/* What is being saved: looked up before any dialog shows, then written into a folder. */
struct CopySource {
    // Fails when the item cannot be found; the item itself is not kept for the write.
    std::function<Status(Library &)> check;
    // Gets the library and the target folder anew, because the library is free to change between
    // the check and the end of the dialog.
    std::function<Result<ExportResult>(Library &, const fs::path &)> write;
};

/* Runs `body` under the library mutex and hands its result out. */
template <class T>
Result<T> under_library(LibraryState &state, const std::function<Result<T>(Library &)> &body) {
    // The error of the body travels inside result, while a failure of locked itself leaves through
    // KESTREL_TRY before result is read.
    std::optional<Result<T>> result;
    KESTREL_TRY(state.locked([&](Library &library) { result = body(library); }));
    return std::move(*result);
}

Response saved(const ExportResult &written) {
    // The count of 0 is only a filler: to_json writes a count for Shared alone.
    return JsonAnswer{to_json(SaveCopyResult{SaveCopyResult::Outcome::Saved, written.files, 0})};
}

Response cancelled() {
    // Depends on the default outcome of SaveCopyResult being Cancelled, so a new default there
    // would change this answer.
    return JsonAnswer{to_json(SaveCopyResult{})};
}

// The dialog runs before under_library is entered, so the library mutex is not held here while the
// user decides. It is taken for the write alone.
Response to_picked_folder(LibraryState &state, FolderPicker &picker, const CopySource &source) {
    auto picked = picker.pick("Save a Copy");
    if (!picked)
        return cancelled();
    auto written = under_library<ExportResult>(
        state, [&](Library &library) { return source.write(library, *picked); });
    if (!written)
        return error_answer(written.error());
    return saved(*written);
}

Response to_share_sheet(LibraryState &state, ShareSheet &sheet, const CopySource &source) {
    // The claim stays in scope until the function returns, which covers the sweep, the write and
    // the sheet. A second call in that time is answered with Busy and neither sweeps nor writes.
    auto claim = state.save_copy().sheet_slot().claim();
    if (!claim)
        return error_answer(claim.error());
    const fs::path base = sheet.base_folder();
    // The sweep at registration caught only folders that were old by then, so each share sweeps
    // again.
    sweep_stale(base);
    auto folder = fresh_share_folder(base);
    if (!folder)
        return error_answer(folder.error());
    auto written = under_library<ExportResult>(
        state, [&](Library &library) { return source.write(library, *folder); });
    if (!written)
        return error_answer(written.error());
    std::vector<fs::path> files(written->files.begin(), written->files.end());
    // Nothing here deletes the folder once the sheet returns. It stays, whatever the outcome,
    // until a sweep finds it at least stale_share_age old.
    ShareOutcome outcome = sheet.share(files);
    if (const auto *failure = std::get_if<ShareFailed>(&outcome))
        return error_answer(Error::make(ErrorCode::ShareFailed, failure->reason));
    if (const auto *shared = std::get_if<Shared>(&outcome))
        return JsonAnswer{
            to_json(SaveCopyResult{SaveCopyResult::Outcome::Shared, {}, shared->count})};
    // Any outcome that is neither a failure nor a completed share is reported as cancelled.
    return cancelled();
}

Response save_a_copy(LibraryState &state, std::string_view command, const CopySource &source) {
    // Access is settled first, then the route, then that the item exists. Each of these can end
    // the command before a dialog opens or a folder is made.
    if (auto admitted = state.admit(Access{command, AccessKind::Export}); !admitted)
        return error_answer(admitted.error());
    auto route = state.save_copy().route();
    if (!route)
        return error_answer(route.error());
    /* A missing item is reported before the user is asked anything. */
    if (auto found = under_library<bool>(state,
                                         [&](Library &library) -> Result<bool> {
                                             // Only success or failure matters here; the true
                                             // below just gives Result a value to carry.
                                             KESTREL_TRY(source.check(library));
                                             return true;
                                         });
        !found)
        return error_answer(found.error());
    if (auto *share = std::get_if<ShareRoute>(&*route))
        return to_share_sheet(state, *share->sheet, source);
    // SaveCopyHost::route builds only a ShareRoute or a FolderRoute, so with the first ruled out
    // std::get finds the second.
    return to_picked_folder(state, *std::get<FolderRoute>(*route).picker, source);
}

struct AssetCopyArgs {
    std::string id;
    OnNameClash on_name_clash = OnNameClash::KindRule;
};
Decoded<AssetCopyArgs> decode_asset_copy(const json &a) {
    AssetCopyArgs out;
    // With an empty path a refusal names the bare argument, such as onNameClash, with no prefix.
    return Fields(a, "")
        .req("id", out.id)
        .opt("onNameClash", out.on_name_clash, args::decode_enum<OnNameClash>)
        .finish(std::move(out));
}

Response save_asset(const AssetCopyArgs &a, LibraryState &state) {
    // Both lambdas can capture a by reference, since save_a_copy runs them before it returns and
    // does not store them.
    return save_a_copy(state, "save_copy",
                       CopySource{[&](Library &library) -> Status {
                                      KESTREL_TRY(get_asset(library, a.id));
                                      return {};
                                  },
                                  [&](Library &library, const fs::path &folder) {
                                      return export_asset(library, a.id, folder, a.on_name_clash);
                                  }});
}

struct EntryCopyArgs {
    std::string entry_id;
    OnNameClash on_name_clash = OnNameClash::KindRule;
};
Decoded<EntryCopyArgs> decode_entry_copy(const json &a) {
    EntryCopyArgs out;
    return Fields(a, "")
        .req("entryId", out.entry_id)
        .opt("onNameClash", out.on_name_clash, args::decode_enum<OnNameClash>)
        .finish(std::move(out));
}

// Returns a copy of the entry, so the result does not depend on the map staying unchanged. An
// unknown id gives NotFound with the id in the message.
Result<RecycleEntry> find_entry(const Library &library, std::string_view id) {
    auto found = library.entries().find(std::string(id));
    if (found == library.entries().end())
        return Error::make(ErrorCode::NotFound, "recycle entry " + std::string(id));
    return found->second;
}

Response save_entry(const EntryCopyArgs &a, LibraryState &state) {
    return save_a_copy(
        state, "save_copy_entry",
        CopySource{[&](Library &library) -> Status {
                       KESTREL_TRY(find_entry(library, a.entry_id));
                       return {};
                   },
                   [&](Library &library, const fs::path &folder) -> Result<ExportResult> {
                       // Looks the entry up a second time: it may have left the bin while the
                       // dialog was open, and the command then answers NotFound.
                       KESTREL_TRY_LET(RecycleEntry entry, find_entry(library, a.entry_id));
                       return export_members(library, entry.name, entry_members(entry), folder,
                                             a.on_name_clash);
                   }});
}

Response available(const NoArgs &, LibraryState &state) {
    // The library argument goes unused, as the answer comes from the host's registered dialogs and
    // not from what the library holds.
    return state.execute(Access{"save_copy_available", AccessKind::Read},
                         [&](Library &) { return JsonAnswer{state.save_copy().available()}; });
}

} // namespace

void register_save_copy_commands(CommandTable &table) {
    add_state_command(table, "save_copy", decode_asset_copy, save_asset);
    add_state_command(table, "save_copy_entry", decode_entry_copy, save_entry);
    add_state_command(table, "save_copy_available", no_args, available);
}

} // namespace kestrel::plugin
