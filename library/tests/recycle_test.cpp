// The recycle bin: listing, pinning, deleting for good, emptying, purging, and the two restore
// handshakes (device captures and app items) with their hold and generation rules.
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/recycle.hpp"
#include "support/bin_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// The object store is addressed by content, so hashing the text again gives the path where that
// text would lie. The check looks at the disk itself and so tells whether the object file is
// there, whatever the entries still say about it.
bool stored(Library &lib, std::string_view content) {
    return fs::exists(lib.store().object_path(hash::hash_bytes(content)));
}

std::vector<std::string> ids_of(const std::vector<RecycleEntry> &entries) {
    std::vector<std::string> ids;
    for (const RecycleEntry &entry : entries)
        ids.push_back(entry.id);
    return ids;
}

// Takes its list by value, so a caller can hand over a braced list of ids and get a sorted copy
// back. Ids are generated, so a test can't know their order from the order in which it added the
// entries.
std::vector<std::string> sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// The clock moves only where the test moves it. "Same one" and "Same two" are added with no step
// between them and so share one deletion time, while the steps of 10 ms set "Old" and "New" apart.
TEST_F(BinTest, ListsNewestFirstAndSameMillisecondById) {
    const RecycleEntry oldest = add_library_entry("Old", {"a"});
    clock_.advance(10);
    const RecycleEntry same1 = add_library_entry("Same one", {"b"});
    const RecycleEntry same2 = add_library_entry("Same two", {"c"});
    clock_.advance(10);
    const RecycleEntry newest = add_library_entry("New", {"d"});

    // Either of the two ids may be the smaller one, so the expected order of the tie is worked out
    // here instead of being taken from the order of adding.
    const auto ties = sorted({same1.id, same2.id});
    EXPECT_EQ(ids_of(recycle_list(lib())),
              (std::vector<std::string>{newest.id, ties[0], ties[1], oldest.id}));
}

TEST_F(BinTest, PinIsDurableAndUnknownEntriesAreNamed) {
    const RecycleEntry entry = add_library_entry("Kit", {"a"});
    auto pinned = recycle_pin(lib(), entry.id, true);
    ASSERT_TRUE(pinned.ok());
    EXPECT_TRUE(pinned->pinned);
    // After reopening, the pin can only come from the record on disk, which proves that
    // recycle_pin wrote it and did not merely change the entry in memory.
    reopen();
    EXPECT_TRUE(lib().entries().at(entry.id).pinned);
    ASSERT_TRUE(recycle_pin(lib(), entry.id, false).ok());
    // Unpinning is checked without a second reopen by reading the record directly, past the
    // entries() map.
    EXPECT_FALSE(lib().read_record<RecycleEntry>(entry.id)->value().pinned);

    const std::string missing = new_uuid();
    auto unknown = recycle_pin(lib(), missing, true);
    ASSERT_FALSE(unknown.ok());
    expect_error(unknown.error(), ErrorCode::NotFound, "not found: recycle entry " + missing);
}

