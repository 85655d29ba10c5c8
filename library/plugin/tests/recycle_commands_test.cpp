// The bin's commands through the command table, above all the undo of a delete: its ticket,
// the window measured on the monotonic clock, what the access hook hears, and the ticket given
// back when the undo fails.
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace kestrel::plugin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using testing::error_of;
using testing::json_of;
using testing::text_error_of;

// Exercises the bin through the command table with a clock that the tests move by hand and an
// access hook that records what it is asked. Deleting an asset or putting in an app item answers
// an entry with an undo token; a later restore that shows the token in time is announced to the
// hook as Undo, otherwise as Restore. Tests therefore read the hook's record to learn how a
// restore was classed, and the bin's list to learn whether the entry left. The constructor must
// install clock and hook before set_up, and set_up must come before the test kind is registered.
class RecycleCommandsTest : public testing::PluginTest {
  protected:
    RecycleCommandsTest() {
        LibraryConfig config = this->config();
        // The undo window is measured on this clock, so a test can pass seconds without waiting
        // and its result does not depend on the machine's speed.
        config.monotonic = time.clock();
        config.access = [this](const Access &access) {
            std::lock_guard lock(mutex);
            heard.emplace_back(std::string(access.command), access.kind);
            // The callback runs with the mutex held, so it must not call last_heard, which locks
            // the same non-recursive mutex.
            if (while_asking)
                while_asking();
            return AccessDecision::allow();
        };
        set_up(config);
        register_test_kind();
    }

    // The kind the hook heard for the last call of `command`.
    std::optional<AccessKind> last_heard(const std::string &command) {
        std::lock_guard lock(mutex);
        // The search runs from the newest call backwards, because setup and earlier steps may have
        // recorded the same command.
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->first == command)
                return it->second;
        return std::nullopt;
    }

    // Imports and deletes an asset named `name`; returns the delete's answer.
    ordered_json binned(const std::string &name) {
        // The name is part of the content, so assets with different names also have different
        // bytes.
        const std::string id = import_bytes(name, "RIFF " + name)["id"];
        return json_of(call("delete_asset", {{"id", id}}));
    }

    // Each call stages its own bytes, and the request refers to them by the staged id. The library
    // must be set up already, since staging is itself a command.
    json app_item(const std::string &record) {
        auto staged = json_of(call_raw("stage_bytes", "item " + record));
        return {
            {"kind", "test.sound"},
            {"name", "Item " + record},
            {"origin", {{"appStore", "po33-kits"}, {"recordId", record}}},
            {"members",
             {{{"path", "item.bin"}, {"role", "data"}, {"source", {{"staged", staged["id"]}}}}}}};
    }

    testing::FakeMonotonic time;
    std::mutex mutex;
    std::vector<std::pair<std::string, AccessKind>> heard;
    // Empty by default, and then the hook skips it. A test sets it to make something happen
    // between the request and its access to the library.
    std::function<void()> while_asking;
};

TEST_F(RecycleCommandsTest, UndoWithinTheWindowIsAnUndoAfterItAPlainRestore) {
    // The first field is how long after the delete the undo is asked for, the second the kind that
    // the hook should hear.
    struct Case {
        std::chrono::milliseconds after;
        AccessKind heard;
    };
    // 9 s lies within the window and 11 s beyond it. Both calls bring the asset back; only the
    // kind reported to the hook differs.
    for (Case c : {Case{9s, AccessKind::Undo}, Case{11s, AccessKind::Restore}}) {
        auto entry = binned("Kick");
        time.advance(c.after);
        auto restored = json_of(call("recycle_undo_delete", {{"entryId", entry["id"]},
                                                             {"undoToken", entry["undoToken"]},
                                                             {"onNameClash", "refuse"}}));
        EXPECT_EQ(restored["asset"]["id"], entry["asset"]["id"]) << "the asset keeps its id";
        EXPECT_EQ(last_heard("recycle_undo_delete"), c.heard) << c.after.count() << " ms";
        // Deleting the restored asset again frees the name Kick for the next round.
        json_of(call("delete_asset", {{"id", restored["asset"]["id"]}}));
        // A single entry means that the restore took the old one out of the bin; otherwise there
        // would be two.
        EXPECT_EQ(json_of(call("recycle_list")).size(), 1u);
        // The second round starts with an empty bin, so its count of one holds too.
        json_of(call("recycle_empty"));
    }
}

