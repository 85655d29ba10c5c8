/*
** Opening the library and reading and writing its record files.
*/
#include "kestrel/library.hpp"

#include "kestrel/fault.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrel {

namespace {

/* The folder each record kind lives in. */
template <class T> struct RecordDir;
// These names must agree with the literal folder names that open_inner, the put methods and the
// drop methods use. read_record takes its folder from here, so a mismatch would make it report a
// stored record as absent.
template <> struct RecordDir<AssetManifest> {
    static constexpr std::string_view name = "assets";
};
template <> struct RecordDir<RecycleEntry> {
    static constexpr std::string_view name = "recycle";
};
template <> struct RecordDir<Op> {
    static constexpr std::string_view name = "journal";
};
template <> struct RecordDir<DeviceInstance> {
    static constexpr std::string_view name = "devices";
};
template <> struct RecordDir<LegacyMarker> {
    static constexpr std::string_view name = "legacy";
};

// The "assets/<id>.json" form shown in error messages and in the report's `corrupt` list. It is
// not used to open files.
std::string label_of(std::string_view dir_name, std::string_view file_name) {
    return std::string(dir_name) + "/" + std::string(file_name);
}

/* Number of characters (code points) of UTF-8 text. */
std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so each byte that is not one starts a
        // character. The two bytes C3 A9 count as one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

/* Reads "library.json", or creates it for a new library. */
Result<LibraryInfo> load_info(const fs::path &root, Millis now) {
    const fs::path path = root / "library.json";
    auto text = read_whole(path);
    if (!text) {
        // Only a missing file means a new library. Another read error is passed on, because
        // writing a fresh file here would give an existing library a new id.
        if (text.error().os_error != ENOENT)
            return std::move(text).error();
        LibraryInfo info{current_schema, new_uuid(), now};
        KESTREL_TRY(write_json(root, "library.json", to_json(info)));
        return info;
    }
    auto info = parse_record<LibraryInfo>(*text);
    if (!info)
        return Error::make(ErrorCode::Corrupt, path.string() + ": " + info.error().detail);
    // A newer schema stops the whole open, whereas load_dir merely lists a single newer record and
    // goes on.
    if (info->schema_version >= 2)
        return Error::make(ErrorCode::Invalid, "this library was written by a newer version (schema " +
                                                   std::to_string(info->schema_version) + ")");
    return info;
}

/* Opens "library.lock" and takes the exclusive lock that keeps other processes out. */
Result<UniqueFd> take_lock(const fs::path &root) {
    const fs::path path = root / "library.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Error::io(path.string(), errno);
    // The lock belongs to this open file and ends when it is closed, so the descriptor is handed
    // on to the Library, which holds it in `lock_`. An early error return closes it and releases
    // the lock.
    UniqueFd lock(fd);
    // LOCK_NB makes a second opener fail at once with Locked instead of waiting for the first to
    // finish.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Error::make(ErrorCode::Locked, "");
        return Error::io(path.string(), errno);
    }
    return lock;
}

} // namespace

// Milliseconds since 1970, used when the options bring no clock. A system clock set before 1970
// reads as 0.
Millis system_now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<Millis>(ms);
}

Library::Library(fs::path root, Clock clock, UniqueFd lock)
    : root_(std::move(root)), clock_(std::move(clock)), lock_(std::move(lock)), store_(root_) {}

// The lock comes before the record folders and "library.json", so two processes cannot both create
// a library or delete each other's temporary files. The records are loaded next, and recovery runs
// last because it works on the loaded library.
Result<Opened> Library::open_inner(LibraryOptions options) {
    const fs::path root = options.root;
    KESTREL_TRY(make_dirs(root));
    KESTREL_TRY_LET(UniqueFd lock, take_lock(root));
    for (std::string_view dir : library_dirs)
        KESTREL_TRY(make_dirs(root / dir));
    Clock clock = options.clock ? options.clock : Clock(system_now);
    KESTREL_TRY_LET(LibraryInfo info, load_info(root, clock()));

    std::unique_ptr<Library> library(new Library(root, std::move(clock), std::move(lock)));
    library->report_.library_id = info.library_id;
    // One status is shared by the five loads: once a folder fails to list, the later calls return
    // at once and the first failure is the one returned.
    Status loaded;
    library->load_dir("assets", library->assets_, loaded);
    library->load_dir("recycle", library->entries_, loaded);
    library->load_dir("journal", library->ops_, loaded);
    library->load_dir("devices", library->devices_, loaded);
    library->load_dir("legacy", library->markers_, loaded);
    KESTREL_TRY(loaded);
    KESTREL_TRY(library->recover());
    // The report is copied out, so the caller's copy and the library's own `report_` are separate
    // from here on.
    OpenReport report = library->report_;
    return Opened{std::move(library), std::move(report)};
}

