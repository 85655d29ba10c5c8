// Opening a library folder: creation, the cross-process lock, library.json, and loading the
// record folders with their leftovers and damaged files.
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::testing;

// Each test works in its own temporary folder, and most open a library there, change or inspect
// the files on disk, then open it again to see what loading makes of them. An inner block ends the
// first library before the second open. The open_ok helper is used where opening has to succeed,
// while open_inner is called directly where the result or its error is under test.
TEST(Open, EmptyRootBecomesALibrary) {
    TempDir dir;
    FakeClock clock;
    const fs::path root = dir.path() / "nested" / "library";
    std::string library_id;
    {
        Opened opened = open_ok(root, clock);
        for (std::string_view sub : library_dirs)
            EXPECT_TRUE(fs::is_directory(root / sub)) << sub;
        EXPECT_TRUE(fs::is_regular_file(root / "library.lock"));
        auto info = parse_record<LibraryInfo>(read_file(root / "library.json"));
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info->schema_version, 1u);
        EXPECT_TRUE(is_canonical_uuid(info->library_id));
        EXPECT_EQ(info->created_at, clock.now());
        EXPECT_EQ(opened.report.library_id, info->library_id);
        EXPECT_TRUE(opened.report.corrupt.empty());
        // Comparing the whole dump fixes the key names, their order and the empty lists that
        // callers see for a new library.
        EXPECT_EQ(to_json(opened.report).dump(),
                  R"({"libraryId":")" + info->library_id +
                      R"(","recovered":[],"recoveryRequired":[],"corrupt":[],"pruned":0})");
        library_id = info->library_id;
    }
    Opened again = open_ok(root, clock);
    EXPECT_EQ(again.report.library_id, library_id) << "library.json is written only once";
}

// The child opens the library and holds it while the parent tries, then exits so the parent can
// try again. One pipe tells the parent that the child has opened, the other tells the child to
// leave.
TEST(Open, SecondProcessIsLockedOutUntilTheFirstExits) {
    TempDir dir;
    const fs::path root = dir.path() / "library";
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // The fork comes before the parent opens anything, so the child cannot inherit an open
    // library.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through a byte instead of test assertions, whose failures would be lost in
    // its own copy of the process. Leaving with _exit skips destructors, so it does not remove the
    // temporary folder the parent still uses, and the lock ends with the process rather than by an
    // orderly close.
    if (child == 0) {
        auto opened = Library::open_inner(LibraryOptions{root});
        char byte = opened.ok() ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has finished opening; without this wait the parent could take the
    // lock first.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    auto second = Library::open_inner(LibraryOptions{root});
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, ErrorCode::Locked);
    EXPECT_EQ(second.error().message, "the library is open in another process");

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    // The child must be gone before the third open, or its lock might still be held.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    auto third = Library::open_inner(LibraryOptions{root});
    EXPECT_TRUE(third.ok()) << (third.ok() ? "" : third.error().message);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

// Files in a record folder meet one of three fates: a leftover temporary file is deleted, a hidden
// or non-JSON name is ignored, and a .json file that does not hold a valid record is listed as
// corrupt but kept.
TEST(Open, LoadingSkipsLeftoversAndListsDamagedRecords) {
    TempDir dir;
    FakeClock clock;
    const fs::path root = dir.path();
    std::string good_id = new_uuid(), mismatched = new_uuid(), newer = new_uuid();
    {
        Opened opened = open_ok(root, clock);
        ASSERT_TRUE(opened.library->put_asset(sample_asset(good_id, "Good")).ok());
    }
    const fs::path assets = root / "assets";
    AssetManifest newer_asset = sample_asset(newer, "Newer");
    // A record from a newer schema is listed as corrupt and the library still opens, unlike a
    // newer library.json, which stops the open.
    newer_asset.schema_version = 2;
    struct File {
        const char *name;
        std::string content;
        bool stays;
    } files[] = {
        {".tmp-0f8fad5b-d9cb-469f-a165-70867728950e", "half a rec", false},
        {".hidden.json", "{}", true},
        {"x.txt", "hello", true},
        {"abc.json", to_json(sample_asset("abc", "Abc")).dump(2), true},
        {"a.json", "{}", true}, // not a record at all
    };
    for (const auto &f : files)
        write_file(assets / f.name, f.content);
    // The record inside is valid, but its id differs from the file name, and that alone makes it
    // damaged.
    write_file(assets / (mismatched + ".json"), to_json(sample_asset(good_id, "Other")).dump(2));
    write_file(assets / (newer + ".json"), to_json(newer_asset).dump(2));
    write_file(root / "recycle" / (new_uuid() + ".json"), "{\"schemaVersion\": 1");
    fs::create_directory(assets / (new_uuid() + ".json")); // a folder, not a file: ignored

    Opened opened = open_ok(root, clock);
    for (const auto &f : files)
        EXPECT_EQ(fs::exists(assets / f.name), f.stays) << f.name;
    std::vector<std::string> expected_assets = {"assets/a.json", "assets/abc.json",
                                                "assets/" + mismatched + ".json",
                                                "assets/" + newer + ".json"};
    // Two of the names are random UUIDs, so their place relative to "a.json" and "abc.json"
    // changes from run to run.
    std::sort(expected_assets.begin(), expected_assets.end());
    std::vector<std::string> corrupt = opened.report.corrupt;
    // Four from assets and the truncated one from recycle; the folder named like a record adds
    // nothing.
    ASSERT_EQ(corrupt.size(), 5u);
    EXPECT_TRUE(corrupt.back().starts_with("recycle/")) << "folders load in their fixed order";
    // The recycle file's random name was not kept, so it is checked by prefix and removed before
    // the exact comparison.
    corrupt.pop_back();
    EXPECT_EQ(corrupt, expected_assets) << "sorted by path within a folder";
    EXPECT_EQ(opened.library->assets().size(), 1u);
    EXPECT_TRUE(opened.library->assets().contains(good_id));
    EXPECT_TRUE(fs::exists(assets / (mismatched + ".json"))) << "damaged files stay on disk";
}

TEST(Open, LibraryJsonProblemsStopTheOpen) {
    TempDir dir;
    FakeClock clock;
    const fs::path root = dir.path();
    { open_ok(root, clock); }
    const std::string id = new_uuid();

    // The version is 2, which is refused as Invalid rather than Corrupt: the file is readable,
    // just too new.
    write_file(root / "library.json", to_json(LibraryInfo{2, id, 1}).dump(2));
    auto newer = Library::open_inner(LibraryOptions{root, clock.clock()});
    ASSERT_FALSE(newer.ok());
    EXPECT_EQ(newer.error().code, ErrorCode::Invalid);
    EXPECT_EQ(newer.error().message,
              "invalid request: this library was written by a newer version (schema 2)");

    write_file(root / "library.json", R"({"schemaVersion": 1, "libraryId": "x"})");
    auto damaged = Library::open_inner(LibraryOptions{root, clock.clock()});
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().code, ErrorCode::Corrupt);
    // Only the start is compared, since the parser's own detail follows the path.
    EXPECT_TRUE(damaged.error().message.starts_with("record is damaged: " +
                                                    (root / "library.json").string() + ": "))
        << damaged.error().message;

    // A record may also be an array with its fields in declaration order: schema version 1, the
    // id, then creation time 5.
    write_file(root / "library.json", R"([1, ")" + id + R"(", 5])");
    Opened opened = open_ok(root, clock);
    EXPECT_EQ(opened.report.library_id, id);
}

