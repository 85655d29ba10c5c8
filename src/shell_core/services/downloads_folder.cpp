/*
 * Creates, replaces, extends and removes files directly inside one folder, using POSIX calls so
 * that links, pipes and folders can be told from plain files. Both public operations check the
 * name first, then take the mutex, then touch the disk. The helpers pass error numbers back as
 * values, and these become messages only where the operation gives up. A replacement goes through
 * a temporary file and a rename, while the other two kinds of write work on the target itself.
 */
#include "shell_core/services/downloads_folder.h"

#include "shell_core/text_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace voltane::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxNameBytes = 255;

std::string quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// Takes the error number as an argument instead of reading errno, because cleanup calls such as
// unlink may change errno before the message is built.
std::string failed(std::string_view what, std::string_view name, int error) {
    return "Failed to " + std::string(what) + " " + quoted(name) +
           " in Downloads: " + std::strerror(error);
}

// Closes the descriptor when it goes out of scope.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error a late write-back may bring.
    int close() {
        const int result = ::close(fd_);
        // Forgetting the number keeps the destructor from closing it again; by then another thread
        // may have been given the same descriptor.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Writes every byte, carrying on after interruptions and short writes. 0 or the errno.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Drops what was accepted and offers the rest: if 4 of 10 bytes were written, the next
        // round starts at the fifth with 6 left. An empty span never reaches write.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

// A name for a temporary file in the folder. It begins with a full stop, so it can never be
// the name of a download.
std::string temporary_name() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = ".voltane-";
    // Each round uses the lowest 4 bits as one hex digit, so the 16 rounds use up all 64 random
    // bits. The whole name is 30 bytes: 9 for the prefix, 16 digits and 5 for the suffix.
    for (std::uint64_t bits = random(), i = 0; i < 16; i++, bits >>= 4)
        name += kDigits[bits & 15];
    return name + ".part";
}

std::string not_plain(std::string_view name) {
    return quoted(name) + " in Downloads is not a plain file, so I won't write to it";
}

// Opens an existing regular file for appending. O_NONBLOCK keeps a pipe of that name from
// holding the open until someone reads it; it changes nothing for a regular file.
Result<int> open_for_append(const fs::path &path, std::string_view name) {
    // There is no O_CREAT, so a missing file is an error here. O_NOFOLLOW makes a link fail with
    // ELOOP instead of opening what it leads to.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return fail("There is no file named " + quoted(name) + " in Downloads to add to");
        if (errno == ELOOP)
            return fail(quoted(name) + " in Downloads is a link, so I won't write through it");
        if (errno == ENXIO || errno == EISDIR) // a pipe nobody reads, a folder
            return fail(not_plain(name));
        return fail(failed("add to", name, errno));
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file examined is the very one that will
    // be written, even if the name changes hands meanwhile. Devices and pipes that did open are
    // turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(not_plain(name));
    }
    return fd;
}

} // namespace

Status<> check_download_name(std::string_view name) {
    auto refuse = [&](const char *why) -> Status<> {
        return fail("The file name " + quoted(name) + " can't be used in Downloads: it " + why);
    };
    // The empty check has to stay ahead of name.front() below, which needs at least one character.
    if (name.empty())
        return refuse("is empty");
    if (name.size() > kMaxNameBytes)
        return refuse("is longer than 255 bytes");
    if (!is_valid_utf8(name))
        return refuse("is not UTF-8 text");
    if (name.find('/') != std::string_view::npos)
        return refuse("has a folder part");
    // The bytes must be unsigned: with a signed char, every byte of a letter such as "é" would be
    // negative, hence below 0x20, and the name would be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return refuse("has a control character");
    if (name.front() == '.')
        return refuse("begins with a full stop");
    return Unit{};
}

DownloadsFolder::DownloadsFolder(fs::path folder) : folder_(std::move(folder)) {}

Result<fs::path, DownloadError> DownloadsFolder::write(std::string_view name,
                                                       std::span<const std::uint8_t> bytes,
                                                       DownloadWrite how) {
    if (auto checked = check_download_name(name); !checked)
        return fail(checked.error());
    std::lock_guard lock(mutex_);
    std::error_code made;
    // A folder that is already there is not an error, so this runs before every write and also
    // restores a folder deleted since the last one.
    fs::create_directories(folder_, made);
    if (made)
        return fail("Failed to create the Downloads folder '" + folder_.string() +
                    "': " + made.message());
    const fs::path target = folder_ / std::string(name);

    if (how == DownloadWrite::append) {
        auto fd = open_for_append(target, name);
        if (!fd)
            return fail(fd.error());
        FileHandle file(*fd);
        // Bytes added before a failure stay in the file; nothing is rolled back in this mode.
        if (int error = write_all(file.get(), bytes); error != 0)
            return fail(failed("add to", name, error));
        if (int error = file.close(); error != 0)
            return fail(failed("add to", name, error));
        return target;
    }

    if (how == DownloadWrite::create_new) {
        // O_EXCL makes the existence test and the creation a single step, so no other program can
        // slip a file in between. Anything holding the name counts as taken, including a folder or
        // a link that leads nowhere.
        FileHandle file(
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.get() < 0) {
            if (errno == EEXIST)
                return fail(DownloadError("Downloads already has a file named " + quoted(name), true));
            return fail(failed("save", name, errno));
        }
        int error = write_all(file.get(), bytes);
        if (error == 0)
            error = file.close();
        // Removing the target is right only because O_EXCL proved that this call created it.
        if (error != 0) {
            ::unlink(target.c_str());
            return fail(failed("save", name, error));
        }
        return target;
    }

    // Replace: the new content is complete and on disk before it takes the name.
    fs::path temporary;
    int fd = -1;
    // Only a clash of temporary names is worth another try, up to 8 in all; other errors would
    // simply repeat, so they end the loop.
    for (int attempt = 0; attempt < 8 && fd < 0; attempt++) {
        // The temporary file sits beside the target because rename can't move a file from one file
        // system to another.
        temporary = folder_ / temporary_name();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(failed("save", name, errno));
    FileHandle file(fd);
    int error = write_all(file.get(), bytes);
    if (error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    // Closes even after a failed write or sync, but keeps the first error, since that one names
    // the cause.
    if (int closed = file.close(); error == 0)
        error = closed;
    // Renaming swaps the name in one step. If the target is a link, the link itself is replaced
    // and the file it leads to is left alone.
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        if (error == EISDIR)
            return fail("Downloads has a folder named " + quoted(name) +
                        ", so the file can't take that name");
        return fail(failed("save", name, error));
    }
    return target;
}

Status<> DownloadsFolder::remove(std::string_view name) {
    if (auto checked = check_download_name(name); !checked)
        return checked;
    std::lock_guard lock(mutex_);
    const fs::path target = folder_ / std::string(name);
    struct stat info {};
    // lstat looks at the link itself, so a link to a folder doesn't count as a folder below and
    // can be unlinked. A Downloads folder that doesn't exist yet also ends in ENOENT.
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return fail("There is no file named " + quoted(name) + " in Downloads");
        return fail(failed("remove", name, errno));
    }
    if (S_ISDIR(info.st_mode))
        return fail(quoted(name) + " in Downloads is a folder, so I won't remove it");
    if (::unlink(target.c_str()) != 0)
        return fail(failed("remove", name, errno));
    return Unit{};
}

} // namespace voltane::shell
