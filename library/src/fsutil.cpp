#include "kestrel/fsutil.hpp"

#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Status UniqueFd::close(std::string_view what) {
    int fd = release();
    /* On Linux the descriptor is gone even when close reports EINTR; only other errors mean
    ** the data may not have reached the file. */
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        return Error::io(what, errno);
    return {};
}

Result<UniqueFd> open_read(const fs::path &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::io(path.string(), errno);
    return UniqueFd(fd);
}

Result<UniqueFd> create_new(const fs::path &path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Error::io(path.string(), errno);
    return UniqueFd(fd);
}

Status make_dirs(const fs::path &dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return Error::io(dir.string(), ec.value());
    return {};
}

namespace {
std::atomic<std::uint64_t> fsyncs{0};
} // namespace

std::uint64_t fsync_count() { return fsyncs.load(std::memory_order_relaxed); }

Status sync_fd(int fd, std::string_view what) {
    fsyncs.fetch_add(1, std::memory_order_relaxed);
    if (::fsync(fd) != 0)
        return Error::io(what, errno);
    return {};
}

Status sync_dir(const fs::path &dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Error::io(dir.string(), errno);
    UniqueFd owned(fd);
    KESTREL_TRY(sync_fd(owned.get(), dir.string()));
    return owned.close(dir.string());
}

Status write_all(int fd, std::span<const char> bytes, std::string_view what) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::io(what, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

Status write_durable(const fs::path &dir, std::string_view name, std::string_view bytes,
                     bool sync_folder) {
    KESTREL_TRY(make_dirs(dir));
    const fs::path tmp = dir / (".tmp-" + new_uuid());
    const fs::path target = dir / name;

    /* A failed exclusive create leaves nothing behind. */
    KESTREL_TRY_LET(UniqueFd fd, create_new(tmp));

    /* The content must be on disk before the rename makes it visible under the real name;
    ** otherwise a power cut could leave the new name pointing at an empty or partial file. */
    Status written = write_all(fd.get(), std::span<const char>(bytes.data(), bytes.size()), tmp.string());
    if (written)
        written = sync_fd(fd.get(), tmp.string());
    if (written)
        written = fd.close(tmp.string());
    if (!written) {
        ::unlink(tmp.c_str());
        return written;
    }

    /* A crash here leaves the ".tmp-" file beside an intact old record; opening deletes it. */
    KESTREL_TRY(fault::point("write-durable:before-rename"));

    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Error::io(target.string(), err);
    }
    /* The rename lives in the folder; until the folder is flushed it may be undone by a power
    ** cut, bringing back the old record. */
    return sync_folder ? sync_dir(dir) : Status();
}

Status write_json(const fs::path &dir, std::string_view name, const nlohmann::ordered_json &value,
                  bool sync_folder) {
    KESTREL_TRY_LET(std::string text, dump_record(value));
    return write_durable(dir, name, text, sync_folder);
}

Status remove_durable(const fs::path &path) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT)
            return {};
        return Error::io(path.string(), errno);
    }
    /* Without the folder flush a power cut could bring the name back. */
    return sync_dir(path.parent_path());
}

Status copy_new(const fs::path &src, const fs::path &dst) {
    KESTREL_TRY_LET(UniqueFd in, open_read(src));
    KESTREL_TRY_LET(UniqueFd out, create_new(dst));
    auto copied = hash::copy_hashing(in.get(), out.get(), dst.string());
    Status done = copied ? sync_fd(out.get(), dst.string()) : Status(copied.error());
    if (done)
        done = out.close(dst.string());
    if (!done) {
        out.reset();
        ::unlink(dst.c_str());
    }
    return done;
}

Status link_or_copy(const fs::path &src, const fs::path &dst) {
    if (::link(src.c_str(), dst.c_str()) == 0)
        return {};
    if (errno == EEXIST)
        return Error::io(dst.string(), EEXIST);
    return copy_new(src, dst);
}

Status rename_no_replace(const fs::path &src, const fs::path &dst) {
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return Error::io(dst.string(), errno);
    /* The file system cannot refuse a replacement itself; check first. The gap between the
    ** check and the rename is covered by the library lock, which keeps other writers out. */
    if (exists_no_follow(dst))
        return Error::io(dst.string(), EEXIST);
    if (::rename(src.c_str(), dst.c_str()) != 0)
        return Error::io(dst.string(), errno);
    return {};
}

Status remove_staged(const fs::path &path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Error::io(path.string(), errno);
    return {};
}

Result<std::string> read_whole(const fs::path &path) {
    KESTREL_TRY_LET(UniqueFd fd, open_read(path));
    std::string text;
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::io(path.string(), errno);
        }
        if (n == 0)
            return text;
        text.append(block, static_cast<std::size_t>(n));
    }
}

bool exists_no_follow(const fs::path &path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

} // namespace kestrel
