// The common execution of every library command: opening on first use, a failed open kept and
// reported, the access hook, the library mutex and poisoning.
#include "kestrel/library.hpp"
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kestrel::plugin {
namespace {

using testing::error_of;
using testing::json_of;
using voltane::commands::JsonAnswer;
using voltane::commands::Response;

// Checks the handling that library commands share, whatever their own work is. The order under
// test is: the access hook is asked, the library is opened if this is the first command to get
// that far, and then the command body runs under a mutex. The result of the open is kept, so a
// failure answers later commands too, and an exception out of a body stops the library for good.
// Tests prepare the disk, a rival lock or a hook before set_up or the first command, because the
// first open settles the outcome.
class LibraryStateTest : public testing::PluginTest {};

TEST_F(LibraryStateTest, RegisteringTouchesNothingOnDisk) {
    set_up();
    EXPECT_NE(table.find("plugin:kestrel-library|status"), nullptr);
    EXPECT_FALSE(fs::exists(root)) << "a launch that only hands over to the running instance "
                                      "must not create, lock or recover the library";
    // Opening the same root from elsewhere succeeds only if set_up has not taken the lock.
    auto other = Library::open_inner(LibraryOptions{root});
    EXPECT_TRUE(other) << "the lock is free until the first command";
}

TEST_F(LibraryStateTest, EveryCommandIsRegisteredUnderThePlugInsName) {
    set_up();
    // The list is in alphabetical order because it is compared element by element with the table's
    // names. A new command has to be added at its sorted place, and one that is missing or extra
    // fails the test.
    std::vector<std::string> expected{"delete_asset",
                                      "device_bind",
                                      "device_rename",
                                      "device_sighted",
                                      "devices_list",
                                      "export_asset",
                                      "gc",
                                      "get_asset",
                                      "import",
                                      "journal_advance",
                                      "journal_attach_recovery",
                                      "journal_begin",
                                      "journal_fail",
                                      "journal_list",
                                      "journal_resolve",
                                      "list_assets",
                                      "purge_expired",
                                      "read_object",
                                      "recycle_assign_device",
                                      "recycle_begin_app_restore",
                                      "recycle_cancel_app_restore",
                                      "recycle_capture",
                                      "recycle_delete",
                                      "recycle_empty",
                                      "recycle_finish_app_restore",
                                      "recycle_finish_capture_restore",
                                      "recycle_import_legacy",
                                      "recycle_list",
                                      "recycle_pin",
                                      "recycle_plan_restore",
                                      "recycle_put_app_item",
                                      "recycle_restore",
                                      "recycle_undo_delete",
                                      "register_kinds",
                                      "rename_asset",
                                      "save_copy",
                                      "save_copy_available",
                                      "save_copy_entry",
                                      "stage_bytes",
                                      "status",
                                      "update_asset"};
    // The loop takes references so that the prefix is written into the list itself. A common
    // prefix leaves the sort order unchanged.
    for (auto &name : expected)
        name = "plugin:kestrel-library|" + name;
    EXPECT_EQ(table.names(), expected);
    // Commands may wait for the mutex or the disk, so none of them may be registered to run
    // anywhere but on a worker.
    for (const auto &name : expected)
        EXPECT_EQ(table.find(name)->runs, voltane::commands::Runs::on_worker) << name;
}

TEST_F(LibraryStateTest, ASecondProcessFindsEveryCommandLocked) {
    // The handle must live until the reset below, since it holds the lock that makes the commands
    // fail.
    auto first = Library::open_inner(LibraryOptions{root}); // the running instance
    ASSERT_TRUE(first) << first.error().message;
    set_up();
    const nlohmann::json id = {{"id", "00000000-0000-4000-8000-000000000000"}};
    // The table mixes reads, writes and commands with arguments. The ids and tokens match nothing,
    // but the lock is reported before that could matter.
    for (const auto &[command, args] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"status", {}},
             {"journal_list", {}},
             {"devices_list", {}},
             {"recycle_list", {}},
             {"purge_expired", {}},
             {"gc", {}},
             {"save_copy_available", {}},
             {"get_asset", id},
             {"delete_asset", id},
             {"save_copy", id},
             {"recycle_undo_delete", {{"entryId", "e"}, {"undoToken", "t"}}},
         }) {
        // An entry written with {} holds a null json, which is turned into an empty object so that
        // the command gets an argument object.
        auto error = error_of(call(command, args.is_null() ? nlohmann::json::object() : args));
        EXPECT_EQ(error["code"], "locked") << command;
        EXPECT_EQ(error["message"], "the library is open in another process") << command;
    }
    // stage_bytes takes a raw body instead of JSON arguments, so it goes through call_raw and is
    // checked apart from the loop.
    EXPECT_EQ(error_of(call_raw("stage_bytes", "bytes"))["code"], "locked");
    // This frees the lock, so a fresh open could now succeed. The answer below must still be
    // locked, which shows that the first failure is kept and not tried again.
    first->library.reset();
    EXPECT_EQ(error_of(call("status"))["code"], "locked")
        << "the library is opened once; the failure stands until the app restarts";
}

