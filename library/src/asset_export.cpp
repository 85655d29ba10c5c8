/*
** Taking content out of the library: exporting an asset's files to a folder, and reading one
** object's bytes.
*/
#include "kestrel/assets.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/names.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

/* ".wav" of "kits/kick.wav"; nothing for "kick" or ".hidden". */
std::string extension_of(std::string_view member_path) {
    // With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the last part.
    const std::string_view last = member_path.substr(member_path.rfind('/') + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string()
                                                     : std::string(last.substr(dot));
}

/* The n-th candidate: "{name}{ext}", then "{name} {n}{ext}". */
std::string candidate(const std::string &name, std::uint64_t n, const std::string &extension) {
    // Name "Kick" with ".wav" gives "Kick.wav" for n = 1 and "Kick 2.wav" for n = 2.
    return n == 1 ? name + extension : name + " " + std::to_string(n) + extension;
}

/* Fills the new file `fd` at `path` from the member's object, checking its hash as it goes. */
Status copy_member(Library &library, const Member &member, int fd, const fs::path &path) {
    KESTREL_TRY_LET(std::string hex, hash::parse(member.hash));
    auto in = open_read(library.store().object_path(hex));
    if (!in) {
        if (in.error().os_error == ENOENT)
            return Error::make(ErrorCode::NotFound, "object " + member.hash);
        return std::move(in).error();
    }
    KESTREL_TRY_LET(hash::Digest copied, hash::copy_hashing(in->get(), fd, path.string()));
    // The hash is known once all the bytes are already in the new file, so a mismatch leaves a
    // filled file behind for write_member to remove.
    if (copied.hex != hex)
        return Error::make(ErrorCode::HashMismatch, "object " + member.hash);
    return sync_fd(fd, path.string());
}

/* Creates `path` exclusively and fills it from the member's object; removes it on failure. */
Status write_member(Library &library, const Member &member, UniqueFd fd, const fs::path &path) {
    Status written = copy_member(library, member, fd.get(), path);
    // A failed close counts as a failed write, so the file is removed then too.
    if (written)
        written = fd.close(path.string());
    if (!written) {
        fd.reset();
        ::unlink(path.c_str());
    }
    return written;
}

/* Whether a failed exclusive create or mkdir should move on to the next candidate. */
Result<bool> taken(const Error &error, OnNameClash on_clash, const fs::path &path) {
    // EEXIST is the one error another name can cure. Anything else, such as a refused permission,
    // ends the export instead of being repeated for each number.
    if (error.os_error != EEXIST)
        return error;
    if (on_clash == OnNameClash::Refuse)
        return Error::make(ErrorCode::NameTaken, path.string());
    // The result is true or an error, never false, so the callers look at the error alone and then
    // go on to the next number.
    return true;
}

Result<ExportResult> export_file(Library &library, const std::string &name, const Member &member,
                                 const fs::path &dest_dir, OnNameClash on_clash) {
    const std::string extension = extension_of(member.path);
    for (std::uint64_t n = 1; n <= max_name_number; ++n) {
        const fs::path path = dest_dir / candidate(name, n, extension);
        // Creating the file is also the test for a free name, so no other process can take the
        // name between a check and the create.
        auto fd = create_new(path);
        if (!fd) {
            KESTREL_TRY(taken(fd.error(), on_clash, path));
            continue;
        }
        // A failure while filling the file ends the export here. A different name would not help,
        // and write_member has already removed the partial file.
        KESTREL_TRY(write_member(library, member, std::move(*fd), path));
        return ExportResult{{path.string()}};
    }
    return Error::make(ErrorCode::NameTaken, (dest_dir / (name + extension)).string());
}

// Exports all members or nothing: the numbered folder is claimed first, then filled, and it is
// removed whole if any member fails.
Result<ExportResult> export_folder(Library &library, const std::string &name,
                                   const std::vector<Member> &members, const fs::path &dest_dir,
                                   OnNameClash on_clash) {
    for (std::uint64_t n = 1; n <= max_name_number; ++n) {
        const fs::path folder = dest_dir / candidate(name, n, "");
        // mkdir both tests and claims the name, and fails with EEXIST for a plain file of that
        // name as well as for a folder.
        if (::mkdir(folder.c_str(), 0777) != 0) {
            KESTREL_TRY(taken(Error::io(folder.string(), errno), on_clash, folder));
            continue;
        }
        ExportResult result;
        auto fill = [&]() -> Status {
            for (const Member &member : members) {
                const fs::path path = folder / member.path;
                // A member path may have folders of its own: "kits/kick.wav" needs "kits" made
                // inside the export folder first.
                KESTREL_TRY(make_dirs(path.parent_path()));
                // The folder is new, so a clash here means two members share a path on this file
                // system. That fails the export instead of moving on to another number.
                KESTREL_TRY_LET(UniqueFd fd, create_new(path));
                KESTREL_TRY(write_member(library, member, std::move(fd), path));
                result.files.push_back(path.string());
            }
            return {};
        };
        if (Status filled = fill(); !filled) {
            std::error_code ignored;
            // This call made the folder, so removing it all takes away nothing that was there
            // before. An error from the removal is dropped so that the caller gets the one that
            // stopped the export.
            fs::remove_all(folder, ignored);
            return std::move(filled).error();
        }
        return result;
    }
    return Error::make(ErrorCode::NameTaken, (dest_dir / name).string());
}

} // namespace

