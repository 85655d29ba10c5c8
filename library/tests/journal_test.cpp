// The journal: op lifecycle, held entries, and every rule and message of the journal commands
// the application uses to record device operations.
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Keeps the whole `Opened` value, since `lib` refers into it. `device` is just an id: the journal
// tests do not register it, and the device checks compare ids.
struct JournalTest : ::testing::Test {
    TempDir dir;
    FakeClock clock;
    Opened opened = open_ok(dir.path() / "library", clock);
    Library &lib = *opened.library;
    const std::string device = new_uuid();

    /* A verified capture of `content` from `device` at slot A1, written to the bin. */
    RecycleEntry add_capture(std::string_view content, std::string capture_device,
                             RestoreTarget target = {std::nullopt, "A1"}) {
        // Publishes real content first, because attaching a capture as a recovery copy reads the
        // object back and compares it with its hash.
        const std::string upload = make_upload(lib, content);
        auto members = lib.stage_and_publish_moving(new_uuid(), {upload_input("s.wav", upload)}, {});
        EXPECT_TRUE(members.ok());
        RecycleEntry entry = sample_capture(lib, std::move(capture_device), target, *members);
        EXPECT_TRUE(lib.put_entry(entry).ok());
        return entry;
    }

    // Begins an op that names the fixture's `device` but no target, so a capture of that device
    // passes the device check and its slot is not compared with anything.
    Op begin(OpKind kind, bool destructive, std::optional<std::string> entry = std::nullopt) {
        OpBegin b;
        b.kind = kind;
        b.destructive = destructive;
        b.entry_id = std::move(entry);
        b.device_instance_id = device;
        auto op = lib.journal_begin(b);
        EXPECT_TRUE(op.ok()) << (op.ok() ? "" : op.error().message);
        return op.ok() ? *op : Op{};
    }

    static void expect_error(const Error &error, ErrorCode code, const std::string &message) {
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.message, message);
    }
};

// Reduces the history to its states, so a test can check the path an op took without the times.
std::vector<OpState> states_of(const Op &op) {
    std::vector<OpState> states;
    for (const auto &t : op.history)
        states.push_back(t.state);
    return states;
}

} // namespace

TEST_F(JournalTest, NewOpsAreWrittenBeforeAnyWork) {
    auto op = lib.op_create(OpKind::Import, new_uuid(), std::nullopt);
    ASSERT_TRUE(op.ok());
    EXPECT_EQ(op->state, OpState::Planned);
    EXPECT_EQ(op->history, (std::vector<OpTransition>{{OpState::Planned, clock.now()}}));
    // Compares the stored record with the returned op, so a state kept just in memory would fail.
    auto on_disk = lib.read_record<Op>(op->id);
    ASSERT_TRUE(on_disk.ok() && on_disk->has_value());
    EXPECT_EQ(**on_disk, *op);

    clock.advance(5);
    // The op passed in is updated in place as well as on disk, so the caller goes on with the same
    // object and needs no fresh lookup.
    ASSERT_TRUE(lib.op_move(*op, OpState::Writing).ok());
    EXPECT_EQ(op->updated_at, clock.now());
    EXPECT_EQ(op->history.back(), (OpTransition{OpState::Writing, clock.now()}));
    EXPECT_EQ(lib.read_record<Op>(op->id)->value(), *op);

    const std::string h1 = tagged_hash("one"), h2 = tagged_hash("two");
    // Three moves carry two distinct contents, h1, h2, h1. The op lists h1 and h2 in order of
    // first use, yet keeps all three moves because each has its own path.
    auto moving = lib.moving_op(OpKind::BinAppItem, new_uuid(),
                                {{0, "/a", h1, 3}, {1, "/b", h2, 3}, {2, "/c", h1, 3}});
    ASSERT_TRUE(moving.ok());
    EXPECT_EQ(moving->objects, (std::vector<std::string>{h1, h2})) << "each distinct hash once";
    EXPECT_EQ(moving->moves.size(), 3u);
}