// Four entries cover the outcomes: two may go, one is pinned and one is held by an unsettled op.
// "shared" belongs to both a deleted and a pinned entry, so it shows that an object goes only with
// the last entry that uses it.
TEST_F(BinTest, EmptyLeavesPinnedAndHeldEntriesAndSaysWhy) {
    const RecycleEntry plain = add_library_entry("Plain", {"plain", "shared"});
    const RecycleEntry other = add_library_entry("Other", {"other"});
    const RecycleEntry pinned = add_library_entry("Pinned", {"pinned", "shared"});
    const RecycleEntry held = add_library_entry("Held", {"held"});
    ASSERT_TRUE(recycle_pin(lib(), pinned.id, true).ok());
    hold(held.id);

    // std::nullopt asks for the whole bin. A list, even an empty one, limits the call to the ids
    // in it.
    auto report = recycle_empty(lib(), std::nullopt);
    ASSERT_TRUE(report.ok()) << report.error().message;
    // The report gives ids in sorted order, not in order of deletion, so the expected list has to
    // be sorted as well.
    EXPECT_EQ(report->deleted, sorted({plain.id, other.id}));
    EXPECT_EQ(report->pinned, std::vector<std::string>{pinned.id});
    EXPECT_EQ(report->held, std::vector<std::string>{held.id});
    EXPECT_TRUE(report->not_found.empty());
    // "Plain" and "Other" name three objects between them, but "shared" stays, so two are removed.
    // The bytes follow the same rule: 5 for "plain" and 5 for "other" make 10.
    EXPECT_EQ(report->objects_removed, 2u) << "\"shared\" is still used by the pinned entry";
    EXPECT_EQ(report->bytes_freed, std::string("plain").size() + std::string("other").size());
    EXPECT_FALSE(stored(lib(), "plain"));
    EXPECT_FALSE(stored(lib(), "other"));
    EXPECT_TRUE(stored(lib(), "shared"));
    EXPECT_TRUE(stored(lib(), "held"));
    // The clock has not moved since the first entry, so all the deletion times are equal and the
    // list falls back to id order. That is why a plain sort gives the right expectation here.
    EXPECT_EQ(ids_of(recycle_list(lib())), sorted({pinned.id, held.id}));

    // The deletion ran as one settled "bin-delete" op naming what it removed.
    const auto ops = lib().journal_list(false);
    // The hold taken above has its own op in the journal, so the deletion is looked up by its kind
    // and not by its place in the list.
    const auto bin_delete_op = std::find_if(
        ops.begin(), ops.end(), [](const Op &op) { return op.kind == OpKind::BinDelete; });
    ASSERT_NE(bin_delete_op, ops.end());
    EXPECT_EQ(bin_delete_op->state, OpState::Committed);
    EXPECT_EQ(bin_delete_op->detail["entryIds"], Json(sorted({plain.id, other.id})));

    // By id, a pinned entry goes too; a held one never does.
    auto by_id = recycle_delete(lib(), pinned.id);
    ASSERT_TRUE(by_id.ok());
    EXPECT_EQ(by_id->deleted, std::vector<std::string>{pinned.id});
    // The pinned entry was the last user of "shared", so the object that survived the emptying
    // goes now.
    EXPECT_FALSE(stored(lib(), "shared"));
    // Asked for by id, a held entry makes the call fail with an error. When the bin is emptied,
    // the same state is only noted in the report's held list and the call succeeds.
    auto refused = recycle_delete(lib(), held.id);
    ASSERT_FALSE(refused.ok());
    expect_error(refused.error(), ErrorCode::Held,
                 "entry is held by an unsettled operation: recycle entry " + held.id +
                     " is in use by an unfinished op");
}

TEST_F(BinTest, EmptyWithAListSortsEveryIdIntoOneOutcome) {
    const RecycleEntry a = add_library_entry("A", {"a"});
    const RecycleEntry b = add_library_entry("B", {"b"});
    const std::string missing = new_uuid();

    // The list holds one known id twice and one unknown id. The unknown one does not fail the
    // call: it is reported in not_found, and the known one is still deleted.
    auto report = recycle_empty(lib(), std::vector<std::string>{a.id, missing, a.id});
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->deleted, std::vector<std::string>{a.id}) << "duplicates count once";
    EXPECT_EQ(report->not_found, std::vector<std::string>{missing});
    EXPECT_TRUE(lib().entries().contains(b.id)) << "only the listed entries go";

    // An optional holding an empty vector is not the same as std::nullopt. If the two were mixed
    // up, this call would delete "B".
    auto nothing = recycle_empty(lib(), std::vector<std::string>{});
    ASSERT_TRUE(nothing.ok());
    EXPECT_EQ(*nothing, BinDeleteReport{}) << "an empty list is not \"everything\"";
    EXPECT_TRUE(lib().entries().contains(b.id));
}

// A record that can't be parsed can't say which entry its op uses, so every entry has to count as
// held. The single deletion then fails, while emptying and purging succeed and list the entry as
// held.
TEST_F(BinTest, UnreadableJournalRecordStopsEveryDeletion) {
    const RecycleEntry entry = add_library_entry("Kit", {"a"});
    // The file is written behind the library's back and is noticed when the journal is loaded
    // again, hence the reopen. The open report has to count it as corrupt, or the refusals below
    // would prove nothing.
    write_file(root_ / "journal" / (new_uuid() + ".json"), "{ not an op");
    reopen();
    ASSERT_EQ(open_report().corrupt.size(), 1u);

    auto refused = recycle_delete(lib(), entry.id);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::Held);
    auto emptied = recycle_empty(lib(), std::nullopt);
    ASSERT_TRUE(emptied.ok());
    EXPECT_EQ(emptied->held, std::vector<std::string>{entry.id});
    // Makes the entry old enough to be purged, so that its stay in the bin is due to the
    // unreadable record and not to its age.
    clock_.advance(thirty_days_ms);
    auto purged = purge_expired(lib());
    ASSERT_TRUE(purged.ok());
    EXPECT_EQ(purged->held, std::vector<std::string>{entry.id});
    EXPECT_TRUE(lib().entries().contains(entry.id));
}