TEST_F(RecycleCommandsTest, AWindowThatEndsBeforeTheLibraryIsReachedRefusesTheUndo) {
    auto entry = binned("Kick");
    time.advance(9s);
    // The hook moves the clock from 9 s to 11 s after the delete. This is set only now, because
    // the hook also runs for the import and delete inside binned and would move the clock there.
    while_asking = [this] { time.advance(2s); }; // the undo waits its turn for the library
    // The window is checked again after the hook has answered. Permission was given for an undo,
    // so a ticket that ran out meanwhile is refused and not quietly treated as a plain restore.
    EXPECT_EQ(
        error_of(call("recycle_undo_delete",
                      {{"entryId", entry["id"]}, {"undoToken", entry["undoToken"]}})),
        (ordered_json{{"code", "library-locked"},
                      {"message", "the library isn't available: the undo window has passed"}}));
    EXPECT_EQ(last_heard("recycle_undo_delete"), AccessKind::Undo)
        << "the ticket was valid when taken";
    EXPECT_EQ(json_of(call("recycle_list"))[0]["id"], entry["id"]) << "the entry stays in the bin";
}

TEST_F(RecycleCommandsTest, AFailedUndoGivesTheTicketBack) {
    auto entry = binned("Kick");
    // The name is free while the first asset is in the bin. This import takes it, so the undo must
    // clash.
    const std::string clash = import_bytes("Kick", "another kick")["id"];
    json undo = {
        {"entryId", entry["id"]}, {"undoToken", entry["undoToken"]}, {"onNameClash", "refuse"}};
    // The entry and the ticket must both survive this refusal, or the second attempt below could
    // not count as an undo.
    EXPECT_EQ(error_of(call("recycle_undo_delete", undo))["code"], "name-taken");

    // Deleting the other asset clears the clash, so the same request can now succeed.
    json_of(call("delete_asset", {{"id", clash}}));
    // The clock has moved 5 s since the first delete, less than the 9 s shown to be in time above.
    time.advance(5s);
    json_of(call("recycle_undo_delete", undo));
    EXPECT_EQ(last_heard("recycle_undo_delete"), AccessKind::Undo)
        << "the ticket came back and was still within its window";

    // The request is unchanged, but its entry left the bin with the successful undo.
    EXPECT_EQ(error_of(call("recycle_undo_delete", undo))["code"], "not-found")
        << "a second undo finds no entry";
    // The hook is asked before the entry is found to be missing, and without a valid ticket the
    // call is classed as a restore.
    EXPECT_EQ(last_heard("recycle_undo_delete"), AccessKind::Restore) << "the ticket was used up";
}

TEST_F(RecycleCommandsTest, ATicketOnlyUndoesItsOwnEntry) {
    auto first = binned("Kick");
    auto second = binned("Snare");
    // The token belongs to the other entry. The call still succeeds, but only as a plain restore.
    json_of(call("recycle_undo_delete",
                 {{"entryId", second["id"]}, {"undoToken", first["undoToken"]}}));
    EXPECT_EQ(last_heard("recycle_undo_delete"), AccessKind::Restore);
    // Had the mismatch above used up the first ticket, this call would be heard as Restore.
    json_of(
        call("recycle_undo_delete", {{"entryId", first["id"]}, {"undoToken", first["undoToken"]}}));
    EXPECT_EQ(last_heard("recycle_undo_delete"), AccessKind::Undo)
        << "the ticket stayed when shown for another entry";
}

