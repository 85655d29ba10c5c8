/*
** Bringing member content into the object store and checking it there.
*/
#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/library.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

/* Opens a copy source: `not-found` when missing, `invalid-path` when not a regular file. */
Result<UniqueFd> open_source(const std::string &path) {
    // open_read's own error passes through unchanged, except that a missing file is reworded to
    // name the source.
    auto fd = open_read(path);
    if (!fd) {
        if (fd.error().os_error == ENOENT)
            return Error::make(ErrorCode::NotFound, "source " + path);
        return std::move(fd).error();
    }
    // The type check runs on the open descriptor, not on the path, so it describes the very file
    // that will be read even if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd->get(), &st) != 0)
        return Error::io(path, errno);
    if (!S_ISREG(st.st_mode))
        return Error::make(ErrorCode::InvalidPath, "source " + path + " is not a file");
    return fd;
}

// Shared by the stat-only check and the full verify, so a size mismatch is reported with the same
// code from either.
Error wrong_size(const Member &member) {
    return Error::make(ErrorCode::HashMismatch, "object " + member.hash + " has the wrong size");
}

} // namespace

Result<fs::path> Library::upload_path(std::string_view id) const {
    // The id becomes a file name under staging/uploads. Accepting only the canonical UUID form
    // keeps separators and ".." out of the path.
    if (!is_canonical_uuid(id))
        return Error::make(ErrorCode::Invalid, "staged upload id " + in_quotes(id));
    return root_ / "staging" / "uploads" / std::string(id);
}

/*
** Moves one member's source into its staging file. A rename keeps the bytes where they are;
** when the source lies on another file system the content is copied instead and compared with
** what was recorded, and the source stays until the operation commits.
*/
static Result<Staged> stage_move(Store &store, const fs::path &root, const fs::path &staging,
                                 const std::string &source, const MoveRecord &move) {
    // The recorded hash is parsed before the file is touched, so a malformed record fails with the
    // source still in its place.
    KESTREL_TRY_LET(std::string hex, hash::parse(move.hash));
    KESTREL_TRY(make_dirs(staging.parent_path()));
    Status renamed = rename_no_replace(source, staging);
    if (!renamed) {
        // A missing source ends here. Every other rename failure, not only a crossing of file
        // systems, falls through to the copy.
        if (renamed.error().os_error == ENOENT)
            return Error::make(ErrorCode::NotFound, "source " + source);
        KESTREL_TRY_LET(UniqueFd in, open_source(source));
        KESTREL_TRY_LET(Staged copied, store.stage(staging, in.get()));
        // Both hash and size must match the record. The source is untouched on this path, so
        // refusing the copy loses nothing.
        if (copied.hex != hex || copied.bytes != move.bytes)
            return Error::make(ErrorCode::HashMismatch, source + " changed while it was being moved");
        return copied;
    }
    /* The renamed file is now the only copy of the user's content: flush it and all three
    ** folders whose entries changed before anything else happens to it. */
    KESTREL_TRY_LET(UniqueFd moved, open_read(staging));
    KESTREL_TRY(sync_fd(moved.get(), staging.string()));
    KESTREL_TRY(moved.close(staging.string()));
    KESTREL_TRY(sync_dir(staging.parent_path()));
    KESTREL_TRY(sync_dir(root / "staging"));
    KESTREL_TRY(sync_dir(fs::path(source).parent_path()));
    KESTREL_TRY(fault::point("move:after-rename"));
    return store.check_staged(staging, hex, move.bytes);
}

/*
** Publishes a staged file as the object named by its hash. Identical content is stored once;
** a wrong file squatting on the object's name is quarantined and the publish retried, up to
** three times.
*/
Status Library::publish(const Staged &staged) {
    const fs::path object = store_.object_path(staged.hex);
    const fs::path prefix = object.parent_path();
    // A new prefix folder is itself an entry in the objects folder, so that parent is synced too;
    // otherwise a crash could lose the folder together with the object linked into it.
    if (!exists_no_follow(prefix)) {
        KESTREL_TRY(make_dirs(prefix));
        KESTREL_TRY(sync_dir(store_.objects_dir()));
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        Status linked = link_or_copy(staged.path, object);
        if (linked) {
            KESTREL_TRY(fault::point("publish:after-link"));
            // The object's new name must be durable before the staged name is removed. In the
            // other order a crash could leave the content with no name at all.
            KESTREL_TRY(sync_dir(prefix));
            return remove_staged(staged.path);
        }
        // Only a name that is already taken is worth another attempt; other failures are returned
        // as they are, with the staged file left in place.
        if (linked.error().os_error != EEXIST)
            return linked;
        // The occupant is judged by hashing its bytes, not by its name. One that can't be hashed
        // counts as wrong and is quarantined like a mismatch.
        auto existing = hash::hash_file(object);
        if (existing && existing->hex == staged.hex)
            return remove_staged(staged.path);
        KESTREL_TRY(store_.quarantine(object, staged.hex));
    }
    return Error::make(ErrorCode::Corrupt, "object " + hash::tagged(staged.hex) +
                                               " keeps reappearing with the wrong content");
}