namespace {

// One row of the purge table. Times are offsets from the deletion time because the real one is
// only known once the test has added its entry. An empty import_expiry stands for an entry without
// a legacy expiry.
struct PurgeCase {
    const char *what;
    bool pinned;
    std::optional<std::int64_t> import_expiry; /* relative to deletedAt */
    std::int64_t now;                          /* relative to deletedAt */
    bool purged;
};

// A signed copy of the limit, matching the type of the offsets in PurgeCase, so that sums such as
// days30 - 1 in the table stay within one type.
constexpr std::int64_t days30 = static_cast<std::int64_t>(thirty_days_ms);

// The limit is inclusive: one millisecond before 30 days the entry stays, at exactly 30 days it
// goes. A legacy expiry takes the place of the 30 days in both directions: at offset 1000 it
// purges early, and at 60 days it keeps an entry that is already 30 days old. A pin overrides
// both.
const PurgeCase purge_cases[] = {
    {"one millisecond before 30 days", false, std::nullopt, days30 - 1, false},
    {"exactly 30 days", false, std::nullopt, days30, true},
    {"pinned, a year on", true, std::nullopt, 12 * days30, false},
    {"legacy expiry passed before 30 days", false, 1000, 1000, true},
    {"legacy expiry not yet reached", false, 1000, 999, false},
    {"legacy expiry later than 30 days", false, 2 * days30, days30, false},
    {"pinned legacy item past its expiry", true, 1000, 2000, false},
};

// Joins the bin fixture with a table row as parameter. The name becomes part of the reported test
// names, together with the prefix "Cases" and the row's text.
class Purge : public BinTest, public ::testing::WithParamInterface<PurgeCase> {};

} // namespace

TEST_P(Purge, GoesByDeletionTimeOrLegacyExpiryAndNeverByPin) {
    const PurgeCase &c = GetParam();
    RecycleEntry entry = add_library_entry("Kit", {"a"});
    entry.pinned = c.pinned;
    if (c.import_expiry)
        entry.import_expires_at = entry.deleted_at + static_cast<Millis>(*c.import_expiry);
    // No row has a time before the deletion, so if this field counted, each unpinned row would be
    // purged and those expecting the entry to stay would fail.
    entry.expires_at = entry.deleted_at; // never consulted
    // Storing under the same id replaces the entry the fixture made, so the purge sees the pin and
    // expiry of this row.
    ASSERT_TRUE(lib().put_entry(entry).ok());

    // Sets an absolute time worked out from the entry's own deletion time. For the row "legacy
    // expiry not yet reached" that is deleted_at + 999, one millisecond before the expiry at 1000.
    clock_.set(entry.deleted_at + static_cast<Millis>(c.now));
    auto report = purge_expired(lib());
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->purged,
              c.purged ? std::vector<std::string>{entry.id} : std::vector<std::string>{});
    EXPECT_EQ(lib().entries().contains(entry.id), !c.purged);
    EXPECT_EQ(fs::exists(root_ / "recycle" / (entry.id + ".json")), !c.purged);
    // Purging takes away the entry and its record but leaves the content, even when nothing else
    // uses it. recycle_delete and recycle_empty differ here: they remove unused objects at once.
    EXPECT_TRUE(stored(lib(), "a")) << "objects wait for garbage collection";
}

