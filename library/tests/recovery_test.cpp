// Crash recovery of the local operations. Each operation is driven through its normal course
// (support/local_ops) and stopped at every fault point it passes, as a crash would stop it;
// the next open must then settle it exactly as the recovery rules say for its kind.
#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "support/library_fixture.hpp"
#include "support/local_ops.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

/* What a scenario leaves behind for its checks. */
struct Context {
    // A folder beside the library root for the user's own files, so checks can tell what happened
    // outside the store.
    fs::path outside;
    std::vector<MemberInput> inputs;
    std::string asset_id;
    // Filled by setup and read again by run and check, because the scenarios' functions share no
    // other state.
    std::vector<std::string> entry_ids;
    // The manifest as the latest import_one stored it, kept to show that a trip through the bin
    // changes nothing in it.
    AssetManifest asset;
};

// The test calls setup with no fault armed, run with the fault armed, and check only after
// reopening. The Library given to check is therefore a different object from the one run used, and
// nothing may be carried over except through Context and OpRun.
struct Scenario {
    OpKind kind;
    std::function<void(Library &, Context &)> setup;
    std::function<OpRun(Library &, Context &)> run;
    std::function<void(Library &, Context &, const OpRun &, bool committed)> check;
};

// The result of stat isn't examined, but the struct starts zeroed, so a missing file counts 0
// links and fails a check for 1.
nlink_t link_count(const fs::path &path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_nlink;
}

// One member comes from a path and one from an upload, so both kinds of source pass each fault
// point. The upload belongs to this open library, which is why setup and run must use the same
// one.
void copy_and_upload_inputs(Library &lib, Context &ctx) {
    write_file(ctx.outside / "kick.wav", "kick");
    ctx.inputs = {file_input("kick.wav", ctx.outside / "kick.wav"),
                  upload_input("snare.wav", make_upload(lib, "snare"))};
}

// The files lie in two folders, so recovery has to bring each one back to its own place.
void move_inputs(Library &, Context &ctx) {
    write_file(ctx.outside / "one.wav", "one");
    write_file(ctx.outside / "sub" / "two.wav", "two");
    ctx.inputs = {move_input("one.wav", ctx.outside / "one.wav"),
                  move_input("two.wav", ctx.outside / "sub" / "two.wav")};
}

// Overwrites ctx.asset on each call, so after several imports only the last manifest remains. If
// the import failed, at() throws and ends the test.
std::string import_one(Library &lib, Context &ctx, const std::string &name, std::string content) {
    std::vector<MemberInput> inputs = {upload_input(name + ".bin", make_upload(lib, content))};
    OpRun run = import_asset(lib, name, inputs);
    EXPECT_TRUE(run.status.ok());
    ctx.asset = lib.assets().at(run.record);
    return run.record;
}

void check_members_stored(Library &lib, const std::vector<Member> &members) {
    // Both input helpers supply two members, so a lost one shows up here even if the rest verify.
    EXPECT_EQ(members.size(), 2u);
    EXPECT_TRUE(lib.verify_members(members).ok());
}

void check_moves(Library &lib, Context &ctx, const OpRun &run, bool committed) {
    // The content must be in exactly one place: either the entry exists and the sources are gone,
    // or there is no entry and both sources are back.
    EXPECT_EQ(lib.entries().contains(run.record), committed);
    const fs::path one = ctx.outside / "one.wav", two = ctx.outside / "sub" / "two.wav";
    if (committed) {
        EXPECT_FALSE(fs::exists(one));
        EXPECT_FALSE(fs::exists(two));
        check_members_stored(lib, entry_members(lib.entries().at(run.record)));
    } else {
        EXPECT_EQ(read_file(one), "one");
        EXPECT_EQ(read_file(two), "two");
        EXPECT_EQ(link_count(one), 1u) << "a private file, never a link into the store";
        EXPECT_EQ(link_count(two), 1u);
        // A restored name is only for a path that is taken. Here the original paths were free, so
        // none may appear.
        EXPECT_FALSE(fs::exists(ctx.outside / "one (restored).wav"));
    }
}

