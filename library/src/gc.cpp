/*
** Garbage collection: objects nothing references, stale staging folders and old uploads.
*/
#include "kestrel/hash.hpp"
#include "kestrel/library.hpp"
#include "text.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

constexpr Millis upload_lifetime_ms = 86'400'000;

// 12 s and 345'678'901 ns give 12'345. A time before 1970 counts as 0, which makes the file look
// very old.
Millis mtime_ms(const struct stat &st) {
    if (st.st_mtim.tv_sec < 0)
        return 0;
    return static_cast<Millis>(st.st_mtim.tv_sec) * 1000 +
           static_cast<Millis>(st.st_mtim.tv_nsec / 1'000'000);
}

/* The entries of `dir` with their no-follow status; a listing failure is `io`. */
Result<std::vector<fs::directory_entry>> list_dir(const fs::path &dir) {
    // The whole listing is taken before the caller deletes anything, so removals don't disturb the
    // iteration. An error ends the loop, and the test after it keeps a partial list from passing
    // as complete.
    std::vector<fs::directory_entry> list;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        list.push_back(*it);
    if (ec)
        return Error::io(dir.string(), ec.value());
    return list;
}

/* Deletes a file; one that is already gone counts as not deleted. */
Result<bool> unlink_counted(const fs::path &path) {
    if (::unlink(path.c_str()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    return Error::io(path.string(), errno);
}

bool is_prefix_folder(std::string_view name) {
    return name.size() == 2 && hash::is_lower_hex(name);
}

} // namespace

// An object counts as in use if an asset, a bin entry or an unsettled op names it. Leaving out any
// of the three would let the collector delete content that is still needed.
std::set<std::string> Library::referenced_objects() const {
    std::set<std::string> refs;
    auto add = [&](const std::string &tagged) {
        // The set holds what hash::parse returns, the form gc compares with file names; a hash
        // that doesn't parse adds nothing.
        if (auto hex = hash::parse(tagged))
            refs.insert(*hex);
    };
    for (const auto &[id, asset] : assets_)
        for (const Member &member : asset.members)
            add(member.hash);
    for (const auto &[id, entry] : entries_)
        for (const Member &member : entry_members(entry))
            add(member.hash);
    // An op at work may list objects that no asset or entry names yet, so they have to be kept
    // until it settles.
    for (const auto &[id, op] : ops_)
        if (!is_settled(op.state))
            for (const std::string &tagged : op.objects)
                add(tagged);
    return refs;
}

// Looks only at the given hashes, and decides by the references at the time of the call. Records
// that used them must be dropped first, or the objects stay.
Result<RemovedObjects> Library::remove_unreferenced(const std::vector<std::string> &hashes) {
    RemovedObjects removed;
    /* A record we could not read might name any object; deleting blind could lose content. */
    if (!report_.corrupt.empty())
        return removed;
    const std::set<std::string> refs = referenced_objects();
    for (const std::string &tagged : hashes) {
        auto hex = hash::parse(tagged);
        if (!hex || refs.contains(*hex))
            continue;
        const fs::path object = store_.object_path(*hex);
        struct stat st;
        // The size has to be read before the file goes. A hash listed twice fails here the second
        // time, so it is counted once.
        if (::lstat(object.c_str(), &st) != 0)
            continue;
        KESTREL_TRY_LET(bool deleted, unlink_counted(object));
        if (deleted) {
            removed.count += 1;
            removed.bytes += static_cast<std::uint64_t>(st.st_size);
        }
    }
    return removed;
}

// Cleans staging folders, then uploads, then objects. The first failure ends the run with an
// error; what was deleted by then stays deleted and isn't reported.
Result<GcReport> Library::gc() {
    GcReport report;
    if (!report_.corrupt.empty()) {
        report.skipped = std::to_string(report_.corrupt.size()) +
                         " record(s) could not be read, and one of them might reference any "
                         "object: " +
                         join(report_.corrupt, ", ");
        return report;
    }

    /* Staging folders of ops that are no longer running are leftovers. */
    std::set<std::string> running;
    for (const auto &[id, op] : ops_)
        if (!is_settled(op.state))
            running.insert(id);
    KESTREL_TRY_LET(auto staging, list_dir(root_ / "staging"));
    for (const auto &item : staging) {
        const std::string name = item.path().filename().string();
        std::error_code ec;
        // The status doesn't follow links, so a link to a folder isn't taken for one and stays, as
        // do loose files. The uploads folder has its own rule below.
        if (name == "uploads" || running.contains(name) || !fs::is_directory(item.symlink_status(ec)))
            continue;
        fs::remove_all(item.path(), ec);
        if (ec && ec.value() != ENOENT)
            return Error::io(item.path().string(), ec.value());
        report.staging_removed += 1;
    }

    /* Uploads wait a day for the import that should use them. */
    const Millis at = now();
    // The folder must exist: a missing one is a listing failure and ends the run before any object
    // is looked at.
    KESTREL_TRY_LET(auto uploads, list_dir(root_ / "staging" / "uploads"));
    for (const auto &item : uploads) {
        struct stat st;
        if (::lstat(item.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        // A file dated now or later is kept, and testing that first keeps the difference positive.
        // At 100'000'000, a file from 13'600'000 is exactly a day old and stays; one from
        // 13'599'999 goes.
        if (at <= mtime_ms(st) || at - mtime_ms(st) <= upload_lifetime_ms)
            continue;
        KESTREL_TRY_LET(bool deleted, unlink_counted(item.path()));
        report.staging_removed += deleted ? 1 : 0;
    }

    const std::set<std::string> refs = referenced_objects();
    KESTREL_TRY_LET(auto prefixes, list_dir(store_.objects_dir()));
    for (const auto &folder : prefixes) {
        const std::string prefix = folder.path().filename().string();
        std::error_code ec;
        if (!is_prefix_folder(prefix) || !fs::is_directory(folder.symlink_status(ec)))
            continue;
        KESTREL_TRY_LET(auto objects, list_dir(folder.path()));
        for (const auto &object : objects) {
            const std::string name = object.path().filename().string();
            struct stat st;
            // Only a regular file whose name is a hash starting with its folder's prefix can be
            // deleted: in folder "ab" a name beginning "cd" is left alone. The order matters, as
            // lstat must fill st before its mode is tested.
            if (!hash::is_hex(name) || !name.starts_with(prefix) || refs.contains(name) ||
                ::lstat(object.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            KESTREL_TRY_LET(bool deleted, unlink_counted(object.path()));
            if (deleted) {
                report.objects_removed += 1;
                report.bytes_freed += static_cast<std::uint64_t>(st.st_size);
            }
        }
        ::rmdir(folder.path().c_str()); /* only succeeds once the folder is empty */
    }
    return report;
}

} // namespace kestrel