TEST_F(JournalTest, DestructiveSendNeedsAVerifiedRecoveryCopy) {
    RecycleEntry capture = add_capture("old sound", device);
    Op op = begin(OpKind::DeviceSend, true);
    // The step from Planned to Writing is allowed for an op that is not destructive. Here it is
    // refused purely because no recovery copy has been attached.
    auto refused = lib.journal_advance(op.id, OpState::Writing, std::nullopt);
    ASSERT_FALSE(refused.ok());
    expect_error(refused.error(), ErrorCode::RecoveryNotVerified,
                 "destructive operation has no verified recovery copy");

    // Attaching does several things at once: it moves the op to RecoveryVerified, records the
    // entry, and claims it, which raises its use count from 0 to 1 in both the op and the entry.
    auto attached = lib.journal_attach_recovery(op.id, capture.id);
    ASSERT_TRUE(attached.ok()) << attached.error().message;
    EXPECT_EQ(attached->state, OpState::RecoveryVerified);
    EXPECT_EQ(attached->recovery_entry_id, capture.id);
    EXPECT_EQ(attached->entry_generation, 1u);
    EXPECT_EQ(lib.entries().at(capture.id).use_generation, 1u);
    // The capture's object is added to the op's own list. Garbage collection keeps the objects of
    // unsettled ops, so the recovery copy stays available while the device is written.
    EXPECT_EQ(attached->objects, (std::vector<std::string>{tagged_hash("old sound")}));
    EXPECT_TRUE(lib.held_entries().contains(capture.id));

    for (OpState next : {OpState::Writing, OpState::Verifying, OpState::Committed})
        ASSERT_TRUE(lib.journal_advance(op.id, next, std::nullopt).ok());
    // Committed is final: even a move to the same state is refused.
    auto done = lib.journal_advance(op.id, OpState::Committed, Json("late"));
    ASSERT_FALSE(done.ok());
    expect_error(done.error(), ErrorCode::InvalidTransition,
                 "cannot move an operation from Committed to Committed");
    // The refused attempts at the start and the end leave no trace in the history.
    EXPECT_EQ(states_of(lib.ops().at(op.id)),
              (std::vector<OpState>{OpState::Planned, OpState::RecoveryVerified, OpState::Writing,
                                    OpState::Verifying, OpState::Committed}));
    EXPECT_FALSE(lib.held_entries().contains(capture.id)) << "settled ops hold nothing";
}

TEST_F(JournalTest, AdvanceAllowsOnlyTheForwardSteps) {
    // Seven states give 49 pairs to try, of which four are allowed and 45 must be refused.
    const OpState all[] = {OpState::Planned,   OpState::RecoveryVerified, OpState::Writing,
                           OpState::Verifying, OpState::Committed,        OpState::Interrupted,
                           OpState::RecoveryRequired};
    // States the expected rule independently of the library. RecoveryVerified, Interrupted and
    // RecoveryRequired are not valid targets for an advance; an op gets there by attaching a
    // recovery copy or by failing.
    auto allowed = [](OpState from, OpState to) {
        return (from == OpState::Planned && to == OpState::Writing) ||
               (from == OpState::RecoveryVerified && to == OpState::Writing) ||
               (from == OpState::Writing && to == OpState::Verifying) ||
               (from == OpState::Verifying && to == OpState::Committed);
    };
    // Reach each state of a non-destructive pull, then try every target from there.
    auto reach = [&](OpState state) {
        // A new op is begun for each pair, so an allowed move in one pair cannot change the
        // starting state of the next.
        Op op = begin(OpKind::DevicePull, false);
        if (state == OpState::RecoveryVerified) {
            op.state = state; // attaching needs a destructive op; only the state matters here
            EXPECT_TRUE(lib.put_op(op).ok());
        }
        const std::vector<OpState> path = {OpState::Writing, OpState::Verifying, OpState::Committed};
        // Walks the normal steps and stops at the wanted state: for Verifying it takes Writing,
        // then Verifying, and leaves Committed untried. States off this path break out before the
        // first step.
        for (OpState step : path) {
            if (state == OpState::Planned || state == OpState::RecoveryVerified ||
                state == OpState::Interrupted || state == OpState::RecoveryRequired)
                break;
            EXPECT_TRUE(lib.journal_advance(op.id, step, std::nullopt).ok());
            if (step == state)
                break;
        }
        // Both failure states are entered straight from Planned; the last argument of
        // `journal_fail` chooses between them, true for Interrupted and false for
        // RecoveryRequired.
        if (state == OpState::Interrupted || state == OpState::RecoveryRequired) {
            EXPECT_TRUE(lib.journal_fail(op.id, "x", state == OpState::Interrupted).ok());
        }
        // Confirms the setup, so that a mistake in reaching the state is not mistaken for a wrong
        // transition rule.
        EXPECT_EQ(lib.ops().at(op.id).state, state);
        return op.id;
    };
    for (OpState from : all) {
        for (OpState to : all) {
            const std::string id = reach(from);
            // The detail is passed with allowed and refused moves alike. An allowed move stores it
            // in the op.
            auto moved = lib.journal_advance(id, to, Json::object({{"step", "next"}}));
            if (allowed(from, to)) {
                ASSERT_TRUE(moved.ok()) << ident_name(from) << " -> " << ident_name(to);
                EXPECT_EQ(moved->state, to);
                EXPECT_EQ(moved->detail, Json::object({{"step", "next"}}));
            } else {
                ASSERT_FALSE(moved.ok()) << ident_name(from) << " -> " << ident_name(to);
                expect_error(moved.error(), ErrorCode::InvalidTransition,
                             "cannot move an operation from " + std::string(ident_name(from)) +
                                 " to " + std::string(ident_name(to)));
                EXPECT_EQ(lib.ops().at(id).state, from) << "a refused move changes nothing";
            }
        }
    }
}