const std::map<std::string, Scenario> &scenarios() {
    // Keyed by the names used in fault_cases; at() throws for a name that is missing here. The
    // functions capture nothing, so the one shared map can serve all the tests.
    static const std::map<std::string, Scenario> all = {
        {"import",
         {OpKind::Import, copy_and_upload_inputs,
          [](Library &lib, Context &ctx) { return import_asset(lib, "Kit", ctx.inputs); },
          [](Library &lib, Context &ctx, const OpRun &run, bool committed) {
              // The record must exist exactly when the op counts as committed, in both directions.
              EXPECT_EQ(lib.assets().contains(run.record), committed);
              if (committed)
                  check_members_stored(lib, lib.assets().at(run.record).members);
              EXPECT_EQ(read_file(ctx.outside / "kick.wav"), "kick") << "copied sources stay";
          }}},
        {"capture",
         {OpKind::Capture, copy_and_upload_inputs,
          [](Library &lib, Context &ctx) { return capture(lib, ctx.inputs); },
          [](Library &lib, Context &, const OpRun &run, bool committed) {
              EXPECT_EQ(lib.entries().contains(run.record), committed);
              if (committed)
                  check_members_stored(lib, entry_members(lib.entries().at(run.record)));
          }}},
        {"delete-to-bin",
         {OpKind::DeleteToBin,
          [](Library &lib, Context &ctx) { ctx.asset_id = import_one(lib, ctx, "Kit", "kit"); },
          [](Library &lib, Context &ctx) { return delete_to_bin(lib, ctx.asset_id); },
          [](Library &lib, Context &ctx, const OpRun &run, bool committed) {
              // The asset and the entry change places: whichever way the op is settled, exactly
              // one of the two is left.
              EXPECT_EQ(lib.assets().contains(ctx.asset_id), !committed);
              EXPECT_EQ(lib.entries().contains(run.record), committed);
              if (committed) {
                  EXPECT_EQ(std::get<AssetManifest>(lib.entries().at(run.record).body), ctx.asset);
              } else {
                  EXPECT_EQ(lib.assets().at(ctx.asset_id), ctx.asset);
              }
          }}},
        {"restore-from-bin",
         {OpKind::RestoreFromBin,
          [](Library &lib, Context &ctx) {
              // The import and the deletion happen here with no fault armed, so only the restore
              // itself can be stopped.
              ctx.asset_id = import_one(lib, ctx, "Kit", "kit");
              ctx.entry_ids = {delete_to_bin(lib, ctx.asset_id).record};
          },
          [](Library &lib, Context &ctx) { return restore_from_bin(lib, ctx.entry_ids[0]); },
          [](Library &lib, Context &ctx, const OpRun &, bool committed) {
              EXPECT_EQ(lib.assets().contains(ctx.asset_id), committed);
              EXPECT_EQ(lib.entries().contains(ctx.entry_ids[0]), !committed);
          }}},
        {"bin-delete",
         {OpKind::BinDelete,
          [](Library &lib, Context &ctx) {
              // This asset stays in the library. The second asset binned below has the same
              // content and so shares its object, which means that deleting both entries may free
              // the object of "first" but not that of "shared".
              import_one(lib, ctx, "Shared", "shared");
              for (const char *content : {"first", "shared"}) {
                  std::string id = import_one(lib, ctx, content, content);
                  ctx.entry_ids.push_back(delete_to_bin(lib, id).record);
              }
          },
          [](Library &lib, Context &ctx) { return bin_delete(lib, ctx.entry_ids); },
          [](Library &lib, Context &ctx, const OpRun &, bool committed) {
              // There is no outcome that keeps the entries, so the checks below need no second
              // branch.
              ASSERT_TRUE(committed) << "a bin delete is always finished";
              for (const std::string &id : ctx.entry_ids)
                  EXPECT_FALSE(lib.entries().contains(id));
              EXPECT_FALSE(fs::exists(lib.store().object_path(hash::hash_bytes("first"))));
              EXPECT_TRUE(fs::exists(lib.store().object_path(hash::hash_bytes("shared"))))
                  << "still referenced by an asset";
          }}},
        {"app-restore",
         {OpKind::AppRestore,
          [](Library &lib, Context &ctx) {
              // An app item has to be in the bin before it can be restored. An ASSERT inside this
              // function leaves only the function, so the test checks for fatal failures after
              // setup.
              OpRun put = put_app_item(lib, OpKind::BinAppItem,
                                     {upload_input("kit.json", make_upload(lib, "{}"))});
              ASSERT_TRUE(put.status.ok());
              ctx.entry_ids = {put.record};
          },
          [](Library &lib, Context &ctx) { return app_restore(lib, ctx.entry_ids[0]); },
          [](Library &lib, Context &ctx, const OpRun &, bool committed) {
              EXPECT_EQ(lib.entries().contains(ctx.entry_ids[0]), !committed);
          }}},
        {"bin-app-item",
         {OpKind::BinAppItem, move_inputs,
          [](Library &lib, Context &ctx) {
              return put_app_item(lib, OpKind::BinAppItem, ctx.inputs);
          },
          check_moves}},
        {"legacy-import",
         {OpKind::LegacyImport, move_inputs,
          [](Library &lib, Context &ctx) {
              // Works like binning an app item, with the old key added, for which a marker must
              // also be written.
              return put_app_item(lib, OpKind::LegacyImport, ctx.inputs, "kits/old-1");
          },
          [](Library &lib, Context &ctx, const OpRun &run, bool committed) {
              check_moves(lib, ctx, run, committed);
              // The entry and its marker belong together. When the op stops at put-marker the
              // entry is already there, so recovery has to add the marker.
              EXPECT_EQ(lib.markers().size(), committed ? 1u : 0u);
              if (committed) {
                  EXPECT_EQ(lib.markers().begin()->second.entry_id, run.record);
              }
          }}},
    };
    return all;
}

