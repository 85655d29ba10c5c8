/*
** The content-addressed object store under {root}/objects.
**
** Every member file is kept once, immutable, at objects/sha256/{hh}/{hex}. An object whose
** content does not match its name is never deleted: it is moved to objects/quarantine/{hex}.{n}.
** The store has no lock of its own; callers hold the library's.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/fsutil.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrel {

/* One file staged for publishing: where it is, its content hash and its length. */
struct Staged {
    fs::path path;
    std::string hex;
    std::uint64_t bytes = 0;
};

class Store {
  public:
    explicit Store(fs::path root) : root_(std::move(root)) {}

    const fs::path &root() const { return root_; }
    fs::path objects_dir() const { return root_ / "objects" / "sha256"; }
    fs::path quarantine_dir() const { return root_ / "objects" / "quarantine"; }

    /* objects/sha256/{first two hex digits}/{hex}. */
    fs::path object_path(std::string_view hex) const;

    /*
    ** Copies the open `source_fd` into a new file `dest` (parents created, exclusive create),
    ** hashing while copying, flushes it, and re-reads it with `check_staged`.
    */
    Result<Staged> stage(const fs::path &dest, int source_fd) const;

    /* Re-hashes `dest`; `hash-mismatch` "staged file changed between write and re-read
    ** (sha256:{hex})" unless hash and length equal the expected ones. */
    Result<Staged> check_staged(const fs::path &dest, std::string_view hex,
                                std::uint64_t bytes) const;

    /*
    ** Re-hashes the object `hex` in full and returns its length. A wrong object is quarantined
    ** and reported as `hash-mismatch` "object sha256:{hex}"; a missing one is `not-found`
    ** "object sha256:{hex}"; other failures are `io`.
    */
    Result<std::uint64_t> verify(std::string_view hex) const;

    /*
    ** Moves `object_file` (meant to hold `hex`) to objects/quarantine/{hex}.{n} with the first
    ** free n from 1, then flushes both folders. Returns the quarantine path.
    */
    Result<fs::path> quarantine(const fs::path &object_file, std::string_view hex) const;

    /* Test seam: called after every quarantine with the object path that was emptied, so a
    ** test can play a second writer that keeps putting wrong content back. */
    void set_quarantine_observer(std::function<void(const fs::path &)> observer) {
        quarantine_observer_ = std::move(observer);
    }

  private:
    fs::path root_;
    std::function<void(const fs::path &)> quarantine_observer_;
};

} // namespace kestrel
