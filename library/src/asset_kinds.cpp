/*
** The kinds the application registers, and the names their assets may take.
*/
#include "kestrel/assets.hpp"
#include "kestrel/names.hpp"

#include <algorithm>
#include <set>

namespace kestrel {

namespace {

/* A kind id is one plain token: no white space, no control character, valid UTF-8. */
bool plain_token(std::string_view id) {
    auto points = names::code_points(id);
    return points && !points->empty() &&
           std::none_of(points->begin(), points->end(), [](char32_t c) {
               return names::is_white_space(c) || names::is_control(c);
           });
}

} // namespace

// Checks every kind before storing any, so one bad kind leaves the registered set as it was.
Status register_kinds(Library &library, const std::vector<KindRegistration> &kinds) {
    for (const KindRegistration &kind : kinds) {
        if (!plain_token(kind.id))
            return Error::make(ErrorCode::Invalid, "kind id " + in_quotes(kind.id));
        // A missing limit is accepted; a limit of 0 would leave no room for any name.
        if (kind.max_name_bytes && *kind.max_name_bytes == 0)
            return Error::make(ErrorCode::Invalid, "kind " + kind.id + " has maxNameBytes 0");
    }
    // A kind whose id is already registered is replaced, and if the list repeats an id, the last
    // one wins.
    for (const KindRegistration &kind : kinds)
        library.kinds()[kind.id] = kind;
    return {};
}

Result<KindRegistration> find_kind(Library &library, std::string_view kind_id) {
    auto it = library.kinds().find(std::string(kind_id));
    if (it == library.kinds().end())
        return Error::make(ErrorCode::UnknownKind, kind_id);
    return it->second;
}

// Finds a name that no other asset of the same kind holds; assets of different kinds may share
// one. A rename passes its own asset as except_asset_id so that its present name does not count as
// taken.
Result<ChosenName> choose_name(const Library &library, const KindRegistration &kind,
                               const std::string &name, OnNameClash on_clash,
                               std::optional<std::string_view> except_asset_id) {
    const bool fold_case = kind.case_insensitive_names;
    std::set<std::string> taken;
    // Both sides of the comparison are folded by the same rule, so for a kind with
    // case-insensitive names "kick" clashes with "Kick".
    for (const auto &[id, asset] : library.assets())
        if (asset.kind == kind.id && (!except_asset_id || id != *except_asset_id))
            taken.insert(names::fold(asset.name, fold_case));
    if (!taken.contains(names::fold(name, fold_case)))
        return ChosenName{name, std::nullopt};

    // Numbering needs both the caller to leave the clash to the kind and the kind to keep both. In
    // every other case a clash ends in NameTaken.
    if (on_clash == OnNameClash::KindRule && kind.relocation == Relocation::KeepBoth) {
        // Counting starts at 2 because the unnumbered name stands for the first. The name asked
        // for is returned as renamed_from, so the caller can tell that it changed.
        for (std::uint64_t n = 2; n <= max_name_number; ++n) {
            std::string candidate = names::numbered(name, "", n, kind.max_name_bytes);
            /* Once the number leaves no room for any of the name, every later one is worse. */
            if (candidate.empty() || candidate.front() == ' ')
                break;
            if (!taken.contains(names::fold(candidate, fold_case)))
                return ChosenName{std::move(candidate), name};
        }
    }
    return Error::make(ErrorCode::NameTaken, name);
}

} // namespace kestrel