INSTANTIATE_TEST_SUITE_P(Cases, Purge, ::testing::ValuesIn(purge_cases),
                         [](const ::testing::TestParamInfo<PurgeCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "exactly 30 days" becomes "exactly_30_days". Names must
                             // also be unique, so two rows may not differ in punctuation alone.
                             std::string name = info.param.what;
                             // The cast to unsigned char in this loop matters because std::isalnum
                             // is undefined for negative values other than EOF, which a plain char
                             // can hold.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Both entries are due at the same moment, so the hold alone decides between them. The held one is
// reported and does not keep the other from being purged.
TEST_F(BinTest, PurgeSkipsDueEntriesThatAreHeld) {
    const RecycleEntry due = add_library_entry("Due", {"a"});
    const RecycleEntry held = add_library_entry("Held", {"b"});
    hold(held.id);
    clock_.advance(thirty_days_ms);
    auto report = purge_expired(lib());
    ASSERT_TRUE(report.ok());
    // Comparing the whole report also proves that nothing else was listed: the first list is what
    // was purged, the second what was held.
    EXPECT_EQ(*report, (PurgeReport{{due.id}, {held.id}}));
}

// Assigning works once per capture. It turns "unassigned" into a device id, after which the entry
// no longer qualifies.
TEST_F(BinTest, AssignDeviceOnlyToAnUnassignedCapture) {
    const std::string device = add_device();
    const RecycleEntry capture = add_capture("unassigned", {"kick.wav", std::nullopt});
    const RecycleEntry library_entry = add_library_entry("Kit", {"a"});
    const std::string unknown = new_uuid();

    // The unknown device is refused without touching the capture, as the successful assignment
    // right after it shows.
    auto missing_device = recycle_assign_device(lib(), capture.id, unknown);
    ASSERT_FALSE(missing_device.ok());
    expect_error(missing_device.error(), ErrorCode::NotFound, "not found: device " + unknown);

    auto assigned = recycle_assign_device(lib(), capture.id, device);
    ASSERT_TRUE(assigned.ok());
    EXPECT_EQ(std::get<DeviceCapture>(assigned->body).device_instance_id, device);
    // The returned entry must equal the stored record as a whole, so the assignment is on disk
    // when the call returns.
    EXPECT_EQ(lib().read_record<RecycleEntry>(capture.id)->value(), *assigned);

    // The two entries fail for different reasons, one because it has just been assigned and the
    // other because it is no capture at all, yet both get the same message.
    for (const std::string &id : {capture.id, library_entry.id}) {
        auto again = recycle_assign_device(lib(), id, device);
        ASSERT_FALSE(again.ok());
        expect_error(again.error(), ErrorCode::Invalid,
                     "invalid request: entry " + id + " is not an unassigned device capture");
    }
}

namespace {

/* Drives a "device-restore" op of `entry_id` to "committed", as the application does. */
std::string committed_device_restore(Library &lib, const std::string &entry_id,
                                     const std::string &device) {
    // Beginning an op that names an entry counts as taking that entry up. Calling this helper
    // twice for one entry therefore makes the first op outdated, which the next test relies on.
    OpBegin begin;
    begin.kind = OpKind::DeviceRestore;
    begin.entry_id = entry_id;
    begin.device_instance_id = device;
    auto op = lib.journal_begin(begin);
    EXPECT_TRUE(op.ok()) << op.error().message;
    // The states are walked one by one in this order. EXPECT is used because GoogleTest's ASSERT
    // macros return without a value and so can't stand in a function that returns a string.
    for (OpState next : {OpState::Writing, OpState::Verifying, OpState::Committed})
        EXPECT_TRUE(lib.journal_advance(op->id, next, std::nullopt).ok());
    return op->id;
}

} // namespace

// Only the op that took the entry up last may remove it. The first restore is outdated by the
// second, the second by the hold, and the third, with nothing begun after it, finally succeeds.
TEST_F(BinTest, FinishedDeviceRestoreRemovesTheEntryOnlyIfNobodyTookItUpSince) {
    const std::string device = add_device();
    const RecycleEntry capture = add_capture(device, {std::nullopt, "A1"});
    const std::string first = committed_device_restore(lib(), capture.id, device);
    const std::string second = committed_device_restore(lib(), capture.id, device);

    Status late = recycle_finish_capture_restore(lib(), capture.id, first);
    ASSERT_FALSE(late.ok());
    expect_error(late.error(), ErrorCode::Invalid,
                 "invalid request: entry " + capture.id + " has been used since op " + first +
                     " began, so it stays in the bin");
    EXPECT_TRUE(lib().entries().contains(capture.id));

    // By now the second restore is outdated as well, yet the answer is Held: an unsettled op on
    // the entry is reported before the question of who used it last.
    const std::string holder = hold(capture.id);
    Status held = recycle_finish_capture_restore(lib(), capture.id, second);
    ASSERT_FALSE(held.ok());
    expect_error(held.error(), ErrorCode::Held,
                 "entry is held by an unsettled operation: entry " + capture.id +
                     " is still used by an unsettled op");
    // Settles the holder, so that the next attempt can fail only because the entry was taken up
    // again.
    ASSERT_TRUE(lib().journal_fail(holder, "the cable came out", true).ok());

    // The holder took the entry up too, so even the second restore is now too late.
    Status stale = recycle_finish_capture_restore(lib(), capture.id, second);
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().code, ErrorCode::Invalid);
    const std::string third = committed_device_restore(lib(), capture.id, device);
    ASSERT_TRUE(recycle_finish_capture_restore(lib(), capture.id, third).ok());
    EXPECT_FALSE(lib().entries().contains(capture.id));
    EXPECT_FALSE(fs::exists(root_ / "recycle" / (capture.id + ".json")));
}

// Finishing needs an op that is both committed and begun for this very entry. Each op below meets
// one of the two conditions and misses the other.
TEST_F(BinTest, FinishingADeviceRestoreNeedsItsCommittedOp) {
    const std::string device = add_device();
    const RecycleEntry capture = add_capture(device, {std::nullopt, "A1"});
    const RecycleEntry other = add_capture(device, {std::nullopt, "A2"});
    const std::string done = committed_device_restore(lib(), other.id, device);
    OpBegin begin;
    begin.kind = OpKind::DeviceRestore;
    begin.entry_id = capture.id;
    begin.device_instance_id = device;
    // Nothing advances this op, so it names the right entry but is never committed, whereas "done"
    // is committed but belongs to the other capture.
    const std::string running = lib().journal_begin(begin)->id;

    for (const std::string &op : {done, running}) {
        Status refused = recycle_finish_capture_restore(lib(), capture.id, op);
        ASSERT_FALSE(refused.ok());
        expect_error(refused.error(), ErrorCode::Invalid,
                     "invalid request: op " + op + " is not a committed device restore of entry " +
                         capture.id);
    }
    // An id without any op gives NotFound, which tells a caller apart a wrong id from an op that
    // is of no use here.
    const std::string missing = new_uuid();
    Status unknown = recycle_finish_capture_restore(lib(), capture.id, missing);
    ASSERT_FALSE(unknown.ok());
    expect_error(unknown.error(), ErrorCode::NotFound, "not found: op " + missing);
}

// Beginning claims the entry and leaves the op in Writing, which blocks a second restore and a
// deletion. Finishing commits the op and removes the entry in one call, so the app has to store
// its copy before it finishes.
TEST_F(BinTest, AppRestoreHoldsTheEntryUntilTheAppFinishes) {
    const RecycleEntry item = add_app_entry({"kits", "kit-1"}, {"kit"});
    auto op = recycle_begin_app_restore(lib(), item.id);
    ASSERT_TRUE(op.ok()) << op.error().message;
    EXPECT_EQ(op->kind, OpKind::AppRestore);
    EXPECT_EQ(op->state, OpState::Writing);
    EXPECT_EQ(op->entry_id, item.id);
    // The claim raised the entry's use_generation from 0 to 1, and the op keeps the value it got.
    // Finishing later compares the two to see whether anyone else has used the entry.
    EXPECT_EQ(op->entry_generation, 1u);
    EXPECT_EQ(lib().entries().at(item.id).use_generation, 1u);

    auto again = recycle_begin_app_restore(lib(), item.id);
    ASSERT_FALSE(again.ok());
    expect_error(again.error(), ErrorCode::Held,
                 "entry is held by an unsettled operation: recycle entry " + item.id +
                     " is held by an unfinished op");
    auto deleted = recycle_delete(lib(), item.id);
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error().code, ErrorCode::Held);

    const RecycleEntry other = add_app_entry({"kits", "kit-2"}, {"other kit"});
    // Naming the wrong entry leaves the op as it was, since the correct finish below still
    // succeeds.
    Status wrong_entry = recycle_finish_app_restore(lib(), other.id, op->id);
    ASSERT_FALSE(wrong_entry.ok());
    expect_error(wrong_entry.error(), ErrorCode::Invalid,
                 "invalid request: op " + op->id + " is not a restore of entry " + other.id);

    ASSERT_TRUE(recycle_finish_app_restore(lib(), item.id, op->id).ok());
    EXPECT_FALSE(lib().entries().contains(item.id));
    EXPECT_EQ(lib().ops().at(op->id).state, OpState::Committed);
    // The entry is already gone, but the error speaks of the op: a settled op is refused for its
    // state before the absence of the entry matters.
    Status twice = recycle_finish_app_restore(lib(), item.id, op->id);
    ASSERT_FALSE(twice.ok());
    expect_error(twice.error(), ErrorCode::InvalidTransition,
                 "cannot move an operation from Committed to Committed");
}

