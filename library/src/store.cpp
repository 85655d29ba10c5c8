/*
 * Writes incoming bytes to a staged file and checks stored objects against the hash that names
 * them. stage() hashes the bytes while copying, flushes and closes the file, then hands over to
 * check_staged(), which hashes it again from its path. verify() rehashes an object and passes a
 * mismatch to quarantine(), which moves the file into the quarantine folder and tells the
 * observer, if one is set.
 */
#include "kestrel/store.hpp"

#include "kestrel/hash.hpp"

#include <cerrno>

namespace kestrel {

fs::path Store::object_path(std::string_view hex) const {
    // An object whose hex starts with "ab" lies in the subfolder "ab" under its full hex.
    return objects_dir() / std::string(hex.substr(0, 2)) / std::string(hex);
}

Result<Staged> Store::stage(const fs::path &dest, int source_fd) const {
    KESTREL_TRY(make_dirs(dest.parent_path()));
    KESTREL_TRY_LET(UniqueFd out, create_new(dest));
    KESTREL_TRY_LET(hash::Digest copied, hash::copy_hashing(source_fd, out.get(), dest.string()));
    KESTREL_TRY(sync_fd(out.get(), dest.string()));
    KESTREL_TRY(out.close(dest.string()));
    /* Reading back what was written catches a disk or file system that lost or changed it. */
    return check_staged(dest, copied.hex, copied.bytes);
}

Result<Staged> Store::check_staged(const fs::path &dest, std::string_view hex,
                                   std::uint64_t bytes) const {
    KESTREL_TRY_LET(hash::Digest reread, hash::hash_file(dest));
    if (reread.hex != hex || reread.bytes != bytes)
        return Error::make(ErrorCode::HashMismatch,
                           "staged file changed between write and re-read (" + hash::tagged(hex) +
                               ")");
    return Staged{dest, std::string(hex), bytes};
}

Result<std::uint64_t> Store::verify(std::string_view hex) const {
    const fs::path path = object_path(hex);
    auto digest = hash::hash_file(path);
    if (!digest) {
        if (digest.error().os_error == ENOENT)
            return Error::make(ErrorCode::NotFound, "object " + hash::tagged(hex));
        return std::move(digest).error();
    }
    if (digest->hex != hex) {
        // If the move itself fails, its error is returned in place of HashMismatch.
        KESTREL_TRY(quarantine(path, hex));
        return Error::make(ErrorCode::HashMismatch, "object " + hash::tagged(hex));
    }
    return digest->bytes;
}

Result<fs::path> Store::quarantine(const fs::path &object_file, std::string_view hex) const {
    const fs::path dir = quarantine_dir();
    KESTREL_TRY(make_dirs(dir));
    for (unsigned long n = 1;; ++n) {
        // The number keeps earlier damaged copies of the same object: with ".1" taken, the next
        // one becomes ".2".
        fs::path target = dir / (std::string(hex) + "." + std::to_string(n));
        if (exists_no_follow(target))
            continue;
        Status moved = rename_no_replace(object_file, target);
        if (!moved && moved.error().os_error == EEXIST)
            continue; /* taken between the check and the rename */
        // Errors other than EEXIST leave the loop here, since another number would not cure them.
        KESTREL_TRY(moved);
        /* Flush the new name first: if power fails between the two flushes the damaged file
        ** exists twice at worst, never nowhere. */
        KESTREL_TRY(sync_dir(dir));
        KESTREL_TRY(sync_dir(object_file.parent_path()));
        if (quarantine_observer_)
            quarantine_observer_(object_file);
        return target;
    }
}

} // namespace kestrel
