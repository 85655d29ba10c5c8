// The object store and the durable file primitives: staging, publishing, verification,
// quarantine, moves across file systems, and the guarantees of each fsutil call.
#include "kestrel/fault.hpp"
#include "kestrel/fsutil.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Members are built in declaration order, so the temporary folder exists before the library opens
// inside it, and they are destroyed in reverse, so the library closes before its folder is
// deleted. `lib` refers into `opened` and must stay declared after it. `outside` is a sibling of
// the library folder under the same `TempDir`, so its files are not part of the library tree.
struct StoreTest : ::testing::Test {
    TempDir dir;
    FakeClock clock;
    Opened opened = open_ok(dir.path() / "library", clock);
    Library &lib = *opened.library;
    fs::path outside = dir.path() / "outside";

    // Computed from the content alone, without asking whether the object exists. That lets a test
    // plant a wrong file at the path before anything is published there.
    fs::path object_of(std::string_view content) {
        return lib.store().object_path(hash::hash_bytes(content));
    }
    // The inode number tells a file that was left alone from one replaced by a new file with equal
    // bytes, which comparing content cannot do.
    ino_t inode(const fs::path &path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    }
};

} // namespace

TEST_F(StoreTest, ObjectPathUsesTwoDigitPrefixFolders) {
    const std::string hex = hash::hash_bytes("abc");
    // The SHA-256 of "abc" starts with ba7816bf, so the folder is "ba". The file name keeps the
    // full hash, including the two digits already used for the folder.
    EXPECT_EQ(lib.store().object_path(hex),
              dir.path() / "library" / "objects" / "sha256" / "ba" / hex);
}

TEST_F(StoreTest, SameContentTwiceIsStoredOnce) {
    write_file(outside / "a.wav", "same bytes");
    write_file(outside / "b.wav", "same bytes");
    // Two op ids give the calls separate staging folders, so the two publishes meet at the object
    // path and not in staging.
    const std::string op1 = new_uuid(), op2 = new_uuid();
    auto first = lib.stage_and_publish_moving(op1, {file_input("a.wav", outside / "a.wav")}, {});
    ASSERT_TRUE(first.ok()) << first.error().message;
    const fs::path object = object_of("same bytes");
    // Must be read between the two publishes; taken after the second one, it would match itself
    // and prove nothing.
    const ino_t before = inode(object);
    auto second = lib.stage_and_publish_moving(op2, {file_input("b.wav", outside / "b.wav")}, {});
    ASSERT_TRUE(second.ok()) << second.error().message;
    // "same bytes" is 10 bytes long. "data" is the role that `file_input` fills in.
    EXPECT_EQ((*first)[0], (Member{"a.wav", tagged_hash("same bytes"), 10, "data"}));
    EXPECT_EQ((*second)[0].hash, (*first)[0].hash);
    EXPECT_EQ(inode(object), before) << "the existing object is left untouched";
    EXPECT_FALSE(fs::exists(lib.staging_dir(op2) / "0")) << "the second staging file is dropped";
    EXPECT_FALSE(fs::exists(lib.staging_dir(op1) / "0"));
    EXPECT_EQ(read_file(outside / "a.wav"), "same bytes") << "copied sources stay";
}

// Damages the same object twice, so the second quarantined copy has to find a free name. With a
// fixed name, ".2" would not exist and the first damaged copy could be lost.
TEST_F(StoreTest, DamagedObjectsAreQuarantinedWithCountingNames) {
    write_file(outside / "a", "original");
    ASSERT_TRUE(lib.stage_and_publish_moving(new_uuid(), {file_input("a", outside / "a")}, {}).ok());
    const std::string hex = hash::hash_bytes("original");
    const fs::path quarantine = lib.store().quarantine_dir();
    for (int n = 1; n <= 2; ++n) {
        // In the first round this overwrites the published object; in the second it creates the
        // file anew, because the previous `verify` moved the damaged one away.
        write_file(lib.store().object_path(hex), "damaged " + std::to_string(n));
        auto verified = lib.store().verify(hex);
        ASSERT_FALSE(verified.ok());
        EXPECT_EQ(verified.error().code, ErrorCode::HashMismatch);
        EXPECT_EQ(verified.error().message, "content does not match its hash: object sha256:" + hex);
        // The suffix counts from 1: "damaged 1" lands in <hex>.1 and "damaged 2" in <hex>.2.
        EXPECT_EQ(read_file(quarantine / (hex + "." + std::to_string(n))), "damaged " + std::to_string(n));
        EXPECT_FALSE(fs::exists(lib.store().object_path(hex)));
    }
    // The second `verify` emptied the path, so the same call now reports NotFound instead of
    // HashMismatch. Callers can tell a damaged object from an absent one by the code.
    auto missing = lib.store().verify(hex);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
    EXPECT_EQ(missing.error().message, "not found: object sha256:" + hex);
}