TEST_F(BinTest, LateFinishOfAnAppRestoreKeepsTheEntryAnotherRestoreClaimed) {
    const RecycleEntry item = add_app_entry({"kits", "kit-1"}, {"kit"});
    const Op first = *recycle_begin_app_restore(lib(), item.id);
    // Without a reason, the op gets the default text "cancelled by the app". Cancelling settles
    // the op and so releases the entry, which lets the second restore begin.
    auto cancelled = recycle_cancel_app_restore(lib(), first.id, std::nullopt);
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(cancelled->state, OpState::Interrupted);
    EXPECT_EQ(cancelled->error, "cancelled by the app");

    const Op second = *recycle_begin_app_restore(lib(), item.id);
    // Generations are not handed back on cancelling, so the second claim gets 2 even though the
    // first restore came to nothing.
    EXPECT_EQ(second.entry_generation, 2u);
    // The first op is refused for its state alone. Its old generation would also rule it out, but
    // that is not what the error reports.
    Status late = recycle_finish_app_restore(lib(), item.id, first.id);
    ASSERT_FALSE(late.ok());
    expect_error(late.error(), ErrorCode::InvalidTransition,
                 "cannot move an operation from Interrupted to Committed");
    EXPECT_TRUE(lib().entries().contains(item.id));

    // Taken up behind the op's back (the generation moved on): the entry stays as well.
    ASSERT_TRUE(lib().claim_entry(item.id).ok());
    Status used = recycle_finish_app_restore(lib(), item.id, second.id);
    ASSERT_FALSE(used.ok());
    expect_error(used.error(), ErrorCode::Invalid,
                 "invalid request: entry " + item.id + " has been used since op " + second.id +
                     " began, so it stays in the bin");
    EXPECT_TRUE(lib().entries().contains(item.id));

    // The refused finish did not settle the op, so the app can still cancel it, this time with its
    // own reason in place of the default.
    auto gave_up = recycle_cancel_app_restore(lib(), second.id, "the app's store is full");
    ASSERT_TRUE(gave_up.ok());
    EXPECT_EQ(gave_up->error, "the app's store is full");
    auto settled = recycle_cancel_app_restore(lib(), second.id, std::nullopt);
    ASSERT_FALSE(settled.ok());
    expect_error(settled.error(), ErrorCode::InvalidTransition,
                 "cannot move an operation from Interrupted to Interrupted");
}