TEST_F(LibraryStateTest, AnOpenFailureIsReportedAsIoByEveryCommand) {
    // A plain file takes the path where the library needs a directory, so the open fails in the
    // file system.
    write("library", "a file where the library folder should be");
    set_up();
    auto first = error_of(call("status"));
    EXPECT_EQ(first["code"], "io");
    EXPECT_EQ(first["message"].get<std::string>().rfind("io: ", 0), 0u) << first.dump();
    // The whole error object must equal the first one: a second command repeats the stored
    // failure, whichever command it is.
    EXPECT_EQ(error_of(call("journal_list")), first);
}

TEST_F(LibraryStateTest, AnOpenFailureOtherThanIoKeepsItsMessageUnderIo) {
    fs::create_directories(root);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the first command reads it.
    std::ofstream(root / "library.json") << "{\"schemaVersion\": 2, \"libraryId\": "
                                            "\"00000000-0000-4000-8000-000000000000\", "
                                            "\"createdAt\": 0}";
    set_up();
    auto error = error_of(call("status"));
    // The open fails with an invalid request, not a file error, but the code is still io. The
    // inner message is kept whole behind the prefix "io: ".
    EXPECT_EQ(error["code"], "io");
    EXPECT_EQ(error["message"],
              "io: invalid request: this library was written by a newer version (schema 2)");
}

TEST_F(LibraryStateTest, TheAccessHookIsAskedFirstAndItsRefusalIsLibraryLocked) {
    // The hook writes here through a reference, so the vector has to outlive the calls made below.
    std::vector<std::pair<std::string, AccessKind>> asked;
    LibraryConfig config = this->config();
    config.access = [&asked](const Access &access) {
        // The call is recorded before the decision is made, so refused commands show up in the
        // list as well.
        asked.emplace_back(std::string(access.command), access.kind);
        if (access.command == "gc")
            return AccessDecision::refuse("the app is locked");
        // A refusal without a reason gets the standard text "the access check failed" in the
        // message.
        if (access.command == "journal_list")
            return AccessDecision::refuse();
        return AccessDecision::allow();
    };
    set_up(config);

    auto with_reason = error_of(call("gc"));
    EXPECT_EQ(with_reason["code"], "library-locked");
    EXPECT_EQ(with_reason["message"], "the library isn't available: the app is locked");
    auto without_reason = error_of(call("journal_list"));
    EXPECT_EQ(without_reason["code"], "library-locked");
    EXPECT_EQ(without_reason["message"], "the library isn't available: the access check failed");
    EXPECT_FALSE(fs::exists(root)) << "a refused command does not open the library";

    // The hook lets status through, so this is the first command that reaches the library and
    // opens it.
    EXPECT_TRUE(json_of(call("status")).is_object());
    using Asked = std::pair<std::string, AccessKind>;
    // Each call asks the hook once, in call order. The kind comes with the command: gc is a write,
    // the two others are reads.
    EXPECT_EQ(asked, (std::vector<Asked>{{"gc", AccessKind::Write},
                                         {"journal_list", AccessKind::Read},
                                         {"status", AccessKind::Read}}));
}

TEST_F(LibraryStateTest, AFatalFailurePoisonsTheLibraryUntilRestart) {
    LibraryState &library = set_up();
    // A working status first makes sure that the library is open, so the failure below comes from
    // the body and not from the open.
    ASSERT_TRUE(json_of(call("status")).is_object());
    // The exception does not leave execute; it comes back as an error answer, already with the
    // text that later commands get.
    auto thrown = library.execute({"boom", AccessKind::Write}, [](Library &) -> Response {
        throw std::runtime_error("half-way through");
    });
    const nlohmann::ordered_json poisoned = {
        {"code", "corrupt"},
        {"message", "record is damaged: the library stopped after an internal error; restart the "
                    "app"}};
    EXPECT_EQ(error_of(thrown), poisoned);
    // Reads are refused as well as writes, since a body that broke off half-way may have left the
    // state in memory inconsistent.
    for (const char *command : {"status", "journal_list", "gc"})
        EXPECT_EQ(error_of(call(command)), poisoned) << command;
}

TEST_F(LibraryStateTest, CommandBodiesNeverOverlap) {
    LibraryState &library = set_up();
    // The first counter holds the bodies running at this moment, the second the highest value it
    // ever had.
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    // Four threads with 50 calls each make 200 bodies that compete for the same library.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                library.execute({"count", AccessKind::Read}, [&](Library &) -> Response {
                    // If two bodies overlapped, the second would raise the counter from 1 to 2,
                    // and 2 would stay as the maximum.
                    const int now = ++inside;
                    int seen = most.load();
                    // A failed exchange reloads seen with the current maximum. The loop ends once
                    // the value is stored or another thread has stored one at least as high.
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    // Giving up the processor while still counted as inside makes an overlap more
                    // likely to show if the mutex were missing.
                    std::this_thread::yield();
                    --inside;
                    return JsonAnswer{nullptr};
                });
        });
    for (auto &thread : threads)
        thread.join();
    // Exactly 1 also proves that bodies did run; with none the maximum would still be 0.
    EXPECT_EQ(most.load(), 1);
}

} // namespace
} // namespace kestrel::plugin