TEST_F(StoreTest, PublishReplacesOneWrongObjectButGivesUpAfterThree) {
    write_file(outside / "a", "content");
    const fs::path object = object_of("content");
    // Planted before the first publish, so the publish finds the object path taken by content that
    // does not match the name.
    write_file(object, "squatter");
    auto published = lib.stage_and_publish_moving(new_uuid(), {file_input("a", outside / "a")}, {});
    ASSERT_TRUE(published.ok()) << published.error().message;
    EXPECT_EQ(read_file(object), "content");
    EXPECT_EQ(read_file(lib.store().quarantine_dir() / (object.filename().string() + ".1")),
              "squatter");

    fs::remove(object);
    write_file(object, "squatter again");
    int put_back = 0;
    // The observer gets the path that quarantine has just emptied and fills it again, so the next
    // attempt meets a wrong object too. It holds `put_back` by reference and is not cleared here,
    // so nothing that can quarantine may run once this test body has ended.
    lib.store().set_quarantine_observer([&](const fs::path &emptied) {
        ++put_back;
        write_file(emptied, "squatter again");
    });
    auto refused = lib.stage_and_publish_moving(new_uuid(), {file_input("a", outside / "a")}, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::Corrupt);
    EXPECT_EQ(refused.error().message, "record is damaged: object " + tagged_hash("content") +
                                           " keeps reappearing with the wrong content");
    // The first half of the test already used suffix .1. The three attempts here therefore take
    // .2, .3 and .4, and then the publish gives up with Corrupt instead of looping.
    EXPECT_EQ(put_back, 3);
    EXPECT_TRUE(fs::exists(lib.store().quarantine_dir() / (object.filename().string() + ".4")));
}

TEST_F(StoreTest, SourcesThatAreMissingOrNotFilesAreRefused) {
    fs::create_directories(outside / "folder");
    // Each case pairs one bad input with its code and its full message, so a change of wording
    // fails here as well. The missing path appears twice on purpose: as a copy it is NotFound, but
    // as a move it is Invalid, since the lack of a move record is what gets reported.
    struct Case {
        MemberInput input;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {file_input("a", outside / "nope"), ErrorCode::NotFound,
         "not found: source " + (outside / "nope").string()},
        {file_input("a", outside / "folder"), ErrorCode::InvalidPath,
         "invalid path: source " + (outside / "folder").string() + " is not a file"},
        {move_input("a", outside / "nope"), ErrorCode::Invalid,
         "invalid request: move \"" + (outside / "nope").string() + "\" was not recorded first"},
        {upload_input("a", "not-a-uuid"), ErrorCode::Invalid,
         "invalid request: staged upload id \"not-a-uuid\""},
    };
    for (const auto &c : cases) {
        // The empty last argument is the list of recorded moves, which is what makes the move case
        // fail. A new op id per case keeps the cases from sharing a staging folder.
        auto result = lib.stage_and_publish_moving(new_uuid(), {c.input}, {});
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
}

// Publishing and cleaning up are separate steps: the upload survives the publish and goes away
// with `clean_staging`, which needs the same inputs to know which uploads belong to the op.
TEST_F(StoreTest, StagedUploadsAreLinkedAndLeftForCleanStaging) {
    const std::string upload = make_upload(lib, "uploaded");
    const std::string op = new_uuid();
    std::vector<MemberInput> inputs = {upload_input("u.bin", upload)};
    auto members = lib.stage_and_publish_moving(op, inputs, {});
    ASSERT_TRUE(members.ok()) << members.error().message;
    EXPECT_EQ((*members)[0].hash, tagged_hash("uploaded"));
    EXPECT_EQ(read_file(object_of("uploaded")), "uploaded");
    EXPECT_TRUE(fs::exists(*lib.upload_path(upload)));
    lib.clean_staging(op, inputs);
    EXPECT_FALSE(fs::exists(*lib.upload_path(upload)));
    EXPECT_FALSE(fs::exists(lib.staging_dir(op)));
    // Deleting the upload and the staging folder removes other names for the content, not the
    // published object.
    EXPECT_TRUE(fs::exists(object_of("uploaded")));
}

TEST_F(StoreTest, MoveOnTheSameFileSystemRenamesTheSource) {
    write_file(outside / "kick.wav", "kick");
    std::vector<MemberInput> inputs = {move_input("kick.wav", outside / "kick.wav")};
    // Has to run while the source is still in place, because the record holds its hash and size.
    auto moves = lib.record_moves(inputs);
    ASSERT_TRUE(moves.ok());
    // The fields are the input's index, the source path, the hash and the size: input 0, and 4
    // bytes for "kick".
    EXPECT_EQ(moves->at(0), (MoveRecord{0, (outside / "kick.wav").string(), tagged_hash("kick"), 4}));
    auto members = lib.stage_and_publish_moving(new_uuid(), inputs, *moves);
    ASSERT_TRUE(members.ok()) << members.error().message;
    // Here the source is gone as soon as the publish returns. Across file systems it is still
    // there, as the next test shows.
    EXPECT_FALSE(fs::exists(outside / "kick.wav"));
    EXPECT_EQ(read_file(object_of("kick")), "kick");
}

// Uses no fixture because it needs two temporary folders on different file systems, one for the
// library and one for the source. It is skipped where the machine does not offer that.
TEST(StoreAcrossFileSystems, MoveFromAnotherFileSystemIsCopiedAndCompared) {
    std::error_code ec;
    // The `error_code` overload reports a missing path as false instead of throwing, so the test
    // is skipped and not failed.
    if (!fs::is_directory("/dev/shm", ec))
        GTEST_SKIP() << "no /dev/shm";
    TempDir library_dir, shm_dir("/dev/shm");
    struct stat a {}, b {};
    ::stat(library_dir.path().c_str(), &a);
    ::stat(shm_dir.path().c_str(), &b);
    // `st_dev` identifies the file system. With equal values the move could be a plain rename that
    // takes the source away, and the check that the source stays would fail.
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "the temp folder and /dev/shm are on the same file system";

    FakeClock clock;
    Opened opened = open_ok(library_dir.path(), clock);
    Library &lib = *opened.library;
    const fs::path source = shm_dir.path() / "snare.wav";
    write_file(source, "snare");
    std::vector<MemberInput> inputs = {move_input("snare.wav", source)};
    auto moves = lib.record_moves(inputs);
    ASSERT_TRUE(moves.ok());
    auto members = lib.stage_and_publish_moving(new_uuid(), inputs, *moves);
    ASSERT_TRUE(members.ok()) << members.error().message;
    EXPECT_EQ(read_file(source), "snare") << "the source stays until the op commits";
    EXPECT_EQ(read_file(lib.store().object_path(hash::hash_bytes("snare"))), "snare");

    // The recorded hash no longer matches: the file changed between recording and moving.
    write_file(source, "snare, edited");
    // Reuses the old records on purpose: they still describe the 5 bytes of "snare", while the
    // file now holds the 13 bytes of "snare, edited".
    auto changed = lib.stage_and_publish_moving(new_uuid(), inputs, *moves);
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().code, ErrorCode::HashMismatch);
    EXPECT_EQ(changed.error().message,
              "content does not match its hash: " + source.string() + " changed while it was being moved");
    // A refused move leaves the edited file where it is, so the user's newer content is not lost.
    EXPECT_EQ(read_file(source), "snare, edited");
}