/*
** Loads one record folder. Leftover ".tmp-" files of interrupted durable writes are deleted;
** files that cannot be read as a record named by their own id are listed in the report's
** `corrupt` and left on disk for the user; a listing failure is stored in `failure`.
*/
template <class T>
void Library::load_dir(std::string_view dir_name, std::map<std::string, T> &into,
                       Status &failure) {
    if (!failure)
        return;
    const fs::path dir = root_ / dir_name;
    std::error_code ec;
    std::vector<fs::path> paths;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = lossy_utf8(it->path().filename().native());
        // Both ".tmp-" and ".json" have five characters, so a shorter name can match neither.
        if (char_count(name) <= 4)
            continue;
        // The library lock is held, so no other process can be in the middle of writing such a
        // file. The result of unlink is ignored: a file that stays is tried again at the next
        // open.
        if (name.starts_with(".tmp-")) {
            ::unlink(it->path().c_str());
            continue;
        }
        std::error_code type_ec;
        // symlink_status does not follow links, so a link named like a record is passed over
        // without being reported, as are folders and other hidden files.
        if (name.starts_with(".") || !name.ends_with(".json") ||
            !fs::is_regular_file(it->symlink_status(type_ec)))
            continue;
        paths.push_back(it->path());
    }
    if (ec) {
        failure = Error::io(dir.string(), ec.value());
        return;
    }
    // Directory order is arbitrary. Sorting by the bytes of the path gives the `corrupt` list the
    // same order at every open.
    std::sort(paths.begin(), paths.end(),
              [](const fs::path &a, const fs::path &b) { return a.native() < b.native(); });

    for (const fs::path &path : paths) {
        const std::string name = lossy_utf8(path.filename().native());
        const std::string stem = name.substr(0, name.size() - 5);
        auto text = read_whole(path);
        auto record = text ? parse_record<T>(*text) : Result<T>(text.error());
        // A failed read and a failed parse both end here. The id check also catches a copied
        // record: a file named for one UUID but holding another's id is listed, and cannot take
        // the place of the real record in the map.
        if (!record || record->id != stem || !is_canonical_uuid(stem)) {
            report_.corrupt.push_back(label_of(dir_name, name));
            continue;
        }
        if (record->schema_version >= 2) {
            report_.corrupt.push_back(label_of(dir_name, record->id + ".json"));
            continue;
        }
        // The key is copied out first because the record, with its id, is moved into the map on
        // the next line.
        std::string id = record->id;
        into.emplace(std::move(id), std::move(*record));
    }
}

// Each read, write and removal of a record gets its file name here. Insisting on a UUID keeps an
// id with slashes or ".." from leading to a path outside the record's folder.
Result<std::string> Library::record_file(std::string_view id) {
    if (!is_canonical_uuid(id))
        return Error::make(ErrorCode::Corrupt, "record id " + in_quotes(id) + " is not a UUID");
    return std::string(id) + ".json";
}

// Reads the file on disk and leaves the map in memory alone. A missing file is a success with an
// empty value, while an unreadable file, a bad record or one holding another id is an error.
template <class T> Result<std::optional<T>> Library::read_record(std::string_view id) const {
    KESTREL_TRY_LET(std::string file, record_file(id));
    const std::string label = label_of(RecordDir<T>::name, file);
    auto text = read_whole(root_ / RecordDir<T>::name / file);
    if (!text) {
        if (text.error().os_error == ENOENT)
            return std::optional<T>();
        return std::move(text).error();
    }
    auto record = parse_record<T>(*text);
    if (!record)
        return Error::make(ErrorCode::Corrupt, label + ": " + record.error().detail);
    if (record->id != id)
        return Error::make(ErrorCode::Corrupt, label + ": names another id");
    return std::optional<T>(std::move(*record));
}

// The template's body is in this source file, so other source files can link only to the types
// listed here. A new record type needs a line here and a RecordDir.
template Result<std::optional<AssetManifest>> Library::read_record(std::string_view) const;
template Result<std::optional<RecycleEntry>> Library::read_record(std::string_view) const;
template Result<std::optional<Op>> Library::read_record(std::string_view) const;
template Result<std::optional<DeviceInstance>> Library::read_record(std::string_view) const;
template Result<std::optional<LegacyMarker>> Library::read_record(std::string_view) const;

// Writes the file only. The put methods below update their map after this succeeds, so a failed
// write leaves the map with the previous record.
template <class T>
Status Library::put_record(std::string_view dir_name, const T &record, bool sync_folder) const {
    KESTREL_TRY_LET(std::string file, record_file(record.id));
    return write_json(root_ / dir_name, file, to_json(record), sync_folder);
}

Status Library::put_asset(const AssetManifest &asset) {
    // A fault raised here comes before the write, so neither the file nor the map has changed.
    KESTREL_TRY(fault::point("put-asset"));
    KESTREL_TRY(put_record("assets", asset));
    assets_[asset.id] = asset;
    return {};
}

Status Library::put_entry(const RecycleEntry &entry) {
    KESTREL_TRY(fault::point("put-entry"));
    KESTREL_TRY(put_record("recycle", entry));
    entries_[entry.id] = entry;
    return {};
}

Status Library::put_op(const Op &op) {
    KESTREL_TRY(put_record("journal", op));
    ops_[op.id] = op;
    return {};
}

Status Library::put_device(const DeviceInstance &device) {
    KESTREL_TRY(put_record("devices", device));
    devices_[device.id] = device;
    return {};
}

Status Library::put_marker(const LegacyMarker &marker) {
    KESTREL_TRY(fault::point("put-marker"));
    KESTREL_TRY(put_record("legacy", marker));
    markers_[marker.id] = marker;
    return {};
}

// The file goes first and the map second: if removal fails, the asset stays listed, in step with
// what may still be on disk.
Status Library::drop_asset(std::string_view id) {
    KESTREL_TRY(fault::point("drop-asset"));
    KESTREL_TRY_LET(std::string file, record_file(id));
    KESTREL_TRY(remove_durable(root_ / "assets" / file));
    assets_.erase(std::string(id));
    return {};
}

Status Library::drop_entry(std::string_view id) {
    KESTREL_TRY(fault::point("drop-entry"));
    KESTREL_TRY_LET(std::string file, record_file(id));
    KESTREL_TRY(remove_durable(root_ / "recycle" / file));
    // The id is copied into a string before the erase, so a view into the erased entry's own id is
    // still valid when it is read.
    entries_.erase(std::string(id));
    return {};
}

} // namespace kestrel
