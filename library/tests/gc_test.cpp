// Garbage collection and journal pruning: only what nothing references goes, nothing goes
// while a record is unreadable, and time limits are measured on the library's clock.
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

constexpr Millis hour_ms = 3'600'000;

/* Sets the modification time of `path` to `at` (milliseconds since the epoch). */
void set_mtime(const fs::path &path, Millis at) {
    // The call takes whole seconds and the remainder in nanoseconds: 1500 ms becomes 1 s and
    // 500,000,000 ns. Access and modification time are both set.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(at / 1000);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(at % 1000) * 1'000'000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// `lib` is bound to the library opened here. A test that resets or replaces `library` must stop
// using `lib`, `store` and `object`, which all go through that reference.
struct GcTest : ::testing::Test {
    TempDir dir;
    FakeClock clock;
    fs::path root = dir.path() / "library";
    std::unique_ptr<Library> library = open_ok(root, clock).library;
    Library &lib = *library;

    /* Publishes `content` as an object and returns its member. */
    Member store(std::string_view content) {
        // The op id is made up and not written to the journal, so the published object starts with
        // no reference at all. A test has to put a record that names it to keep it from
        // collection.
        const std::string op = new_uuid();
        std::vector<MemberInput> inputs = {upload_input("m.bin", make_upload(lib, content))};
        auto members = lib.stage_and_publish_moving(op, inputs, {});
        EXPECT_TRUE(members.ok());
        // Clears the staging folder of this publish, so that the staging counts in the reports
        // cover just what a test planted itself.
        lib.clean_staging(op, inputs);
        return members->at(0);
    }
    fs::path object(std::string_view content) {
        return lib.store().object_path(hash::hash_bytes(content));
    }
};

} // namespace

TEST_F(GcTest, RemovesOnlyWhatNothingReferences) {
    // Each content differs and so gets its own object: one is named by an asset, one by a bin
    // entry, one by an unsettled op, one by a settled op and one by nothing.
    Member in_asset = store("asset"), in_entry = store("entry"), in_open_op = store("open op"),
           in_done_op = store("done op"), orphan = store("orphan!");
    ASSERT_TRUE(lib.put_asset(sample_asset(new_uuid(), "Kit", {in_asset})).ok());
    ASSERT_TRUE(lib.put_entry(sample_capture(lib, "unassigned", {}, {in_entry})).ok());
    Op open = lib.new_op(OpKind::Import, new_uuid(), std::nullopt);
    // The malformed hash must be passed over when references are gathered; it neither appears in
    // the set below nor causes an error.
    open.objects = {in_open_op.hash, "not a hash"};
    ASSERT_TRUE(lib.put_op(open).ok());
    Op done = lib.new_op(OpKind::Import, new_uuid(), std::nullopt);
    done.objects = {in_done_op.hash};
    // Settling the op ends its claim on its objects, so "done op" becomes garbage although the op
    // record still names it.
    done.state = OpState::Committed;
    ASSERT_TRUE(lib.put_op(done).ok());

    // References are held in the form `hash::parse` returns, while members carry tagged hashes,
    // hence the conversion before comparing.
    std::set<std::string> refs = lib.referenced_objects();
    EXPECT_EQ(refs, (std::set<std::string>{*hash::parse(in_asset.hash), *hash::parse(in_entry.hash),
                                           *hash::parse(in_open_op.hash)}));

    // Files that are not objects are never touched.
    const fs::path objects = lib.store().objects_dir();
    // A well-formed 64-character name that starts with "ff" but is put in folder "ab". An object
    // lives in the folder of its own prefix, so this file is not one.
    const std::string foreign_hex = std::string("ff") + std::string(62, '0');
    write_file(objects / "ab" / "notes.txt", "mine");
    write_file(objects / "ab" / foreign_hex, "wrong folder for this name");
    write_file(objects / "zz" / (std::string("zz") + std::string(62, '0')), "not a hex folder");

    auto report = lib.gc();
    ASSERT_TRUE(report.ok()) << report.error().message;
    // The two are "done op" and "orphan!"; the planted foreign files are neither removed nor
    // counted.
    EXPECT_EQ(report->objects_removed, 2u);
    EXPECT_EQ(report->bytes_freed, in_done_op.bytes + orphan.bytes);
    EXPECT_FALSE(report->skipped.has_value());
    for (const char *kept : {"asset", "entry", "open op"})
        EXPECT_TRUE(fs::exists(object(kept))) << kept;
    EXPECT_FALSE(fs::exists(object("done op")));
    EXPECT_FALSE(fs::exists(object("orphan!")));
    EXPECT_FALSE(fs::exists(object("orphan!").parent_path())) << "emptied prefix folders go";
    EXPECT_TRUE(fs::exists(objects / "ab" / "notes.txt"));
    EXPECT_TRUE(fs::exists(objects / "ab" / foreign_hex));
    EXPECT_TRUE(fs::exists(objects / "zz"));
    // `skipped` is left out of the JSON when it has no value, instead of being written as null.
    EXPECT_EQ(to_json(*report).dump(),
              R"({"objectsRemoved":2,"bytesFreed":)" + std::to_string(report->bytes_freed) +
                  R"(,"stagingRemoved":0})");
}