TEST_F(JournalTest, FailAndResolveRules) {
    Op committed = begin(OpKind::DevicePull, false);
    for (OpState s : {OpState::Writing, OpState::Verifying, OpState::Committed})
        ASSERT_TRUE(lib.journal_advance(committed.id, s, std::nullopt).ok());
    // The error names the state the failure would have led to. With false that is
    // RecoveryRequired, and with true, tried next, it is Interrupted; a committed op accepts
    // neither.
    auto late = lib.journal_fail(committed.id, "cable pulled", false);
    ASSERT_FALSE(late.ok());
    expect_error(late.error(), ErrorCode::InvalidTransition,
                 "cannot move an operation from Committed to RecoveryRequired");
    auto late_known = lib.journal_fail(committed.id, "cable pulled", true);
    ASSERT_FALSE(late_known.ok());
    EXPECT_EQ(late_known.error().message, "cannot move an operation from Committed to Interrupted");

    Op writing = begin(OpKind::DevicePull, false);
    ASSERT_TRUE(lib.journal_advance(writing.id, OpState::Writing, std::nullopt).ok());
    // Resolving is the way out of RecoveryRequired and not a shortcut to the end, so an op that is
    // still writing cannot be resolved.
    auto early = lib.journal_resolve(writing.id, OpState::Committed);
    ASSERT_FALSE(early.ok());
    expect_error(early.error(), ErrorCode::InvalidTransition,
                 "cannot move an operation from Writing to Committed");
    auto failed = lib.journal_fail(writing.id, "cable pulled", false);
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->state, OpState::RecoveryRequired);
    EXPECT_EQ(failed->error, "cable pulled");
    // The op is now in RecoveryRequired, but it may not go back to work: Writing is refused, while
    // the settled state Interrupted is accepted below.
    auto odd = lib.journal_resolve(writing.id, OpState::Writing);
    ASSERT_FALSE(odd.ok());
    EXPECT_EQ(odd.error().code, ErrorCode::InvalidTransition);
    auto resolved = lib.journal_resolve(writing.id, OpState::Interrupted);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->state, OpState::Interrupted);

    // An op can also fail before it has started writing. As the outcome is known, it settles as
    // Interrupted and needs no recovery.
    Op planned = begin(OpKind::DeviceRename, false);
    auto known = lib.journal_fail(planned.id, "user cancelled", true);
    ASSERT_TRUE(known.ok());
    EXPECT_EQ(known->state, OpState::Interrupted);
}

