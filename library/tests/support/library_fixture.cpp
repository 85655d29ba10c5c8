/*
 * Provides the files, records and library handles that the other test helpers build on. Temporary
 * folders and armed faults are tied to object lifetimes, so leaving a scope undoes them. Record
 * builders return values in memory, while the upload builder writes a file straight to the path
 * the library expects for its id.
 */
#include "support/library_fixture.hpp"

#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kestrel::testing {

TempDir::TempDir(const fs::path &base) {
    // The new UUID keeps tests that run at the same time in separate folders.
    path_ = base / ("kestrel-test-" + new_uuid());
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The `error_code` overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// The environment belongs to the whole process, so two of these must not overlap: the second
// replaces the first setting, and whichever ends first disarms both.
ScopedFault::ScopedFault(const std::string &setting) {
    ::setenv(fault::env_var, setting.c_str(), 1);
#ifdef KESTREL_FAULT_INJECTION
    fault::reset();
#endif
}

ScopedFault::~ScopedFault() { ::unsetenv(fault::env_var); }

Opened open_ok(const fs::path &root, const FakeClock &clock) {
    auto opened = Library::open_inner(LibraryOptions{root, clock.clock()});
    if (!opened) {
        ADD_FAILURE() << "open failed: " << opened.error().message;
        // There is no `Opened` to return after a failure, so the whole test process stops here.
        std::abort();
    }
    return std::move(*opened);
}

void write_file(const fs::path &path, std::string_view content) {
    fs::create_directories(path.parent_path());
    // Truncates an existing file in place and keeps its inode, so other hard links to it see the
    // new content too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string read_file(const fs::path &path) {
    // A missing file reads as an empty string; use `fs::exists` where that difference matters.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string make_upload(Library &library, std::string_view content) {
    std::string id = new_uuid();
    write_file(*library.upload_path(id), content);
    return id;
}

std::string tagged_hash(std::string_view content) { return hash::tagged(hash::hash_bytes(content)); }

MemberInput file_input(std::string path, const fs::path &source) {
    return MemberInput{std::move(path), "data", {MemberSource::Type::File, source.string()}};
}

MemberInput move_input(std::string path, const fs::path &source) {
    return MemberInput{std::move(path), "data", {MemberSource::Type::Move, source.string()}};
}

MemberInput upload_input(std::string path, std::string upload_id) {
    return MemberInput{std::move(path), "data", {MemberSource::Type::Staged, std::move(upload_id)}};
}

AssetManifest sample_asset(std::string id, std::string name, std::vector<Member> members) {
    AssetManifest asset;
    asset.id = std::move(id);
    asset.kind = "po32.kit";
    asset.name = std::move(name);
    asset.members = std::move(members);
    asset.provenance = Provenance{ProvenanceMethod::Imported, 5, "app.voltane.Voltane", "1.3.0",
                                  std::nullopt, std::nullopt};
    // Fixed times that do not follow the `FakeClock`, so records compare equal between runs.
    asset.created_at = 5;
    asset.updated_at = 6;
    return asset;
}

RecycleEntry sample_capture(const Library &library, std::string device, RestoreTarget target,
                            std::vector<Member> members) {
    DeviceCapture capture;
    capture.device_instance_id = std::move(device);
    capture.restore_target = std::move(target);
    capture.members = std::move(members);
    return library.new_entry("po33.sample", "Captured", std::move(capture));
}

std::vector<fs::path> temp_files(const fs::path &dir) {
    std::vector<fs::path> found;
    // Throws if `dir` does not exist, so the folder must have been created before.
    for (const auto &item : fs::recursive_directory_iterator(dir))
        if (item.path().filename().string().starts_with(".tmp-"))
            found.push_back(item.path());
    return found;
}

} // namespace kestrel::testing