TEST_F(RecycleCommandsTest, AnAppItemGoesBackToItsAppUnderItsTicket) {
    auto entry = json_of(call("recycle_put_app_item", {{"request", app_item("r1")}}));
    EXPECT_EQ(entry["type"], "app-item");
    // The token is used in the next call, so the test stops here if the entry has none.
    ASSERT_TRUE(entry.contains("undoToken"));

    // The library can't put the item back itself. It starts an op in the writing state and leaves
    // the rest to the app, which later reports finish or cancel with the op's id.
    auto op = json_of(call("recycle_begin_app_restore",
                           {{"entryId", entry["id"]}, {"undoToken", entry["undoToken"]}}));
    EXPECT_EQ(last_heard("recycle_begin_app_restore"), AccessKind::Undo);
    EXPECT_EQ(op["kind"], "app-restore");
    EXPECT_EQ(op["state"], "writing");
    // Finishing answers null, and only then does the entry leave the bin.
    EXPECT_EQ(
        json_of(call("recycle_finish_app_restore", {{"entryId", entry["id"]}, {"opId", op["id"]}})),
        nullptr);
    EXPECT_TRUE(json_of(call("recycle_list")).empty());

    auto other = json_of(call("recycle_put_app_item", {{"request", app_item("r2")}}));
    // The token is optional for this command; without it the hook hears a restore even right after
    // the item was put in.
    auto begun = json_of(call("recycle_begin_app_restore", {{"entryId", other["id"]}}));
    EXPECT_EQ(last_heard("recycle_begin_app_restore"), AccessKind::Restore);
    auto cancelled = json_of(call("recycle_cancel_app_restore", {{"opId", begun["id"]}}));
    EXPECT_EQ(cancelled["state"], "interrupted");
    EXPECT_EQ(cancelled["error"], "cancelled by the app");
    // A cancelled restore keeps the entry, so the app can try again. The first item is gone, which
    // leaves one.
    EXPECT_EQ(json_of(call("recycle_list")).size(), 1u);
}

TEST_F(RecycleCommandsTest, MemberSourcesOutsideTheScopeAreRefused) {
    json item = app_item("r3");
    // This replaces the staged source with a move from a relative path, which is refused as a path
    // before any scope is considered.
    item["members"][0]["source"] = {{"move", "item.bin"}};
    EXPECT_EQ(error_of(call("recycle_put_app_item", {{"request", item}})),
              (ordered_json{{"code", "invalid-path"}, {"message", "invalid path: item.bin"}}));

    // This path is absolute and the file exists, so the refusal can only come from where it lies.
    const fs::path dump = write("device/dump.bin", "captured");
    json capture = {
        {"kind", "test.sound"},
        {"name", "Slot 1"},
        {"deviceInstanceId", "unassigned"},
        {"restoreTarget", {{"slot", "1"}}},
        {"members",
         {{{"path", "dump.bin"}, {"role", "data"}, {"source", {{"file", dump.string()}}}}}}};
    EXPECT_EQ(error_of(call("recycle_capture", {{"request", capture}}))["code"], "out-of-scope");
    // Neither refused request may leave an entry behind.
    EXPECT_TRUE(json_of(call("recycle_list")).empty());
}

TEST_F(RecycleCommandsTest, LegacyItemsFailOneByOne) {
    const fs::path old = write("old/kit.bin", "old kit");
    auto staged = json_of(call_raw("stage_bytes", "legacy item"));
    // Builds two entries that differ in key and source only, so a different outcome must come from
    // the source.
    auto legacy = [](std::string key, json source) {
        return json{{"legacyKey", key},
                    {"kind", "test.sound"},
                    {"name", "Old " + key},
                    {"deletedAt", 1000},
                    {"members", {{{"path", "kit.bin"}, {"role", "data"}, {"source", source}}}},
                    {"type", "app-item"},
                    {"origin", {{"appStore", "kits"}, {"recordId", key}}}};
    };
    // The first entry moves a file from outside the scope and the second uses staged bytes. The
    // command as a whole succeeds and answers a result for each entry.
    auto results = json_of(
        call("recycle_import_legacy",
             {{"entries",
               {legacy("a", {{"move", old.string()}}), legacy("b", {{"staged", staged["id"]}})}}}));
    // Results come in the order of the request, with the legacy key repeated so that the app can
    // match them to its own records. The failed first entry does not stop the second.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["legacyKey"], "a");
    EXPECT_EQ(results[0]["outcome"], "failed");
    EXPECT_EQ(results[0]["error"]["code"], "out-of-scope");
    EXPECT_EQ(results[1]["legacyKey"], "b");
    EXPECT_EQ(results[1]["outcome"], "imported");
    EXPECT_TRUE(fs::exists(old)) << "a refused move leaves its source alone";
}

