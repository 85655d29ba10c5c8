/*
** The checks every request's member inputs pass before an operation touches any file.
*/
#include "kestrel/library.hpp"
#include "kestrel/names.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace kestrel {

namespace {

Error invalid_path(std::string detail) {
    return Error::make(ErrorCode::InvalidPath, detail);
}

/* True when `path`, with its folder's links resolved, lies at or under `root`, compared
** component by component. The last component is not resolved: a link there is judged as the
** link itself (and refused later as not a plain file). */
bool inside(const fs::path &path, const fs::path &root) {
    // Resolving the folder catches a path that reaches the library through a link. If it cannot be
    // resolved, the path is compared as it was given.
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
    const fs::path resolved = (ec ? path.parent_path() : folder) / path.filename();
    const fs::path base = fs::weakly_canonical(root, ec);
    const fs::path &top = ec ? root : base;
    // Comparing components keeps "/data/library2" from counting as inside "/data/library", which a
    // plain text prefix would allow. A root written with a trailing slash ends in an empty
    // component, and the second test below accepts a mismatch on that one alone.
    auto [mismatch, _] = std::mismatch(top.begin(), top.end(), resolved.begin(), resolved.end());
    return mismatch == top.end() || (std::next(mismatch) == top.end() && mismatch->empty());
}

Status check_source(const Library &library, const MemberInput &input, bool moves_allowed) {
    const std::string &source = input.source.value;
    switch (input.source.type) {
    case MemberSource::Type::File:
        // Only the form of the path is checked for a file that is copied. Whether it exists is
        // left to the step that reads it.
        if (!source.starts_with('/'))
            return invalid_path("source " + in_quotes(source) + " is not absolute");
        return {};
    case MemberSource::Type::Staged: {
        KESTREL_TRY_LET(fs::path upload, library.upload_path(source));
        if (!exists_no_follow(upload))
            return Error::make(ErrorCode::NotFound, "staged upload " + source);
        return {};
    }
    case MemberSource::Type::Move: {
        if (!moves_allowed)
            return Error::make(ErrorCode::Invalid,
                               in_quotes(input.path) +
                                   ": only a binned app item or a legacy entry can move a file");
        if (!source.starts_with('/'))
            return invalid_path("source " + in_quotes(source) + " is not absolute");
        // Moving a file out of the library's own folders would take it away from the records that
        // refer to it.
        if (inside(source, library.root()))
            return invalid_path(in_quotes(source) + " is inside the library");
        struct stat st;
        // lstat looks at a link itself, so a link to a plain file fails the S_ISREG test below.
        if (::lstat(source.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return Error::make(ErrorCode::NotFound, "source " + source);
            return Error::io(source, errno);
        }
        if (!S_ISREG(st.st_mode))
            return invalid_path("source " + source + " is not a plain file");
        return {};
    }
    }
    return {};
}

} // namespace

// Inputs are checked in order and the first failure is returned, with nothing written. An empty
// list is refused.
Status check_member_inputs(const Library &library, const std::vector<MemberInput> &inputs,
                           bool moves_allowed) {
    if (inputs.empty())
        return Error::make(ErrorCode::Invalid, "an asset needs at least one member");

    // Holds one folded path per input at the same index, which the nested loops at the end rely on
    // when they pair `folded` with `inputs`.
    std::vector<std::string> folded;
    for (const MemberInput &input : inputs) {
        KESTREL_TRY(names::validate_member_path(input.path));
        // Folding ignores case and Unicode composition, so "Art/A.png" and "art/a.png" count as
        // the same member, as they would on a case-insensitive disk.
        std::string path = names::fold(input.path, true);
        if (std::find(folded.begin(), folded.end(), path) != folded.end())
            return invalid_path(in_quotes(input.path) + " appears twice");
        folded.push_back(std::move(path));
        KESTREL_TRY(check_source(library, input, moves_allowed));
    }

    std::vector<fs::path> moved;
    for (const MemberInput &input : inputs) {
        if (input.source.type != MemberSource::Type::Move)
            continue;
        // "/a/./b" and "/a/b" are the same source once normalised. A second move would find the
        // file gone, while copied sources may repeat.
        fs::path source = fs::path(input.source.value).lexically_normal();
        if (std::find(moved.begin(), moved.end(), source) != moved.end())
            return invalid_path(in_quotes(input.source.value) + " moves twice");
        moved.push_back(std::move(source));
    }

    /* A member at a/b and another at a/b/c cannot both be written out as files. */
    for (std::size_t inner = 0; inner < inputs.size(); ++inner)
        for (std::size_t outer = 0; outer < inputs.size(); ++outer)
            if (folded[inner].starts_with(folded[outer] + "/"))
                return invalid_path(in_quotes(inputs[inner].path) +
                                    " is inside another member's path");
    return {};
}

} // namespace kestrel