TEST_F(StoreTest, CheckPublishedAndVerifyMemberCatchMissingAndWrongObjects) {
    write_file(outside / "a", "twelve bytes");
    auto members = lib.stage_and_publish_moving(new_uuid(), {file_input("a", outside / "a")}, {});
    ASSERT_TRUE(members.ok());
    Member good = (*members)[0];
    EXPECT_TRUE(lib.check_published({good}).ok());
    EXPECT_TRUE(lib.verify_members({good}).ok());

    // Keeps the right hash and changes only the size, from the 12 bytes of "twelve bytes" to 11.
    // The object is found, so the size comparison alone has to catch it.
    Member wrong_size = good;
    wrong_size.bytes = 11;
    // A well-formed hash whose content was not published, so the lookup fails and not the parsing.
    Member missing{"b", tagged_hash("never stored"), 3, "data"};
    // Carries another algorithm's tag, so it is refused as a malformed request and not reported as
    // a missing object.
    Member unparsable{"c", "md5:abc", 3, "data"};
    struct Case {
        Member member;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {wrong_size, ErrorCode::HashMismatch,
         "content does not match its hash: object " + good.hash + " has the wrong size"},
        {missing, ErrorCode::NotFound, "not found: object " + missing.hash},
        {unparsable, ErrorCode::Invalid, "invalid request: not a sha256 hash: md5:abc"},
    };
    for (const auto &c : cases) {
        // The good member comes first, so the check must go on past a valid member to reach the
        // bad one.
        Status checked = lib.check_published({good, c.member});
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().code, c.code);
        EXPECT_EQ(checked.error().message, c.message);
        auto verified = lib.verify_member(c.member);
        ASSERT_FALSE(verified.ok());
        EXPECT_EQ(verified.error().message, c.message);
    }
    // Unlike `check_published`, which returns one error, this collects a line per failing member
    // in input order and skips the good one. The last line starts with `good.hash` because
    // `wrong_size` shares that hash.
    EXPECT_EQ(lib.member_failures({good, missing, wrong_size}),
              (std::vector<std::string>{missing.hash + ": not found: object " + missing.hash,
                                        good.hash + ": content does not match its hash: object " +
                                            good.hash + " has the wrong size"}));
}

