/*
** Putting an app item into the bin, once: a put that repeats an earlier one returns the
** earlier entry instead of making a second.
*/
#include "kestrel/app_items.hpp"

#include "kestrel/assets.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/library.hpp"
#include "kestrel/names.hpp"
#include "moving_put.hpp"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace kestrel {

namespace {

/* (member path folded case-insensitively, "sha256:" hash), sorted: what makes two puts the
** same item. */
using Fingerprint = std::vector<std::pair<std::string, std::string>>;

/* The file a member input's bytes come from. */
Result<fs::path> source_file(const Library &library, const MemberSource &source) {
    if (source.type == MemberSource::Type::Staged)
        return library.upload_path(source.value);
    return fs::path(source.value);
}

Result<Fingerprint> fingerprint_request(const Library &library,
                                        const std::vector<MemberInput> &inputs) {
    Fingerprint pairs;
    for (const MemberInput &input : inputs) {
        KESTREL_TRY_LET(fs::path file, source_file(library, input.source));
        KESTREL_TRY_LET(hash::Digest digest, hash::hash_file(file));
        pairs.emplace_back(names::fold(input.path, true), hash::tagged(digest.hex));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

Fingerprint fingerprint_members(const std::vector<Member> &members) {
    Fingerprint pairs;
    for (const Member &member : members)
        pairs.emplace_back(names::fold(member.path, true), member.hash);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

/* True when every stored member of `entry` still verifies in full. A damaged object is
** quarantined on the way, and the entry is then not taken as the earlier put. */
bool verifies(Library &library, const RecycleEntry &entry) {
    return std::all_of(entry_members(entry).begin(), entry_members(entry).end(),
                       [&](const Member &member) { return library.verify_member(member).ok(); });
}

/*
** The request repeats `earlier`: its staged uploads and its move sources (where unchanged)
** would only be left over now, so they go. File sources belong to whoever named them.
*/
void drop_repeated_sources(Library &library, const AppItemRequest &request,
                           const RecycleEntry &earlier) {
    for (const MemberInput &input : request.members) {
        if (input.source.type == MemberSource::Type::Staged) {
            if (auto upload = library.upload_path(input.source.value))
                ::unlink(upload->c_str());
        } else if (input.source.type == MemberSource::Type::Move) {
            const std::string folded = names::fold(input.path, true);
            for (const Member &member : entry_members(earlier))
                if (names::fold(member.path, true) == folded)
                    (void)app_items::remove_if_unchanged(input.source.value, member.hash);
        }
    }
}

} // namespace

namespace app_items {

Status check_origin(const AppOrigin &origin) {
    if (names::trim(origin.app_store).empty() || names::trim(origin.record_id).empty())
        return Error::make(ErrorCode::Invalid, "an app item names its app store and record");
    return {};
}

} // namespace app_items

std::vector<RecycleEntry> same_app_item(const Library &library, const AppItemRequest &request,
                                        const std::set<std::string> &held) {
    std::vector<RecycleEntry> candidates;
    for (const auto &[id, entry] : library.entries()) {
        const auto *item = std::get_if<AppItem>(&entry.body);
        if (entry.kind == request.kind && !held.contains(id) && item &&
            item->origin == request.origin)
            candidates.push_back(entry);
    }
    return candidates;
}

Result<RecycleEntry> recycle_put_app_item(Library &library, const AppItemRequest &request) {
    KESTREL_TRY_LET(KindRegistration kind, find_kind(library, request.kind));
    KESTREL_TRY_LET(std::string name, names::validate(request.name, kind.max_name_bytes));
    KESTREL_TRY(app_items::check_origin(request.origin));
    KESTREL_TRY(check_member_inputs(library, request.members, true));

    const std::vector<RecycleEntry> candidates =
        same_app_item(library, request, library.held_entries());
    if (!candidates.empty()) {
        KESTREL_TRY_LET(Fingerprint wanted, fingerprint_request(library, request.members));
        for (const RecycleEntry &candidate : candidates) {
            if (fingerprint_members(entry_members(candidate)) != wanted ||
                !verifies(library, candidate))
                continue;
            drop_repeated_sources(library, request, candidate);
            return candidate;
        }
    }

    AppItem item{request.origin,
                 {},
                 request.metadata,
                 request.completeness.value_or(Completeness::Complete)};
    RecycleEntry entry = library.new_entry(request.kind, std::move(name), std::move(item));
    bin::MovingPut put =
        bin::put_with_moves(library, OpKind::BinAppItem, std::move(entry), request.members);
    /* A put that did not commit keeps its staging and uploads for garbage collection, so that
    ** nothing a later recovery might still need is gone. */
    if (put.entry)
        library.clean_staging(put.op_id, request.members);
    return std::move(put.entry);
}

} // namespace kestrel
