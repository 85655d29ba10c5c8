// Save a Copy: no host service, the folder route with a fake picker, the share-sheet route with
// a fake sheet (one at a time, failures), and the sweep of stale share folders.
#include "kestrel/plugin/save_copy.hpp"
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

namespace kestrel::plugin {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::error_of;
using testing::json_of;
using voltane::commands::Response;

// Reads the whole file in binary mode, so the bytes compare exactly. A file that cannot be opened
// gives an empty string, which then fails the comparison in the test.
std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers every pick with `folder` (nothing: the user closed the picker).
struct FakePicker final : FolderPicker {
    std::optional<fs::path> folder;
    // Runs inside pick, after the count and before the answer, so a test can act while the picker
    // counts as open. The empty default keeps it callable when a test sets nothing.
    std::function<void()> while_open = [] {};
    int shown = 0;
    std::optional<fs::path> pick(std::string_view) override {
        ++shown;
        while_open();
        return folder;
    }
};

// Records what it was asked to share and answers `outcome` once `release` is set.
struct FakeSheet final : ShareSheet {
    explicit FakeSheet(fs::path base) : base(std::move(base)) {}
    fs::path base;
    // The count is whatever the test puts here; share does not derive it from the files it
    // receives.
    ShareOutcome outcome = Shared{1};
    std::vector<fs::path> files;
    // Fulfilled by share once files and contents are filled. A promise can be set a single time,
    // so a test that shares twice on one sheet has to put a new promise here in between.
    std::promise<void> opened;
    // Already fulfilled by default, so share returns at once. A test that wants the sheet to stay
    // open assigns the future of its own promise and sets that later. A shared future can be
    // waited on again by a later share.
    std::shared_future<void> release = [] {
        std::promise<void> now;
        now.set_value();
        return now.get_future().share();
    }();
    fs::path base_folder() const override { return base; }
    ShareOutcome share(const std::vector<fs::path> &shared) override {
        files = shared;
        // The bytes are read during the call, so the checks on contents do not depend on the
        // shared files still existing after the share ends.
        for (const auto &file : shared)
            contents.push_back(slurp(file));
        opened.set_value();
        release.wait();
        return outcome;
    }
    // Grows with each share, whereas files is replaced, so check it before sharing a second time.
    std::vector<std::string> contents;
};

// Starts each test with one asset named "Kick" in the library. The commands must be registered
// before the kind, and the kind before the import, because both later steps go through those
// commands.
class SaveCopyTest : public testing::PluginTest {
  protected:
    SaveCopyTest() : library(set_up()) {
        register_test_kind();
        asset_id = import_bytes("Kick", "RIFF kick")["id"];
    }
    LibraryState &library;
    std::string asset_id;
};

TEST_F(SaveCopyTest, WithoutAHostServiceThereIsNoRoute) {
    EXPECT_EQ(json_of(call("save_copy_available")), false);
    EXPECT_EQ(error_of(call("save_copy", {{"id", asset_id}})),
              (ordered_json{{"code", "dialog-missing"},
                            {"message", "no folder picker: Save a Copy needs the host application "
                                        "to register its dialog plug-in"}}));
}

// Shows that choosing a folder in the picker is permission enough: export_asset refuses the very
// folder that save_copy then writes to. The copy is named after the asset with the member's
// extension, so "Kick" holding sound.wav becomes Kick.wav.
TEST_F(SaveCopyTest, APickedFolderNeedsNoScope) {
    auto picker = std::make_shared<FakePicker>();
    picker->folder = dir / "picked";
    fs::create_directories(*picker->folder);
    library.save_copy().set_folder_picker(picker);
    EXPECT_EQ(json_of(call("save_copy_available")), true);

    EXPECT_EQ(error_of(call("export_asset",
                            {{"id", asset_id}, {"destDir", picker->folder->string()}}))["code"],
              "out-of-scope");
    auto saved = json_of(call("save_copy", {{"id", asset_id}}));
    EXPECT_EQ(saved, (ordered_json{{"outcome", "saved"},
                                   {"files", {(dir / "picked" / "Kick.wav").string()}}}));
    EXPECT_EQ(slurp(dir / "picked" / "Kick.wav"), "RIFF kick");

    // Kick.wav is there from the first save, so this call clashes. The test kind's relocation rule
    // is "keep-both", which gives "Kick 2.wav"; "refuse" reports the clash instead.
    auto again = json_of(call("save_copy", {{"id", asset_id}, {"onNameClash", "kind-rule"}}));
    EXPECT_EQ(again["files"], json({(dir / "picked" / "Kick 2.wav").string()}));
    EXPECT_EQ(error_of(call("save_copy", {{"id", asset_id}, {"onNameClash", "refuse"}}))["code"],
              "name-taken");
}

// A picker without a folder stands for a user who closed it, which is an outcome and not an error.
TEST_F(SaveCopyTest, ClosingThePickerCancelsAndAMissingItemShowsNoPicker) {
    auto picker = std::make_shared<FakePicker>();
    library.save_copy().set_folder_picker(picker);
    EXPECT_EQ(json_of(call("save_copy", {{"id", asset_id}})),
              (ordered_json{{"outcome", "cancelled"}}));
    EXPECT_EQ(picker->shown, 1);

    // The ids are well formed but name nothing. The count staying at 1 below proves that the item
    // is looked up before the picker opens, for assets and for bin entries.
    EXPECT_EQ(error_of(call("save_copy", {{"id", "00000000-0000-4000-8000-000000000000"}}))["code"],
              "not-found");
    EXPECT_EQ(
        error_of(call("save_copy_entry", {{"entryId", "00000000-0000-4000-8000-000000000000"}})),
        (ordered_json{
            {"code", "not-found"},
            {"message", "not found: recycle entry 00000000-0000-4000-8000-000000000000"}}));
    EXPECT_EQ(picker->shown, 1);
}

TEST_F(SaveCopyTest, AnOpenPickerDoesNotHoldTheLibrary) {
    auto picker = std::make_shared<FakePicker>();
    picker->folder = dir;
    bool answered = false;
    // Sends a second command from another thread while save_copy is waiting inside pick. If
    // save_copy held the library here, "status" could not answer until the picker closed.
    picker->while_open = [&] {
        auto status = std::make_shared<std::promise<Response>>();
        // The thread is detached and shares ownership of the promise, so a "status" that does not
        // answer costs the ten-second wait and a failed expectation, not a hang in a join.
        std::thread([this, status] { status->set_value(call("status")); }).detach();
        auto answer = status->get_future();
        answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (answered)
            json_of(answer.get());
    };
    library.save_copy().set_folder_picker(picker);
    EXPECT_EQ(json_of(call("save_copy", {{"id", asset_id}}))["outcome"], "saved");
    EXPECT_TRUE(answered) << "another command ran while the picker was open";
}

TEST_F(SaveCopyTest, ABinEntryIsSavedFromItsMembers) {
    // Deleting answers with the recycle entry, whose own id, not the asset's, is what
    // save_copy_entry takes.
    auto entry = json_of(call("delete_asset", {{"id", asset_id}}));
    auto picker = std::make_shared<FakePicker>();
    picker->folder = dir;
    library.save_copy().set_folder_picker(picker);
    auto saved = json_of(call("save_copy_entry", {{"entryId", entry["id"]}}));
    EXPECT_EQ(saved["files"], json({(dir / "Kick.wav").string()}));
    EXPECT_EQ(slurp(dir / "Kick.wav"), "RIFF kick");
}

// Registers both services and expects the picker to stay at 0 showings. The first share is held
// open on a second thread while this one tries again, then the sheet is reused to show that the
// busy state ends with the share.
TEST_F(SaveCopyTest, TheShareSheetIsPreferredAndShowsOneAtATime) {
    auto picker = std::make_shared<FakePicker>();
    library.save_copy().set_folder_picker(picker);
    auto sheet = std::make_shared<FakeSheet>(dir / "share");
    std::promise<void> release;
    sheet->release = release.get_future().share();
    library.save_copy().set_share_sheet(sheet);

    std::optional<Response> first;
    std::thread sharing([&] { first = call("save_copy", {{"id", asset_id}}); });
    // Waits until the first call is really inside the sheet. Without this the second call could
    // get there first and block this thread, which is the one that has to set release.
    sheet->opened.get_future().wait();
    EXPECT_EQ(error_of(call("save_copy", {{"id", asset_id}})),
              (ordered_json{{"code", "busy"},
                            {"message", "a share sheet is already open: Save a Copy is already "
                                        "showing the share sheet"}}));
    // Has to come before the join, as the sharing thread sits in share until release is set. The
    // response is read after the join, when nothing writes to it any more.
    release.set_value();
    sharing.join();
    EXPECT_EQ(json_of(*first), (ordered_json{{"outcome", "shared"}, {"count", 1}}));
    EXPECT_EQ(picker->shown, 0);
    ASSERT_EQ(sheet->files.size(), 1u);
    EXPECT_EQ(sheet->files[0].filename(), "Kick.wav");
    EXPECT_EQ(sheet->files[0].parent_path().parent_path(), dir / "share")
        << "each share gets a fresh folder below the sheet's base";
    EXPECT_EQ(sheet->contents, std::vector<std::string>{"RIFF kick"});

    // The old promise is already used up, and setting it again would throw. The release future
    // stays fulfilled, so this second share returns without waiting.
    sheet->opened = {};
    sheet->outcome = Cancelled{};
    EXPECT_EQ(json_of(call("save_copy", {{"id", asset_id}})),
              (ordered_json{{"outcome", "cancelled"}}))
        << "the sheet is free again once the first share ended";
}

// The reason given by the sheet ends up in the message behind a fixed prefix.
TEST_F(SaveCopyTest, AFailedShareIsShareFailed) {
    auto sheet = std::make_shared<FakeSheet>(dir / "share");
    sheet->outcome = ShareFailed{"no app can take these files"};
    library.save_copy().set_share_sheet(sheet);
    EXPECT_EQ(error_of(call("save_copy", {{"id", asset_id}})),
              (ordered_json{{"code", "share-failed"},
                            {"message", "the share failed: no app can take these files"}}));
}

// Sets both the access and the modification time to the given number of seconds ago. Call it after
// filling a folder, because creating something in a folder renews that folder's modification time.
void age(const fs::path &path, std::time_t seconds) {
    const std::time_t then = std::time(nullptr) - seconds;
    struct utimbuf times {
        then, then
    };
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

TEST(ShareFolderSweep, EntriesADayOldOrMoreGo) {
    testing::TempDir temp;
    const fs::path base = temp.path / "share";
    fs::create_directories(base / "old" / "inner");
    std::ofstream(base / "old" / "inner" / "a.wav") << "x";
    fs::create_directories(base / "fresh");
    std::ofstream(base / "stale.wav") << "x";
    // Ages sit a minute either side of one day: 86,460 s goes and 86,340 s stays. The file inside
    // "old" is new, so the age of the entry directly below the base decides for its whole tree.
    age(base / "old", 86'400 + 60);
    age(base / "fresh", 86'400 - 60);
    age(base / "stale.wav", 2 * 86'400);

    sweep_stale(base);
    EXPECT_FALSE(fs::exists(base / "old"));
    EXPECT_FALSE(fs::exists(base / "stale.wav"));
    EXPECT_TRUE(fs::exists(base / "fresh"));
    sweep_stale(temp.path / "missing"); // nothing to do, and no failure
}

TEST(ShareFolderSweep, RegisteringASheetSweepsItsBaseOnItsOwnThread) {
    testing::TempDir temp;
    const fs::path base = temp.path / "share";
    fs::create_directories(base / "old");
    age(base / "old", 3 * 86'400);
    {
        // The sweep runs on another thread, so the inner scope matters: destroying the host waits
        // for it, and the checks below cannot run too early. The base folder itself survives.
        SaveCopyHost host;
        host.set_share_sheet(std::make_shared<FakeSheet>(base));
    } // the host waits for its sweep
    EXPECT_FALSE(fs::exists(base / "old"));
    EXPECT_TRUE(fs::exists(base));
}

} // namespace
} // namespace kestrel::plugin