struct FaultCase {
    const char *scenario;
    // A suffix such as #2 selects a later pass through the same point. For import,
    // write-durable:before-rename#4 is the asset record, after the op was written as planned,
    // writing and verifying, and #5 is the op written as committed.
    const char *fault;
    OpState found;   /* the state the crash left the op in */
    OpState outcome; /* what the next open makes of it */
};

constexpr OpState P = OpState::Planned, W = OpState::Writing, V = OpState::Verifying,
                  C = OpState::Committed, I = OpState::Interrupted;

// An op-move point stops before the new state is stored, so op-move:verifying finds the op still
// in writing. The outcome mostly turns on the record: an import stopped at put-asset has none and
// is interrupted, one stopped at op-move:committed has it and is committed. A deletion stopped at
// drop-asset already has its entry, so recovery finishes it. A bin delete is finished from any
// point, even from planned.
const FaultCase fault_cases[] = {
    {"import", "op-move:writing", P, I},
    {"import", "publish:before-link", W, I},
    {"import", "publish:after-link", W, I},
    {"import", "op-move:verifying", W, I},
    {"import", "put-asset", V, I},
    {"import", "write-durable:before-rename#4", V, I}, // the asset record half written
    {"import", "op-move:committed", V, C},
    {"import", "write-durable:before-rename#5", V, C}, // the final op write half written
    {"capture", "op-move:writing", P, I},
    {"capture", "publish:after-link", W, I},
    {"capture", "op-move:verifying", W, I},
    {"capture", "put-entry", V, I},
    {"capture", "op-move:committed", V, C},
    {"delete-to-bin", "op-move:writing", P, I},
    {"delete-to-bin", "put-entry", W, I},
    {"delete-to-bin", "drop-asset", W, C},
    {"delete-to-bin", "op-move:committed", W, C},
    {"restore-from-bin", "op-move:writing", P, I},
    {"restore-from-bin", "put-asset", W, I},
    {"restore-from-bin", "drop-entry", W, C},
    {"restore-from-bin", "op-move:committed", W, C},
    {"bin-delete", "op-move:writing", P, C},
    {"bin-delete", "drop-entry", W, C},
    {"bin-delete", "drop-entry#2", W, C},
    {"bin-delete", "op-move:committed", W, C},
    {"app-restore", "op-move:writing", P, I},
    {"app-restore", "drop-entry", W, I},
    {"app-restore", "op-move:committed", W, C},
    {"bin-app-item", "op-move:writing", P, I},
    {"bin-app-item", "move:after-rename", W, I},
    {"bin-app-item", "move:after-rename#2", W, I},
    {"bin-app-item", "publish:before-link", W, I},
    {"bin-app-item", "publish:after-link", W, I},
    {"bin-app-item", "publish:after-link#2", W, I},
    {"bin-app-item", "op-move:verifying", W, I},
    {"bin-app-item", "put-entry", V, I},
    {"bin-app-item", "finish-moves", V, C},
    {"bin-app-item", "op-move:committed", V, C},
    {"legacy-import", "op-move:writing", P, I},
    {"legacy-import", "publish:after-link", W, I},
    {"legacy-import", "put-entry", V, I},
    {"legacy-import", "put-marker", V, C},
    {"legacy-import", "finish-moves", V, C},
    {"legacy-import", "op-move:committed", V, C},
};