Result<std::vector<Member>>
Library::stage_and_publish_moving(std::string_view op_id, const std::vector<MemberInput> &inputs,
                                  const std::vector<MoveRecord> &moves) {
    std::vector<Member> members;
    // Members are published one at a time, so a failure at input 2 leaves the objects of inputs 0
    // and 1 in the store. The index also names the staging file and selects the move record: input
    // 2 stages as "2" and needs the record whose index is 2.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const MemberInput &input = inputs[i];
        const fs::path staging = staging_dir(op_id) / std::to_string(i);
        Staged staged;
        switch (input.source.type) {
        case MemberSource::Type::File: {
            KESTREL_TRY_LET(UniqueFd in, open_source(input.source.value));
            KESTREL_TRY_LET(staged, store_.stage(staging, in.get()));
            break;
        }
        case MemberSource::Type::Move: {
            auto move = std::find_if(moves.begin(), moves.end(),
                                     [&](const MoveRecord &m) { return m.index == i; });
            // recover_moves puts files back from the op's recorded moves, so a move without a
            // record is refused before its file is touched.
            if (move == moves.end())
                return Error::make(ErrorCode::Invalid,
                                   "move " + in_quotes(input.source.value) + " was not recorded first");
            KESTREL_TRY_LET(staged, stage_move(store_, root_, staging, input.source.value, *move));
            break;
        }
        case MemberSource::Type::Staged: {
            KESTREL_TRY_LET(fs::path upload, upload_path(input.source.value));
            KESTREL_TRY(make_dirs(staging.parent_path()));
            // The upload keeps its own name here; clean_staging unlinks it later. A failure before
            // then can therefore still start again from the upload.
            KESTREL_TRY(link_or_copy(upload, staging));
            KESTREL_TRY_LET(hash::Digest digest, hash::hash_file(staging));
            staged = Staged{staging, digest.hex, digest.bytes};
            break;
        }
        }
        KESTREL_TRY(fault::point("publish:before-link"));
        KESTREL_TRY(publish(staged));
        // Members carry the tagged form of the hash; the checks below turn it back into bare hex
        // with hash::parse before asking the store.
        members.push_back(Member{input.path, hash::tagged(staged.hex), staged.bytes, input.role});
    }
    return members;
}

// A cheap check by stat alone: the object exists and has the recorded size. Altered bytes of the
// same length pass here; verify_member is the one that goes through the store's verify. Stops at
// the first failure.
Status Library::check_published(const std::vector<Member> &members) const {
    for (const Member &member : members) {
        KESTREL_TRY_LET(std::string hex, hash::parse(member.hash));
        const fs::path object = store_.object_path(hex);
        struct stat st;
        if (::stat(object.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return Error::make(ErrorCode::NotFound, "object " + member.hash);
            return Error::io(object.string(), errno);
        }
        if (static_cast<std::uint64_t>(st.st_size) != member.bytes)
            return wrong_size(member);
    }
    return {};
}

Result<std::uint64_t> Library::verify_member(const Member &member) {
    KESTREL_TRY_LET(std::string hex, hash::parse(member.hash));
    KESTREL_TRY_LET(std::uint64_t bytes, store_.verify(hex));
    if (bytes != member.bytes)
        return wrong_size(member);
    return bytes;
}

Status Library::verify_members(const std::vector<Member> &members) {
    for (const Member &member : members)
        KESTREL_TRY(verify_member(member));
    return {};
}

// Unlike verify_members this goes on past a failure, giving one "hash: message" line for each
// failing member. An empty result is what recovery takes as grounds to commit.
std::vector<std::string> Library::member_failures(const std::vector<Member> &members) {
    std::vector<std::string> failures;
    for (const Member &member : members)
        if (auto verified = verify_member(member); !verified)
            failures.push_back(member.hash + ": " + verified.error().message);
    return failures;
}

// Best effort: errors are ignored, and an upload id that isn't a canonical UUID is skipped. The
// uploads go along with the op's staging folder, so the same staged ids can't be used again
// afterwards.
void Library::clean_staging(std::string_view op_id, const std::vector<MemberInput> &inputs) {
    std::error_code ignored;
    fs::remove_all(staging_dir(op_id), ignored);
    for (const MemberInput &input : inputs)
        if (input.source.type == MemberSource::Type::Staged)
            if (auto upload = upload_path(input.source.value))
                ::unlink(upload->c_str());
}

} // namespace kestrel