TEST_F(JournalTest, JournalCommandsRefuseLocalAndUnknownOps) {
    // The op is Planned, from where Writing would be a legal step, so the refusal below has to
    // come from its kind and not from its state.
    auto local = lib.op_create(OpKind::Import, new_uuid(), std::nullopt);
    ASSERT_TRUE(local.ok());
    const std::string unknown = new_uuid();
    const std::string local_msg = "invalid request: op " + local->id +
                                  " is a local op; only the library moves it";
    const std::string unknown_msg = "not found: op " + unknown;
    for (const auto &[id, message] : {std::pair{local->id, local_msg}, {unknown, unknown_msg}}) {
        // The four commands must give the same message for the same op, so the op is looked up and
        // its kind checked before anything else. The attach call also names an entry that does not
        // exist, and the error is still about the op.
        const Error errors[] = {
            lib.journal_advance(id, OpState::Writing, std::nullopt).error(),
            lib.journal_fail(id, "x", true).error(),
            lib.journal_resolve(id, OpState::Committed).error(),
            lib.journal_attach_recovery(id, new_uuid()).error(),
        };
        for (const Error &e : errors)
            EXPECT_EQ(e.message, message);
    }
    EXPECT_EQ(lib.ops().at(local->id).state, OpState::Planned);
}

TEST_F(JournalTest, BeginChecksInOrder) {
    RecycleEntry capture = add_capture("captured", device);
    RecycleEntry unassigned = add_capture("loose", "unassigned");
    RecycleEntry app_item = lib.new_entry("po32.kit", "Kit", AppItem{{"kits", "k1"}, {}, {}, {}});
    ASSERT_TRUE(lib.put_entry(app_item).ok());
    // Leaves an unsettled op on an asset, which the last case needs: a destructive op on that
    // asset has to wait.
    auto import = lib.op_create(OpKind::Import, new_uuid(), std::nullopt);
    ASSERT_TRUE(import.ok());
    const std::string missing = new_uuid();

    // Each case breaks one rule. The braces fill OpBegin in order: kind, destructive, asset,
    // entry, device, then target and detail where given. A restore without a device, or of a
    // capture without one, is refused as DeviceNotConnected, the same as a restore to the wrong
    // device.
    struct Case {
        const char *what;
        OpBegin begin;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {"local kind", {OpKind::Import, false}, ErrorCode::Invalid,
         "invalid request: Import is a local op; apps can only begin device ops"},
        {"local kind 2", {OpKind::BinAppItem, true}, ErrorCode::Invalid,
         "invalid request: BinAppItem is a local op; apps can only begin device ops"},
        {"delete not destructive", {OpKind::DeviceDelete, false}, ErrorCode::Invalid,
         "invalid request: a device delete is always destructive"},
        {"restore without entry", {OpKind::DeviceRestore, false}, ErrorCode::Invalid,
         "invalid request: a device restore names the capture it restores"},
        {"missing entry", {OpKind::DevicePull, false, std::nullopt, missing}, ErrorCode::NotFound,
         "not found: recycle entry " + missing},
        {"restore of unassigned capture",
         {OpKind::DeviceRestore, false, std::nullopt, unassigned.id, device}, ErrorCode::RestoreRefused,
         "restore refused: DeviceNotConnected"},
        {"restore to another device",
         {OpKind::DeviceRestore, false, std::nullopt, capture.id, new_uuid()},
         ErrorCode::RestoreRefused, "restore refused: DeviceNotConnected"},
        {"restore without device", {OpKind::DeviceRestore, false, std::nullopt, capture.id},
         ErrorCode::RestoreRefused, "restore refused: DeviceNotConnected"},
        {"restore of an app item", {OpKind::DeviceRestore, false, std::nullopt, app_item.id, device},
         ErrorCode::Invalid, "invalid request: entry " + app_item.id + " is not a device capture"},
        {"destructive on asset waiting on recovery",
         {OpKind::DeviceSend, true, import->asset_id}, ErrorCode::Held,
         "entry is held by an unsettled operation: asset " + *import->asset_id +
             " is waiting on recovery"},
    };
    for (const auto &c : cases) {
        auto op = lib.journal_begin(c.begin);
        ASSERT_FALSE(op.ok()) << c.what;
        EXPECT_EQ(op.error().code, c.code) << c.what;
        EXPECT_EQ(op.error().message, c.message) << c.what;
    }
    // The single op is the import made above. Together with the use count of 0 on the next line,
    // this shows that a refused begin neither records an op nor claims the entry.
    EXPECT_EQ(lib.ops().size(), 1u) << "refused begins write nothing";
    EXPECT_EQ(lib.entries().at(capture.id).use_generation, 0u);

    // A non-destructive op may name a held asset; a restore to the right device claims.
    OpBegin pull{OpKind::DevicePull, false, import->asset_id};
    // The same asset was refused to a destructive send in the last case; a pull that is not
    // destructive may still name it.
    EXPECT_TRUE(lib.journal_begin(pull).ok());
    OpBegin restore{OpKind::DeviceRestore, false, std::nullopt, capture.id, device,
                    RestoreTarget{std::nullopt, "A1"}, Json("d")};
    auto restoring = lib.journal_begin(restore);
    ASSERT_TRUE(restoring.ok()) << restoring.error().message;
    // Beginning the restore claims the capture and stores the new count in the op. The capture's
    // count was 0, so this is claim 1.
    EXPECT_EQ(restoring->entry_generation, 1u);
    EXPECT_EQ(restoring->target, restore.target);
    EXPECT_EQ(restoring->detail, Json("d"));
    EXPECT_EQ(lib.read_record<Op>(restoring->id)->value(), *restoring);
    // Repeating the identical request fails because the first restore is unsettled and holds the
    // entry.
    auto again = lib.journal_begin(restore);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, "entry is held by an unsettled operation: recycle entry " +
                                         capture.id + " is held by an unfinished op");
}