TEST_F(GcTest, StagingOfFinishedOpsAndDayOldUploadsGo) {
    Op running = lib.new_op(OpKind::Import, new_uuid(), std::nullopt);
    ASSERT_TRUE(lib.put_op(running).ok());
    Op finished = lib.new_op(OpKind::Import, new_uuid(), std::nullopt);
    // Interrupted is a settled state like Committed, so the op no longer needs its staging folder.
    finished.state = OpState::Interrupted;
    ASSERT_TRUE(lib.put_op(finished).ok());
    write_file(lib.staging_dir(running.id) / "0", "in use");
    write_file(lib.staging_dir(finished.id) / "0", "leftover");
    write_file(lib.staging_dir("not-an-op") / "0", "leftover");
    write_file(root / "staging" / "stray-file", "not a folder");

    const std::string fresh = make_upload(lib, "23 hours old"), stale = make_upload(lib, "25 hours");
    const std::string edge = make_upload(lib, "exactly 24 hours");
    set_mtime(*lib.upload_path(fresh), clock.now() - 23 * hour_ms);
    set_mtime(*lib.upload_path(stale), clock.now() - 25 * hour_ms);
    set_mtime(*lib.upload_path(edge), clock.now() - 24 * hour_ms);

    auto report = lib.gc();
    ASSERT_TRUE(report.ok()) << report.error().message;
    // The three are the folder of the finished op, the folder that belongs to no op, and the
    // 25-hour upload. The stray file is not a folder and does not count.
    EXPECT_EQ(report->staging_removed, 3u);
    EXPECT_TRUE(fs::exists(lib.staging_dir(running.id) / "0"));
    EXPECT_FALSE(fs::exists(lib.staging_dir(finished.id)));
    EXPECT_FALSE(fs::exists(lib.staging_dir("not-an-op")));
    EXPECT_TRUE(fs::exists(root / "staging" / "stray-file"));
    EXPECT_TRUE(fs::exists(*lib.upload_path(fresh)));
    EXPECT_TRUE(fs::exists(*lib.upload_path(edge))) << "24 hours is not more than 24 hours";
    EXPECT_FALSE(fs::exists(*lib.upload_path(stale)));
    EXPECT_TRUE(fs::is_directory(root / "staging" / "uploads"));

    // The fresh upload was 23 hours old, so two more hours make it 25 and put it over the limit.
    // No real time passes, which shows that its age is taken from the library's clock.
    clock.advance(2 * hour_ms); // the same upload goes once the clock has moved on
    ASSERT_TRUE(lib.gc().ok());
    EXPECT_FALSE(fs::exists(*lib.upload_path(fresh)));
}