TEST_F(StoreTest, StagedFileThatChangesOnRereadIsRefused) {
    write_file(outside / "staged", "abc");
    // "abc" and "abd" are both 3 bytes long, so the size matches and only the hash can reveal the
    // difference. The message names the expected hash, not the one found on disk.
    auto checked = lib.store().check_staged(outside / "staged", hash::hash_bytes("abd"), 3);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().message,
              "content does not match its hash: staged file changed between write and re-read (" +
                  tagged_hash("abd") + ")");
    EXPECT_TRUE(lib.store().check_staged(outside / "staged", hash::hash_bytes("abc"), 3).ok());
    // The reverse case: the hash is right but the expected size of 4 is not, and that is enough to
    // refuse the file.
    EXPECT_FALSE(lib.store().check_staged(outside / "staged", hash::hash_bytes("abc"), 4).ok());
}

TEST(FsUtil, PrimitivesNeverReplaceWhatExists) {
    TempDir dir;
    const fs::path a = dir.path() / "a", b = dir.path() / "b", c = dir.path() / "c";
    write_file(a, "A");
    write_file(b, "B");

    // Removing a file that is not there counts as success, so a cleanup can be repeated after it
    // was interrupted.
    EXPECT_TRUE(remove_durable(dir.path() / "missing").ok());
    EXPECT_TRUE(remove_staged(dir.path() / "missing").ok());

    Status renamed = rename_no_replace(a, b);
    ASSERT_FALSE(renamed.ok());
    // The system error is kept in `os_error`, so a caller can tell a taken name from other
    // failures.
    EXPECT_EQ(renamed.error().os_error, EEXIST);
    EXPECT_EQ(read_file(b), "B");

    Status linked = link_or_copy(a, b);
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error().os_error, EEXIST);
    Status copied = copy_new(a, b);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(read_file(b), "B") << "a failed exclusive create must not delete the existing file";

    // Leaves `a` in place, whether it linked or copied. The next two steps depend on that: `c` is
    // removed to free the name, and then `a` is renamed to it.
    ASSERT_TRUE(link_or_copy(a, c).ok());
    EXPECT_EQ(read_file(c), "A");
    ASSERT_TRUE(remove_durable(c).ok());
    ASSERT_TRUE(rename_no_replace(a, c).ok());
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(read_file(c), "A");
}

TEST(FsUtil, WriteDurableReplacesWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    // Neither "new" nor "folder" exists yet, so the first write also has to create the missing
    // parents.
    const fs::path folder = dir.path() / "new" / "folder";
    ASSERT_TRUE(write_durable(folder, "rec.json", "first").ok());
    ASSERT_TRUE(write_durable(folder, "rec.json", "second, longer").ok());
    EXPECT_EQ(read_file(folder / "rec.json"), "second, longer");
    // Searches from the top of the temporary folder, so a leftover in any of the created folders
    // would show up.
    EXPECT_TRUE(temp_files(dir.path()).empty());
    // The bytes ff fe are not valid UTF-8 and cannot be written as JSON text. The failure must
    // come before the record is replaced, so the earlier content is still there afterwards.
    Status bad = write_json(folder, "rec.json", Json("\xff\xfe"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, ErrorCode::Json);
    EXPECT_EQ(read_file(folder / "rec.json"), "second, longer");
}

TEST(FsUtil, CrashBeforeRenameLeavesOldRecordAndATempFileThatOpenDeletes) {
    if (!fault::compiled_in)
        GTEST_SKIP() << "fault points are not compiled in";
    TempDir dir;
    FakeClock clock;
    const std::string id = new_uuid();
    {
        Opened opened = open_ok(dir.path(), clock);
        ASSERT_TRUE(opened.library->put_asset(sample_asset(id, "Old")).ok());
        // Armed only after "Old" is on disk, since the first `put_asset` would otherwise stop at
        // the same point. It is declared after `opened`, so the end of the block disarms it before
        // the library closes, and the reopen below runs without it.
        ScopedFault crash("write-durable:before-rename");
        Status stopped = opened.library->put_asset(sample_asset(id, "New"));
        ASSERT_FALSE(stopped.ok());
        EXPECT_EQ(stopped.error().message, "injected fault at write-durable:before-rename");
        EXPECT_EQ(temp_files(dir.path() / "assets").size(), 1u);
        EXPECT_EQ(opened.library->assets().at(id).name, "Old") << "memory follows the disk";
    }
    Opened opened = open_ok(dir.path(), clock);
    EXPECT_TRUE(temp_files(dir.path() / "assets").empty());
    EXPECT_EQ(opened.library->assets().at(id).name, "Old");
    // The leftover temporary file is removed quietly and does not count as a damaged record.
    EXPECT_TRUE(opened.report.corrupt.empty());
}