TEST_F(JournalTest, AttachRecoveryChecksInOrder) {
    RecycleEntry good = add_capture("good", device, {"kick.wav", "A1"});
    RecycleEntry unassigned = add_capture("loose", "unassigned");
    RecycleEntry no_target = add_capture("no target", device, {});
    RecycleEntry app_item = lib.new_entry("po32.kit", "Kit", AppItem{{"kits", "k1"}, {}, {}, {}});
    ASSERT_TRUE(lib.put_entry(app_item).ok());
    RecycleEntry damaged = add_capture("will be damaged", device);
    const std::string damaged_hash = hash::hash_bytes("will be damaged");
    // Overwrites the stored object after the entry was made, so the entry itself looks sound and
    // the damage shows only when the content is hashed again.
    write_file(lib.store().object_path(damaged_hash), "bit rot");
    const std::string missing = new_uuid();

    Op op = begin(OpKind::DeviceSend, true);
    // Begins a destructive send for some other device and keeps its id; the capture `good` fits it
    // in everything but the device.
    auto other_device = [&] {
        OpBegin b{OpKind::DeviceSend, true, std::nullopt, std::nullopt, new_uuid()};
        return lib.journal_begin(b)->id;
    }();
    // This op names snare.wav in A1, while `good` was taken from kick.wav in A1. The slot agrees
    // but the locator does not, and that is enough to make it another item.
    auto other_target = [&] {
        OpBegin b{OpKind::DeviceSend, true, std::nullopt, std::nullopt, device,
                  RestoreTarget{"snare.wav", "A1"}};
        return lib.journal_begin(b)->id;
    }();
    // An op that is already writing can no longer take a recovery copy, since the old content may
    // have been overwritten by then.
    Op started = begin(OpKind::DevicePull, false);
    ASSERT_TRUE(lib.journal_advance(started.id, OpState::Writing, std::nullopt).ok());

    // The first case pairs the started op with a usable entry, so the refusal is due to the op's
    // state alone. The last one passes the checks of kind, device and target and fails when the
    // content is read.
    struct Case {
        std::string op, entry;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {started.id, good.id, ErrorCode::InvalidTransition,
         "cannot move an operation from Writing to RecoveryVerified"},
        {op.id, missing, ErrorCode::NotFound, "not found: recycle entry " + missing},
        {op.id, app_item.id, ErrorCode::Invalid,
         "invalid request: entry " + app_item.id + " is not a device capture"},
        {op.id, unassigned.id, ErrorCode::RecoveryInvalid,
         "recovery copy is not usable: entry " + unassigned.id + " has no device"},
        {op.id, no_target.id, ErrorCode::RecoveryInvalid,
         "recovery copy is not usable: entry " + no_target.id + " has no restore target"},
        {other_device, good.id, ErrorCode::RecoveryInvalid,
         "recovery copy is not usable: op " + other_device + " names no device or another one"},
        {other_target, good.id, ErrorCode::RecoveryInvalid,
         "recovery copy is not usable: entry " + good.id + " is of another item"},
        {op.id, damaged.id, ErrorCode::RecoveryInvalid,
         "recovery copy is not usable: entry " + damaged.id +
             ": content does not match its hash: object sha256:" + damaged_hash},
    };
    for (const auto &c : cases) {
        auto attached = lib.journal_attach_recovery(c.op, c.entry);
        ASSERT_FALSE(attached.ok()) << c.message;
        EXPECT_EQ(attached.error().code, c.code);
        EXPECT_EQ(attached.error().message, c.message);
    }
    // The failed check also moved the damaged object into quarantine, under its hash with a number
    // added.
    EXPECT_TRUE(fs::exists(lib.store().quarantine_dir() / (damaged_hash + ".1")));

    // The same op took part in several refused attempts and still accepts a good copy, so a
    // refusal neither moves the op nor claims an entry.
    ASSERT_TRUE(lib.journal_attach_recovery(op.id, good.id).ok());
    Op second = begin(OpKind::DeviceSend, true);
    // One capture can back a single unsettled op at a time; a second op could otherwise rely on a
    // copy that is already in use.
    auto held = lib.journal_attach_recovery(second.id, good.id);
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(held.error().message, "entry is held by an unsettled operation: recycle entry " +
                                        good.id + " is held by an unfinished op");
}