TEST_F(RecycleCommandsTest, CapturesDevicesAndTheirRestorePlan) {
    auto device = json_of(
        call("device_sighted",
             {{"sighting",
               {{"familyId", "po33"}, {"modelId", "ko"}, {"name", "K.O."}, {"serial", "S1"}}}}));
    EXPECT_EQ(device["identity"], "verified");
    auto bound = json_of(
        call("device_bind", {{"familyId", "po32"}, {"modelId", "tonic"}, {"name", "Tonic"}}));
    // The spaces around the name are trimmed before it is stored.
    auto renamed = json_of(call("device_rename", {{"id", bound["id"]}, {"name", "  Studio  "}}));
    EXPECT_EQ(renamed["name"], "Studio");
    auto listed = json_of(call("devices_list"));
    // A sighted device and a bound one both count as known devices.
    ASSERT_EQ(listed.size(), 2u);

    auto staged = json_of(call_raw("stage_bytes", "slot content"));
    // The capture does not name its device yet; unassigned holds the place until
    // recycle_assign_device sets the real id.
    json capture = {
        {"kind", "test.sound"},
        {"name", "Slot 1"},
        {"deviceInstanceId", "unassigned"},
        {"restoreTarget", {{"slot", "1"}}},
        {"members",
         {{{"path", "slot.bin"}, {"role", "data"}, {"source", {{"staged", staged["id"]}}}}}}};
    auto entry = json_of(call("recycle_capture", {{"request", capture}}));
    EXPECT_EQ(entry["type"], "device-capture");
    auto assigned = json_of(call("recycle_assign_device",
                                 {{"entryId", entry["id"]}, {"deviceInstanceId", device["id"]}}));
    EXPECT_EQ(assigned["capture"]["deviceInstanceId"], device["id"]);

    // The target slot 1 is occupied on the connected device and the request says to refuse in that
    // case. Bank A holds slots 1 and 2, so the next free one is 2.
    json context = {{"connectedDeviceInstanceId", device["id"]},
                    {"occupiedSlots", {"1"}},
                    {"slotBanks", {{{"id", "A"}, {"slots", {"1", "2"}}}}},
                    {"onSlotTaken", "refuse"}};
    // This call only plans: it answers a refusal with its reason and a proposal, and the entry is
    // still there for the steps below.
    EXPECT_EQ(
        json_of(call("recycle_plan_restore", {{"entryId", entry["id"]}, {"context", context}})),
        (ordered_json{{"outcome", "refused"}, {"reason", "slot-occupied"}, {"nextFreeSlot", "2"}}));

    auto pinned = json_of(call("recycle_pin", {{"entryId", entry["id"]}, {"pinned", true}}));
    EXPECT_EQ(pinned["pinned"], true);
    auto emptied = json_of(call("recycle_empty"));
    // Emptying the bin passes over pinned entries and reports them, so this one is listed and not
    // deleted.
    EXPECT_EQ(emptied["pinned"], json({entry["id"]}));
    // Naming the entry outright deletes it in spite of the pin.
    auto deleted = json_of(call("recycle_delete", {{"entryId", entry["id"]}}));
    EXPECT_EQ(deleted["deleted"], json({entry["id"]}));
    // The bin is empty now, so a purge finds nothing to remove and nothing to hold back.
    EXPECT_EQ(json_of(call("purge_expired")),
              (ordered_json{{"purged", json::array()}, {"held", json::array()}}));
}

TEST_F(RecycleCommandsTest, ArgumentErrorsArePlainText) {
    struct Case {
        const char *command;
        json args;
        std::string message;
    };
    // The entry has the common fields but a type that isn't accepted, so the message must point at
    // entries[0].type, with the index in the path.
    json legacy = {{"legacyKey", "k"},         {"kind", "k"},      {"name", "n"}, {"deletedAt", 0},
                   {"members", json::array()}, {"type", "library"}};
    // The cases cover a missing field at the top, missing fields inside context and sighting, a
    // value outside its list and a string where a sequence belongs. The id e matches no entry, but
    // the arguments are refused before that is noticed.
    for (const Case &c : {
             Case{"recycle_undo_delete", {{"entryId", "e"}}, "missing field `undoToken`"},
             Case{"recycle_plan_restore",
                  {{"entryId", "e"}, {"context", json::object()}},
                  "missing field `context.onSlotTaken`"},
             Case{"recycle_import_legacy",
                  {{"entries", {legacy}}},
                  "invalid value: string \"library\", expected one of `app-item`, "
                  "`device-capture` for `entries[0].type`"},
             Case{"recycle_empty",
                  {{"entryIds", "all"}},
                  "invalid type: string \"all\", expected a sequence for `entryIds`"},
             Case{"device_sighted",
                  {{"sighting", {{"familyId", "po33"}, {"modelId", "ko"}}}},
                  "missing field `sighting.name`"},
         }) {
        EXPECT_EQ(text_error_of(call(c.command, c.args)), c.message) << c.command;
    }
}

} // namespace
} // namespace kestrel::plugin