// Turns an asset name into a single path component: "a/b:c" becomes "a_b_c". Different names can
// come out the same, which the callers' numbering then sorts out.
std::string file_system_name(std::string_view name) {
    static constexpr std::string_view unsafe = "\"*/:<>?\\|";
    const std::string text = lossy_utf8(name);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up would be negative and
        // pass the "< 0x20" test, turning every non-ASCII letter into underscores.
        const auto byte = static_cast<unsigned char>(text[i]);
        /* U+0080 to U+009F are the two bytes C2 80 to C2 9F. */
        const bool c1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1 || unsafe.find(text[i]) != std::string_view::npos) {
            out += '_';
            // A two-byte control character becomes one underscore, so its second byte is skipped.
            i += c1 ? 1 : 0;
        } else {
            out += text[i];
        }
    }
    // Windows drops trailing spaces and dots from names. This runs before the check for an empty
    // result, so "..." is first trimmed to nothing and then becomes "_".
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    // The underscore keeps the result from being empty or a hidden file: ".kick" becomes "_.kick".
    if (out.empty() || out.front() == '.')
        out.insert(0, "_");
    return out;
}

Result<ExportResult> export_asset(Library &library, std::string_view id, const fs::path &dest_dir,
                                  OnNameClash on_clash) {
    std::error_code ec;
    // The error_code overload makes a folder that can't be examined count as "not a folder"
    // instead of throwing.
    if (!dest_dir.is_absolute() || !fs::is_directory(dest_dir, ec))
        return Error::make(ErrorCode::Invalid, dest_dir.string() + " is not a folder");
    KESTREL_TRY_LET(AssetManifest asset, get_asset(library, id));
    return export_members(library, asset.name, asset.members, dest_dir, on_clash);
}

Result<ExportResult> export_members(Library &library, std::string_view name,
                                    const std::vector<Member> &members, const fs::path &dest_dir,
                                    OnNameClash on_clash) {
    if (members.empty())
        return Error::make(ErrorCode::Invalid, std::string(name) + " has nothing to export");
    /* Member paths were checked when the content came in; checking again keeps a damaged or
    ** hand-edited record from writing outside the export folder. */
    for (const Member &member : members)
        KESTREL_TRY(names::validate_member_path(member.path));
    const std::string safe = file_system_name(name);
    // A lone member is named after the asset and keeps just its extension: asset "Kick" with
    // member "kits/a.wav" gives "Kick.wav". With two or more, the member paths are kept inside a
    // folder named after the asset.
    if (members.size() == 1)
        return export_file(library, safe, members.front(), dest_dir, on_clash);
    return export_folder(library, safe, members, dest_dir, on_clash);
}

// Loads the whole object into memory and checks its hash before returning it, so a caller never
// gets bytes that differ from what the hash names.
Result<std::string> read_object(Library &library, std::string_view hash) {
    KESTREL_TRY_LET(std::string hex, hash::parse(hash));
    auto bytes = read_whole(library.store().object_path(hex));
    if (!bytes) {
        if (bytes.error().os_error == ENOENT)
            return Error::make(ErrorCode::NotFound, "object " + hash::tagged(hex));
        return std::move(bytes).error();
    }
    if (hash::hash_bytes(*bytes) != hex)
        return Error::make(ErrorCode::HashMismatch, "object " + hash::tagged(hex));
    return std::move(*bytes);
}

} // namespace kestrel