// GoogleTest finds this function by the argument's type and uses it to name the parameter in
// messages; without it the raw bytes would be printed.
void PrintTo(const FaultCase &c, std::ostream *out) {
    *out << c.scenario << " stopped at " << c.fault;
}

// Has no members: the test keeps its state in local variables, so that it can control when each
// library is dropped.
class RecoveryAtOpen : public ::testing::TestWithParam<FaultCase> {};

} // namespace

TEST_P(RecoveryAtOpen, SettlesTheStoppedOpAsItsKindRequires) {
    // Without compiled-in fault points run would simply succeed, and each case would fail for the
    // wrong reason.
    if (!fault::compiled_in)
        GTEST_SKIP() << "fault points are not compiled in";
    const FaultCase &c = GetParam();
    const Scenario &scenario = scenarios().at(c.scenario);
    TempDir dir;
    FakeClock clock;
    const fs::path root = dir.path() / "library";
    Context ctx{dir.path() / "outside", {}, {}, {}, {}};
    // Declared outside the block because the op id and the record id are needed after the first
    // library is gone.
    OpRun run;
    {
        Opened opened = open_ok(root, clock);
        Library &lib = *opened.library;
        scenario.setup(lib, ctx);
        // A failed ASSERT in setup ends only that function, so the test has to stop here itself.
        ASSERT_FALSE(HasFatalFailure());
        {
            // Armed after setup, which may pass the same point, and disarmed at the end of this
            // block. Otherwise recovery on reopening could be stopped by it too.
            ScopedFault crash(c.fault);
            run = scenario.run(lib, ctx);
        }
        ASSERT_FALSE(run.status.ok()) << "the fault point was never reached";
        EXPECT_EQ(run.status.error().code, ErrorCode::Fault) << run.status.error().message;
        // The op must have been recorded before the fault, or there would be nothing for recovery
        // to find.
        ASSERT_FALSE(run.op_id.empty());
        EXPECT_EQ(lib.ops().at(run.op_id).state, c.found) << "a fault is a crash: no recovery yet";
    } // the crash: the library is dropped without any further step

    // Moves the clock on, so the time in the last transition shows that it was made on reopening
    // and not before the crash.
    clock.advance(1000);
    Opened reopened = open_ok(root, clock);
    Library &lib = *reopened.library;
    const Op &op = lib.ops().at(run.op_id);
    EXPECT_EQ(op.state, c.outcome);
    if (c.outcome == OpState::Committed) {
        EXPECT_EQ(op.error, std::nullopt);
    } else {
        // An op stopped in the first state, for example, must read "stopped in Planned and
        // recovered at open".
        EXPECT_EQ(op.error, "stopped in " + std::string(ident_name(c.found)) +
                                " and recovered at open");
    }
    // The whole list is compared, so the settled ops that setup left behind must not be reported
    // as recovered.
    EXPECT_EQ(reopened.report.recovered,
              (std::vector<RecoveredOp>{{run.op_id, scenario.kind, c.found, c.outcome}}));
    EXPECT_TRUE(reopened.report.recovery_required.empty());
    EXPECT_TRUE(reopened.report.corrupt.empty());
    EXPECT_EQ(op.history.back(), (OpTransition{c.outcome, clock.now()}));
    EXPECT_FALSE(fs::exists(lib.staging_dir(run.op_id))) << "settled ops leave no staging";
    // A fault before the rename leaves a half-written temporary file, which opening must clear
    // away.
    EXPECT_TRUE(temp_files(root).empty());
    scenario.check(lib, ctx, run, c.outcome == OpState::Committed);

    // A second open finds nothing more to do.
    reopened.library.reset();
    Opened third = open_ok(root, clock);
    EXPECT_TRUE(third.report.recovered.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryFaultPoint, RecoveryAtOpen, ::testing::ValuesIn(fault_cases),
                         [](const ::testing::TestParamInfo<FaultCase> &info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. "import" with "publish:before-link" becomes
                             // import_publish_before_link, and a suffix such as #2 becomes _2,
                             // which keeps repeated points apart.
                             std::string name = std::string(info.param.scenario) + "_" +
                                                info.param.fault;
                             // The cast is needed because isalnum is undefined for negative
                             // values, and char may be signed.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

namespace {

struct RecoveryTest : ::testing::Test {
    // Must stay above root and outside, which are initialised from it in the order of declaration.
    TempDir dir;
    FakeClock clock;
    fs::path root = dir.path() / "library";
    fs::path outside = dir.path() / "outside";

    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests below need no check
        // of their own.
        if (!fault::compiled_in)
            GTEST_SKIP() << "fault points are not compiled in";
    }

    /* Runs `run` with `fault` armed, expects the injected stop, and drops the library. */
    OpRun crash(const std::string &fault, const std::function<OpRun(Library &)> &run) {
        Opened opened = open_ok(root, clock);
        // Declared after the library and so destroyed before it: the fault is disarmed first, then
        // the library is dropped. The result is returned by value and outlives both.
        ScopedFault armed(fault);
        OpRun result = run(*opened.library);
        // A run that succeeded has no error to read, so it is mapped to Io, which can't equal
        // Fault and fails the check.
        EXPECT_EQ(result.status.ok() ? ErrorCode::Io : result.status.error().code, ErrorCode::Fault);
        return result;
    }
};

} // namespace

TEST_F(RecoveryTest, ImportWithADamagedObjectNeedsTheUser) {
    write_file(outside / "a.wav", "kick");
    // At this point the asset record is already written. With intact objects the import would be
    // settled as committed, so the damage alone makes the difference.
    OpRun run = crash("op-move:committed", [&](Library &lib) {
        return import_asset(lib, "Kit", {file_input("a.wav", outside / "a.wav")});
    });
    const std::string hex = hash::hash_bytes("kick");
    // The damaged content has the same length as "kick", so only its hash can reveal the change.
    // The object lies in a folder named after the first two digits of its hash.
    write_file(root / "objects" / "sha256" / hex.substr(0, 2) / hex, "kic!");

    Opened opened = open_ok(root, clock);
    const Op &op = opened.library->ops().at(run.op_id);
    EXPECT_EQ(op.state, OpState::RecoveryRequired);
    EXPECT_EQ(op.error, "members that don't verify: sha256:" + hex +
                            ": content does not match its hash: object sha256:" + hex);
    EXPECT_EQ(opened.report.recovery_required, std::vector<std::string>{run.op_id});
    // The damaged bytes are moved aside under a numbered name and not deleted, so they remain
    // available to the user.
    EXPECT_EQ(read_file(root / "objects" / "quarantine" / (hex + ".1")), "kic!");
    // While the op waits for a decision its asset stays held.
    EXPECT_TRUE(opened.library->held_assets().contains(run.record));
}

TEST_F(RecoveryTest, MovedFileGoesBesideANewerFileUnderARestoredName) {
    write_file(outside / "one.wav", "one");
    // At put-entry the source has already left its place but no entry refers to it yet, so
    // recovery has to bring the content back out.
    OpRun run = crash("put-entry", [&](Library &lib) {
        return put_app_item(lib, OpKind::BinAppItem, {move_input("one.wav", outside / "one.wav")});
    });
    ASSERT_FALSE(fs::exists(outside / "one.wav"));
    // Takes both the original path and the first restored name, so recovery must go on to the next
    // one, "one (restored 2).wav", without overwriting either file.
    write_file(outside / "one.wav", "the user's new file");
    write_file(outside / "one (restored).wav", "an older restore of something else");

    Opened opened = open_ok(root, clock);
    EXPECT_EQ(opened.library->ops().at(run.op_id).state, OpState::Interrupted);
    EXPECT_EQ(read_file(outside / "one.wav"), "the user's new file");
    EXPECT_EQ(read_file(outside / "one (restored).wav"), "an older restore of something else");
    EXPECT_EQ(read_file(outside / "one (restored 2).wav"), "one");
    // Once the file is back with the user, an entry would claim the same content a second time.
    EXPECT_FALSE(opened.library->entries().contains(run.record));
}

TEST_F(RecoveryTest, ContentAlreadyBesideIsNotPutBackTwice) {
    write_file(outside / "one.wav", "one");
    OpRun run = crash("put-entry", [&](Library &lib) {
        return put_app_item(lib, OpKind::BinAppItem, {move_input("one.wav", outside / "one.wav")});
    });
    write_file(outside / "one.wav", "new");
    write_file(outside / "one (restored).wav", "one"); // e.g. an earlier recovery got this far
    Opened opened = open_ok(root, clock);
    EXPECT_EQ(opened.library->ops().at(run.op_id).state, OpState::Interrupted);
    // The first restored name is taken here as well, but by the very content to be put back, so no
    // further copy may be made.
    EXPECT_FALSE(fs::exists(outside / "one (restored 2).wav"));
}

TEST_F(RecoveryTest, SourceThatChangedBeforeRemovalIsLeftInPlace) {
    write_file(outside / "one.wav", "one");
    // At finish-moves the entry is already written, so the op is committed and only clearing the
    // sources is left.
    OpRun run = crash("finish-moves", [&](Library &lib) {
        return put_app_item(lib, OpKind::BinAppItem, {move_input("one.wav", outside / "one.wav")});
    });
    // This content is not what the bin holds, so removing the file would lose the user's edit.
    write_file(outside / "one.wav", "edited meanwhile");
    Opened opened = open_ok(root, clock);
    const Op &op = opened.library->ops().at(run.op_id);
    EXPECT_EQ(op.state, OpState::Committed);
    // A committed op may still carry an error text. Here it tells the user which file was left and
    // doesn't undo the commit.
    EXPECT_EQ(op.error, "left in place: " + (outside / "one.wav").string() +
                            ": changed since it was binned");
    EXPECT_EQ(read_file(outside / "one.wav"), "edited meanwhile");
}

TEST_F(RecoveryTest, UnreadableRecordIsNotGuessedAt) {
    write_file(outside / "a.wav", "kick");
    OpRun run = crash("op-move:committed", [&](Library &lib) {
        return import_asset(lib, "Kit", {file_input("a.wav", outside / "a.wav")});
    });
    // Cut off after the first field. The record exists but can't be read, so recovery can neither
    // confirm the import nor treat it as never written, and leaves the decision to the user.
    write_file(root / "assets" / (run.record + ".json"), "{\"schemaVersion\": 1,");
    Opened opened = open_ok(root, clock);
    const Op &op = opened.library->ops().at(run.op_id);
    EXPECT_EQ(op.state, OpState::RecoveryRequired);
    ASSERT_TRUE(op.error.has_value());
    // Only the start is compared, because the details that follow depend on the parser.
    EXPECT_TRUE(op.error->starts_with("records that can't be read: record is damaged: assets/" +
                                      run.record + ".json: "))
        << *op.error;
    EXPECT_EQ(opened.report.corrupt, std::vector<std::string>{"assets/" + run.record + ".json"});
}

// A plain TEST, as no fault point is used: the errors are real or handed in directly, so this also
// runs where fault points are not compiled in.
TEST(AfterFailure, SettlesAtOnceAndKeepsTheErrorText) {
    TempDir dir;
    FakeClock clock;
    Opened opened = open_ok(dir.path() / "library", clock);
    Library &lib = *opened.library;
    write_file(dir.path() / "a.wav", "kick");
    // Never created. The first input is good, so the import fails with its op already recorded,
    // and that op has to be settled.
    const fs::path missing = dir.path() / "missing.wav";
    OpRun run = import_asset(lib, "Kit", {file_input("a.wav", dir.path() / "a.wav"),
                                        file_input("b.wav", missing)});
    ASSERT_FALSE(run.status.ok());
    EXPECT_EQ(run.status.error().message, "not found: source " + missing.string());
    const Op &op = lib.ops().at(run.op_id);
    // Settled in the library that is still open. The op keeps the error's own text instead of the
    // "recovered at open" wording.
    EXPECT_EQ(op.state, OpState::Interrupted);
    EXPECT_EQ(op.error, "not found: source " + missing.string());
    EXPECT_FALSE(lib.assets().contains(run.record));
    EXPECT_FALSE(fs::exists(lib.staging_dir(run.op_id)));

    // A failure after the record was written is found committed: the caller may report success.
    Op late = lib.new_op(OpKind::Import, run.record, std::nullopt);
    ASSERT_TRUE(lib.put_op(late).ok());
    ASSERT_TRUE(lib.put_asset(sample_asset(run.record, "Kit")).ok());
    auto committed = lib.after_failure(late.id, Error::make(ErrorCode::Io, "disk hiccup"));
    ASSERT_TRUE(committed.ok());
    // The value tells whether the op ended committed, while ok() only says that settling it
    // worked.
    EXPECT_TRUE(*committed);
    EXPECT_EQ(lib.ops().at(late.id).error, "io: disk hiccup");

    // With failures found as well, the error text comes first and the failures follow.
    write_file(dir.path() / "c.wav", "clap");
    // A new id, so the asset and op above have no part in this case.
    Op flagged = lib.new_op(OpKind::Import, new_uuid(), std::nullopt);
    ASSERT_TRUE(lib.put_op(flagged).ok());
    // Publishes a real member, so there is a stored object that can be damaged afterwards.
    auto members = lib.stage_and_publish_moving(flagged.id, {file_input("c.wav", dir.path() / "c.wav")}, {});
    ASSERT_TRUE(members.ok());
    ASSERT_TRUE(lib.put_asset(sample_asset(*flagged.asset_id, "Clap", *members)).ok());
    const std::string hex = hash::hash_bytes("clap");
    // Again of equal length, "clip" for "clap", so the mismatch can be found only by hashing. It
    // must happen after the asset is stored, so that the record itself is in order.
    write_file(lib.store().object_path(hex), "clip");
    auto not_committed = lib.after_failure(flagged.id, Error::make(ErrorCode::Io, "disk hiccup"));
    ASSERT_TRUE(not_committed.ok());
    EXPECT_FALSE(*not_committed);
    EXPECT_EQ(lib.ops().at(flagged.id).state, OpState::RecoveryRequired);
    // The two parts are joined by a semicolon, so the original cause isn't lost behind what
    // recovery found.
    EXPECT_EQ(lib.ops().at(flagged.id).error,
              "io: disk hiccup; members that don't verify: sha256:" + hex +
                  ": content does not match its hash: object sha256:" + hex);

    // The op is already committed and its asset exists, yet the answer is false: for an injected
    // fault the error code decides, not the records.
    auto crashed = lib.after_failure(late.id, Error::make(ErrorCode::Fault, "x"));
    ASSERT_TRUE(crashed.ok());
    EXPECT_FALSE(*crashed) << "an injected fault leaves everything to the next open";
}