TEST_F(GcTest, OneUnreadableRecordStopsEveryDeletion) {
    Member orphan = store("orphan!");
    const fs::path orphan_object = object("orphan!");
    const std::string stale = make_upload(lib, "old upload");
    // The old upload, the orphan object and the leftover folder would each be removed by a normal
    // run, so finding them untouched proves that the run stopped.
    set_mtime(*lib.upload_path(stale), clock.now() - 48 * hour_ms);
    write_file(lib.staging_dir(new_uuid()) / "0", "leftover");
    const std::string damaged = new_uuid();
    // The closing brace is missing, so the text is not valid JSON and the entry's references
    // cannot be known.
    write_file(root / "recycle" / (damaged + ".json"), "{\"id\": \"" + damaged + "\"");
    // Reopening makes the library meet the damaged record. The reset comes first because a plain
    // assignment would open the new library while the old one was still alive.
    library.reset(); // `lib` is not used past this point
    library = open_ok(root, clock).library;
    Library &reopened = *library;

    // Skipping is reported as a success with a reason, so a caller has to look at `skipped` to
    // learn that nothing was collected.
    auto report = reopened.gc();
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->skipped, "1 record(s) could not be read, and one of them might reference "
                               "any object: recycle/" + damaged + ".json");
    EXPECT_EQ(report->objects_removed + report->staging_removed, 0u);
    EXPECT_TRUE(fs::exists(orphan_object));
    EXPECT_TRUE(fs::exists(*reopened.upload_path(stale)));
    // The targeted removal obeys the same stop as the full run: it succeeds and removes nothing,
    // even though the hash it is given is an orphan.
    auto removed = reopened.remove_unreferenced({orphan.hash});
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed->count, 0u);
    EXPECT_TRUE(fs::exists(orphan_object));
}

TEST_F(GcTest, RemoveUnreferencedCountsEachObjectOnce) {
    Member kept = store("kept"), gone = store("gone");
    ASSERT_TRUE(lib.put_asset(sample_asset(new_uuid(), "Kit", {kept})).ok());
    // Five hashes give one removal: the repeat of `gone` counts once, `kept` is referenced, one
    // has no object in the store and the last is not a hash.
    auto removed = lib.remove_unreferenced(
        {gone.hash, gone.hash, kept.hash, tagged_hash("never stored"), "garbage"});
    ASSERT_TRUE(removed.ok()) << removed.error().message;
    EXPECT_EQ(removed->count, 1u);
    EXPECT_EQ(removed->bytes, gone.bytes);
    EXPECT_TRUE(fs::exists(object("kept")));
}

TEST(Pruning, SettledOpsGoAfterThirtyDaysUnsettledNever) {
    TempDir dir;
    FakeClock clock;
    const fs::path root = dir.path();
    const Millis now = clock.now();
    struct Case {
        const char *what;
        OpKind kind;
        OpState state;
        // The last case guards the age calculation against wrapping. Adding 30 days (2,592,000,000
        // ms) to UINT64_MAX gives 2,591,999,999, which lies before `now` and would make the op
        // look long expired.
        Millis updated;
        bool pruned;
    } cases[] = {
        {"committed exactly 30 days ago", OpKind::Import, OpState::Committed, now - thirty_days_ms, true},
        {"interrupted 31 days ago", OpKind::DevicePull, OpState::Interrupted,
         now - thirty_days_ms - 86'400'000, true},
        {"committed 1 ms short of 30 days", OpKind::Import, OpState::Committed,
         now - thirty_days_ms + 1, false},
        {"recovery-required 100 days ago", OpKind::DeviceSend, OpState::RecoveryRequired,
         now - 100 * 86'400'000ULL, false},
        {"committed at the end of time", OpKind::Import, OpState::Committed, UINT64_MAX, false},
    };
    std::vector<std::string> ids;
    {
        // The inner scope closes this library before the next one opens, because pruning is
        // checked as part of opening.
        Opened opened = open_ok(root, clock);
        for (const auto &c : cases) {
            Op op = opened.library->new_op(c.kind, std::nullopt, std::nullopt);
            op.state = c.state;
            // Overwrites the times that `new_op` set from the clock, so that each op has the age
            // its case asks for.
            op.created_at = op.updated_at = c.updated;
            ASSERT_TRUE(opened.library->put_op(op).ok());
            ids.push_back(op.id);
        }
    }
    Opened opened = open_ok(root, clock);
    EXPECT_EQ(opened.report.pruned, 2u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(!opened.library->ops().contains(ids[i]), cases[i].pruned) << cases[i].what;
        EXPECT_EQ(!fs::exists(root / "journal" / (ids[i] + ".json")), cases[i].pruned)
            << cases[i].what;
    }
    // The op that needs recovery is 100 days old and still both kept and reported; age does not
    // settle it.
    EXPECT_EQ(opened.report.recovery_required, std::vector<std::string>{ids[3]});
}