TEST_F(BinTest, AppRestoreIsOnlyForAppItemsWhoseContentIsThere) {
    const RecycleEntry kit = add_library_entry("Kit", {"kit"});
    auto not_item = recycle_begin_app_restore(lib(), kit.id);
    ASSERT_FALSE(not_item.ok());
    expect_error(not_item.error(), ErrorCode::Invalid,
                 "invalid request: entry " + kit.id + " is not an app item");

    const RecycleEntry item = add_app_entry({"kits", "kit-1"}, {"gone"});
    // Takes the object away while the entry still lists it, so the restore would have no content
    // to hand to the app.
    fs::remove(lib().store().object_path(hash::hash_bytes("gone")));
    auto missing = recycle_begin_app_restore(lib(), item.id);
    ASSERT_FALSE(missing.ok());
    expect_error(missing.error(), ErrorCode::NotFound, "not found: object " + tagged_hash("gone"));
    // The content is checked before the claim. Otherwise a failed begin would count as a use of
    // the entry.
    EXPECT_EQ(lib().entries().at(item.id).use_generation, 0u) << "nothing was claimed";

    // An op of another kind, begun by the fixture's hold, shows that cancelling does not settle
    // just any unfinished op.
    const std::string pull = hold(kit.id);
    auto not_app_restore = recycle_cancel_app_restore(lib(), pull, std::nullopt);
    ASSERT_FALSE(not_app_restore.ok());
    expect_error(not_app_restore.error(), ErrorCode::Invalid,
                 "invalid request: op " + pull + " is not an app restore");
}