// The records are declared outside the block so they outlive the first library and can be compared
// with what the second one loads from disk.
TEST(Open, RecordsWrittenAreReadBackIdentically) {
    TempDir dir;
    FakeClock clock;
    const std::string asset_id = new_uuid();
    RecycleEntry entry;
    DeviceInstance device{1, new_uuid(), "po33", "ko", "KO", std::nullopt, DeviceIdentity::Verified,
                          3, 4};
    {
        Opened opened = open_ok(dir.path(), clock);
        Library &lib = *opened.library;
        entry = sample_capture(lib, "unassigned", RestoreTarget{std::nullopt, "B1"});
        ASSERT_TRUE(lib.put_asset(sample_asset(asset_id, "Kit")).ok());
        ASSERT_TRUE(lib.put_entry(entry).ok());
        ASSERT_TRUE(lib.put_device(device).ok());
        auto reread = lib.read_record<RecycleEntry>(entry.id);
        ASSERT_TRUE(reread.ok());
        EXPECT_EQ(reread->value(), entry);
        // An absent record is not an error: the read succeeds and holds no value, which keeps it
        // apart from a damaged file.
        auto missing = lib.read_record<AssetManifest>(new_uuid());
        ASSERT_TRUE(missing.ok());
        EXPECT_FALSE(missing->has_value());
    }
    Opened opened = open_ok(dir.path(), clock);
    EXPECT_EQ(opened.library->assets().at(asset_id), sample_asset(asset_id, "Kit"));
    EXPECT_EQ(opened.library->entries().at(entry.id), entry);
    EXPECT_EQ(opened.library->devices().at(device.id), device);
}

// Upper-case hex is refused even though it spells a UUID, so one record cannot have two file
// names.
TEST(Open, RecordIdsMustBeCanonical) {
    auto upper = Library::record_file("0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_FALSE(upper.ok());
    EXPECT_EQ(upper.error().code, ErrorCode::Corrupt);
    EXPECT_EQ(upper.error().message,
              "record is damaged: record id \"0F8FAD5B-D9CB-469F-A165-70867728950E\" is not a UUID");
    TempDir dir;
    FakeClock clock;
    Opened opened = open_ok(dir.path(), clock);
    EXPECT_FALSE(opened.library->put_asset(sample_asset("../escape", "Kit")).ok());
    // Joined to the assets folder, "../escape" would land here, one level up, so the refusal has
    // to come before anything is written.
    EXPECT_FALSE(fs::exists(dir.path() / "escape.json"));
}