TEST_F(JournalTest, HeldEntriesAndAssetsComeFromUnsettledOps) {
    const std::string a = new_uuid(), b = new_uuid(), c = new_uuid(), asset = new_uuid();
    Op bin_delete = lib.new_op(OpKind::BinDelete, std::nullopt, std::nullopt);
    // A bin delete can cover several entries, so it names them in its detail instead of the entry
    // field. The 7 and the null are not ids and must be skipped without losing the valid one.
    bin_delete.detail = Json::parse(R"({"entryIds": [")" + a + R"(", 7, null], "objects": []})");
    ASSERT_TRUE(lib.put_op(bin_delete).ok());
    // This op holds two entries, `b` as the entry it works on and `c` as its recovery copy.
    Op restore = lib.new_op(OpKind::DeviceSend, std::nullopt, b);
    restore.recovery_entry_id = c;
    ASSERT_TRUE(lib.put_op(restore).ok());
    auto import = lib.op_create(OpKind::Import, asset, std::nullopt);
    ASSERT_TRUE(import.ok());
    Op settled = lib.new_op(OpKind::DeleteToBin, new_uuid(), new_uuid());
    // The settled op names both an asset and an entry, and neither may show up in the sets below.
    settled.state = OpState::Committed;
    ASSERT_TRUE(lib.put_op(settled).ok());

    EXPECT_EQ(lib.held_entries(), (std::set<std::string>{a, b, c}));
    EXPECT_EQ(lib.held_assets(), (std::set<std::string>{asset}));
}

TEST_F(JournalTest, ListIsOrderedByCreationThenId) {
    std::vector<std::string> ids;
    // The clock stands still in this loop, so the three ops share a creation time and their order
    // falls to their ids.
    for (int i = 0; i < 3; ++i) {
        auto op = lib.op_create(OpKind::DevicePull, std::nullopt, std::nullopt);
        ids.push_back(op->id);
    }
    clock.advance(1);
    Op later = begin(OpKind::DevicePull, false);
    // Failing the last op settles it. It stays in the full list, but the list of unsettled ops on
    // the last line has three of the four.
    ASSERT_TRUE(lib.journal_fail(later.id, "x", true).ok());
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> listed;
    for (const Op &op : lib.journal_list(false))
        listed.push_back(op.id);
    EXPECT_EQ(listed, (std::vector<std::string>{ids[0], ids[1], ids[2], later.id}));
    EXPECT_EQ(lib.journal_list(true).size(), 3u);
}