TEST_F(BinTest, CaptureStoresDeviceContentUnderACaptureOp) {
    const std::string device = add_device();
    write_file(outside_ / "kick.wav", "kick");
    // The name has blanks at both ends, which the stored entry must not have. One member comes
    // from a file on disk and the other from an upload, so both ways in are covered by one
    // capture.
    CaptureRequest request{sound_kind,
                           " Kick ",
                           device,
                           {"kick.wav", "A1"},
                           {file_input("kick.wav", outside_ / "kick.wav"),
                            upload_input("meta.json", make_upload(lib(), "{}"))},
                           Json{{"bpm", 120}},
                           std::nullopt};
    auto entry = recycle_capture(lib(), request);
    ASSERT_TRUE(entry.ok()) << entry.error().message;
    EXPECT_EQ(entry->name, "Kick");
    const auto &capture = std::get<DeviceCapture>(entry->body);
    EXPECT_EQ(capture.device_instance_id, device);
    EXPECT_EQ(capture.restore_target, (RestoreTarget{"kick.wav", "A1"}));
    EXPECT_EQ(capture.metadata, request.metadata);
    EXPECT_EQ(capture.completeness, Completeness::Complete);
    // Members keep the order of the request, and their sizes are in bytes: 4 for "kick" and 2 for
    // "{}".
    EXPECT_EQ(capture.members, (std::vector<Member>{{"kick.wav", tagged_hash("kick"), 4, "data"},
                                                    {"meta.json", tagged_hash("{}"), 2, "data"}}));
    EXPECT_EQ(lib().read_record<RecycleEntry>(entry->id)->value(), *entry);
    const Op op = lib().journal_list(false).back();
    EXPECT_EQ(op.kind, OpKind::Capture);
    EXPECT_EQ(op.state, OpState::Committed);
    EXPECT_TRUE(fs::exists(outside_ / "kick.wav")) << "a capture copies";
    // The upload has been used up, in contrast to the file outside the library, which is left
    // where it was.
    EXPECT_TRUE(fs::is_empty(root_ / "staging" / "uploads"));

    // The request is used again with its upload already spent, yet the error names the device, so
    // the device is looked at before the members.
    const std::string unknown = new_uuid();
    request.device_instance_id = unknown;
    auto stranger = recycle_capture(lib(), request);
    ASSERT_FALSE(stranger.ok());
    expect_error(stranger.error(), ErrorCode::NotFound, "not found: device " + unknown);

    // "unassigned" is accepted where a device id is expected, so the refusal below comes from the
    // moving input and not from the device.
    request.device_instance_id = "unassigned";
    request.members = {move_input("kick.wav", outside_ / "kick.wav")};
    auto moving = recycle_capture(lib(), request);
    ASSERT_FALSE(moving.ok());
    expect_error(moving.error(), ErrorCode::Invalid,
                 "invalid request: \"kick.wav\": only a binned app item or a legacy entry can "
                 "move a file");

    // The source does not exist, which shows up only once the op has begun. The failure therefore
    // leaves an op behind, unlike a request that is refused beforehand.
    request.members = {file_input("kick.wav", outside_ / "gone.wav")};
    clock_.advance(1); // so that the journal lists this op last
    auto failed = recycle_capture(lib(), request);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, ErrorCode::NotFound);
    // The interrupted op still names the entry it was going to make. No such entry may exist, and
    // the op's staging directory must be gone.
    const Op interrupted = lib().journal_list(false).back();
    EXPECT_EQ(interrupted.state, OpState::Interrupted);
    EXPECT_FALSE(lib().entries().contains(*interrupted.entry_id));
    EXPECT_FALSE(fs::exists(lib().staging_dir(interrupted.id)));
    // Of the four attempts only the first left an entry, so no refusal or failure put anything
    // into the bin.
    EXPECT_EQ(lib().entries().size(), 1u);
}

// A plain TEST without the fixture, since building this error needs no library. The passed window
// shares its code with a locked library, so only the message tells them apart.
TEST(UndoWindow, PassedWindowIsTheLibraryBeingUnavailable) {
    const Error passed = undo_window_passed();
    EXPECT_EQ(passed.code, ErrorCode::LibraryLocked);
    EXPECT_EQ(passed.message, "the library isn't available: the undo window has passed");
}