TEST_F(JournalTest, ClaimEntryCountsDurably) {
    RecycleEntry entry = add_capture("x", device);
    // The count goes up by one per claim. Claiming does not itself check for holds: no op is
    // involved here, and the second claim succeeds as well.
    EXPECT_EQ(*lib.claim_entry(entry.id), 1u);
    EXPECT_EQ(*lib.claim_entry(entry.id), 2u);
    // Reads the stored record, because a count kept just in memory would start again after a
    // restart and could repeat a number given out before.
    EXPECT_EQ(lib.read_record<RecycleEntry>(entry.id)->value().use_generation, 2u);
    auto missing = lib.claim_entry(new_uuid());
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
}

TEST_F(JournalTest, DeviceOpsAreSettledAtOpenByTheirStateAlone) {
    std::map<OpState, std::string> ids;
    for (OpState s : {OpState::Planned, OpState::RecoveryVerified, OpState::Writing,
                      OpState::Verifying, OpState::RecoveryRequired, OpState::Committed}) {
        // The ops name no asset, entry or device, so their state is all that recovery at open has
        // to go on.
        Op op = lib.new_op(OpKind::DeviceSend, std::nullopt, std::nullopt);
        op.state = s;
        ASSERT_TRUE(lib.put_op(op).ok());
        ids[s] = op.id;
    }
    // Closing and reopening stands in for a restart. `lib` refers to the destroyed library from
    // here on, so everything below goes through `again`.
    opened.library.reset();
    // Gives the moves made at open a time of their own, which the history check below looks for.
    clock.advance(10);
    Opened again = open_ok(dir.path() / "library", clock);
    const auto &ops = again.library->ops();
    // An op that had not begun writing becomes Interrupted, since the device is unchanged. One
    // stopped in Writing or Verifying becomes RecoveryRequired, because the device may hold a
    // partial or unchecked result. The last two are left as they are and get no error text.
    struct Expect {
        OpState from, to;
        std::optional<std::string> error;
    } expects[] = {
        {OpState::Planned, OpState::Interrupted, "stopped in Planned and recovered at open"},
        {OpState::RecoveryVerified, OpState::Interrupted,
         "stopped in RecoveryVerified and recovered at open"},
        {OpState::Writing, OpState::RecoveryRequired, "stopped in Writing and recovered at open"},
        {OpState::Verifying, OpState::RecoveryRequired, "stopped in Verifying and recovered at open"},
        {OpState::RecoveryRequired, OpState::RecoveryRequired, std::nullopt},
        {OpState::Committed, OpState::Committed, std::nullopt},
    };
    std::vector<RecoveredOp> recovered;
    for (const auto &e : expects) {
        const Op &op = ops.at(ids[e.from]);
        EXPECT_EQ(op.state, e.to) << ident_name(e.from);
        EXPECT_EQ(op.error, e.error) << ident_name(e.from);
        // Only ops whose state changed are expected in the report: four of the six.
        if (e.from != e.to) {
            recovered.push_back({op.id, OpKind::DeviceSend, e.from, e.to});
            EXPECT_EQ(op.history.back(), (OpTransition{e.to, clock.now()}));
        }
    }
    // Ids are generated at run time and the order of the report is not part of what is tested, so
    // both lists are sorted by id before they are compared.
    auto by_id = [](const RecoveredOp &a, const RecoveredOp &b) { return a.id < b.id; };
    std::sort(recovered.begin(), recovered.end(), by_id);
    std::vector<RecoveredOp> reported = again.report.recovered;
    std::sort(reported.begin(), reported.end(), by_id);
    EXPECT_EQ(reported, recovered) << "a recovery-required op that stays is not reported";
    std::vector<std::string> required = again.report.recovery_required;
    std::sort(required.begin(), required.end());
    // Unlike the list of recovered ops, this one also includes the op that already needed recovery
    // before the restart, so three ids are expected.
    std::vector<std::string> expected_required = {ids[OpState::Writing], ids[OpState::Verifying],
                                                  ids[OpState::RecoveryRequired]};
    std::sort(expected_required.begin(), expected_required.end());
    EXPECT_EQ(required, expected_required);
}
