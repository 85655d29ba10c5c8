// Kinds, staged uploads and importing assets: names and their clashes, what an import leaves
// on disk, and how a failure or a crash part-way is settled.
#include "kestrel/asset_forms.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "support/asset_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// The states are listed in the order the op went through them, so a test can compare the whole
// path and not just where it ended.
std::vector<OpState> states_of(const Op &op) {
    std::vector<OpState> states;
    for (const OpTransition &t : op.history)
        states.push_back(t.state);
    return states;
}

/* The only op of the journal. */
const Op &only_op(const Library &lib) {
    // A journal with more than one op fails the test here but lets it run on. The result refers
    // into the library's own map, so a test that reopens the library first copies the id it needs.
    EXPECT_EQ(lib.ops().size(), 1u);
    return lib.ops().begin()->second;
}

TEST_F(AssetFixture, RegisterKindsRefusesBadKindsAndStoresNoneOfTheBatch) {
    // This valid kind goes first in each refused batch. If kinds were stored one by one as they
    // were checked, it would be left behind when the second one fails.
    const KindRegistration good{"po32.kick", "Kick", Relocation::KeepBoth, 8, true, false};
    struct Case {
        // One bad kind with the whole message it must give. A kind id may not be empty or hold a
        // space, a no-break space, a tab or a control character. The message shows the tab as a
        // backslash and a t, while U+00A0 and U+0090 come through unchanged.
        KindRegistration kind;
        std::string message;
    } cases[] = {
        {{"", "x", Relocation::KeepBoth, {}, false, false}, "invalid request: kind id \"\""},
        {{"po32 kit", "x", Relocation::KeepBoth, {}, false, false},
         "invalid request: kind id \"po32 kit\""},
        {{"po32\u00A0kit", "x", Relocation::KeepBoth, {}, false, false},
         "invalid request: kind id \"po32\u00A0kit\""},
        {{"po32\tkit", "x", Relocation::KeepBoth, {}, false, false},
         "invalid request: kind id \"po32\\tkit\""},
        {{"po32\u0090kit", "x", Relocation::KeepBoth, {}, false, false},
         "invalid request: kind id \"po32\u0090kit\""},
        {{"po32.kit", "x", Relocation::KeepBoth, 0, false, false},
         "invalid request: kind po32.kit has maxNameBytes 0"},
    };
    for (const auto &c : cases) {
        Status registered = register_kinds(*lib, {good, c.kind});
        ASSERT_FALSE(registered.ok()) << c.message;
        EXPECT_EQ(registered.error().code, ErrorCode::Invalid);
        EXPECT_EQ(registered.error().message, c.message);
        EXPECT_FALSE(lib->kinds().contains("po32.kick")) << "nothing of a refused batch is kept";
    }

    // This kind is already registered, so registering its id again must replace the stored rule
    // rather than be refused as a duplicate.
    KindRegistration replaced = test_kinds().front();
    replaced.relocation = Relocation::None;
    ASSERT_TRUE(register_kinds(*lib, {good, replaced}).ok());
    EXPECT_EQ(lib->kinds().at("po32.kick"), good);
    EXPECT_EQ(lib->kinds().at(std::string(kit_kind)).relocation, Relocation::None);
}

TEST_F(AssetFixture, ImportWritesTheCleanedAssetAndLeavesNoStagingBehind) {
    // The spaces around the name must be trimmed off before it is stored. The content is 10 bytes,
    // which the first member's size is checked against below.
    ImportRequest req = request(kit_kind, "  Kit A  ", "kick bytes");
    req.members.push_back(upload_input("previews/kick.png", make_upload(*lib, "png")));
    req.metadata = Json{{"bpm", 120}};
    req.tags = {"Drums", "808"};
    req.completeness = Completeness::Partial;
    req.provenance.device_instance_id = "dev-1";
    req.provenance.source_locator = "slot 3";
    const std::string first_upload = req.members[0].source.value;
    // A fixed time lets the provenance, created_at and updated_at be compared exactly.
    clock.set(1'700'000'123'000ULL);

    auto result = import_asset(*lib, req);
    ASSERT_TRUE(result.ok()) << result.error().message;
    const AssetManifest &asset = result->asset;
    EXPECT_FALSE(result->renamed_from);
    EXPECT_TRUE(is_canonical_uuid(asset.id));
    EXPECT_EQ(asset.name, "Kit A");
    EXPECT_EQ(asset.kind, kit_kind);
    ASSERT_EQ(asset.members.size(), 2u);
    // Members keep the order of the request, and each one carries the hash and byte count of its
    // own content.
    EXPECT_EQ(asset.members[0], (Member{"data.bin", tagged_hash("kick bytes"), 10, "data"}));
    EXPECT_EQ(asset.members[1], (Member{"previews/kick.png", tagged_hash("png"), 3, "data"}));
    EXPECT_EQ(asset.metadata, req.metadata);
    EXPECT_EQ(asset.tags, req.tags);
    EXPECT_EQ(asset.completeness, Completeness::Partial);
    EXPECT_EQ(asset.provenance, (Provenance{ProvenanceMethod::Imported, 1'700'000'123'000ULL,
                                            "app.voltane.Voltane", "1.0.0", "dev-1", "slot 3"}));
    EXPECT_EQ(asset.created_at, 1'700'000'123'000ULL);
    EXPECT_EQ(asset.updated_at, asset.created_at);

    // The manifest exists in three places that must agree: the returned result, the record on disk
    // and the map in memory. The read gives a result around an optional, the first for a failed
    // read and the second for a record that is not there, hence the two stars below.
    auto stored = lib->read_record<AssetManifest>(asset.id);
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_EQ(**stored, asset);
    EXPECT_EQ(lib->assets().at(asset.id), asset);
    EXPECT_TRUE(lib->verify_members(asset.members).ok());

    const Op &op = only_op(*lib);
    EXPECT_EQ(op.kind, OpKind::Import);
    EXPECT_EQ(op.asset_id, asset.id);
    // Comparing the full history shows that no state was skipped: the members are verified before
    // the op counts as committed.
    EXPECT_EQ(states_of(op), (std::vector<OpState>{OpState::Planned, OpState::Writing,
                                                   OpState::Verifying, OpState::Committed}));
    // A committed import has used up its upload and its staging folder, and the content is then
    // read from the object store.
    EXPECT_FALSE(fs::exists(*lib->upload_path(first_upload)));
    EXPECT_FALSE(fs::exists(lib->staging_dir(op.id)));
}

/* A fresh library holding `existing` assets of `kind`, asked to import `name`. */
struct ClashCase {
    std::string_view kind;
    std::vector<std::string> existing;
    // The name as the user typed it. Trimming it is not a rename: "  Kit  " is stored as "Kit"
    // with renamed_from left empty.
    std::string name;
    OnNameClash on_clash;
    std::string expected; /* the name given, or the whole error message */
    bool ok;
    // The trimmed name that was asked for, set when a number had to be added to it.
    std::optional<std::string> renamed_from;
};

TEST(AssetImportNames, NamesAreValidatedAndClashesResolvedByTheKindsRule) {
    // For most kinds here a clash ignores case: with "Kick" and "kick 2" present, "Kick" becomes
    // "Kick 3". The number must fit the kind's byte limit, so the name is cut to make room: "kick
    // dru" fills 8 bytes, " 2" needs two, and "kick d 2" is the result. The exact kind takes "Kit"
    // and "kit" as different names, and the fixed and shorter kinds refuse a clash instead of
    // numbering it.
    const ClashCase cases[] = {
        {kit_kind, {}, "  Kit  ", OnNameClash::KindRule, "Kit", true, std::nullopt},
        {kit_kind, {}, "   ", OnNameClash::KindRule, "invalid name: the name is empty", false, {}},
        {kit_kind, {}, "", OnNameClash::KindRule, "invalid name: the name is empty", false, {}},
        {kit_kind,
         {},
         "Kick/Snare",
         OnNameClash::KindRule,
         "invalid name: \"Kick/Snare\" has a slash or a control character",
         false,
         {}},
        {sound_kind,
         {},
         "Kick Drum",
         OnNameClash::KindRule,
         "invalid name: \"Kick Drum\" is longer than 8 bytes",
         false,
         {}},
        {sound_kind, {"Kick", "kick 2"}, "Kick", OnNameClash::KindRule, "Kick 3", true, "Kick"},
        {sound_kind, {"Kick Dru"}, "kick dru", OnNameClash::KindRule, "kick d 2", true, "kick dru"},
        {kit_kind, {"Kit"}, "Kit", OnNameClash::Refuse, "name taken: Kit", false, {}},
        {kit_kind, {"Kit"}, "Kit", OnNameClash::KindRule, "Kit 2", true, "Kit"},
        {kit_kind, {"Kit", "Kit 2"}, "KIT", OnNameClash::KindRule, "KIT 3", true, "KIT"},
        {fixed_kind, {"Kit"}, "Kit", OnNameClash::KindRule, "name taken: Kit", false, {}},
        {shorter_kind, {"Kit"}, "kit", OnNameClash::KindRule, "name taken: kit", false, {}},
        {exact_kind, {"Kit"}, "kit", OnNameClash::KindRule, "kit", true, std::nullopt},
        {exact_kind, {"Kit"}, "Kit", OnNameClash::KindRule, "Kit 2", true, "Kit"},
        {"po32.unknown", {}, "Kit", OnNameClash::KindRule, "unknown kind: po32.unknown", false, {}},
    };
    for (const ClashCase &c : cases) {
        // Each row needs its own library, or the names imported for one row would clash with those
        // of the next.
        AssetLibrary fresh;
        for (const std::string &name : c.existing)
            fresh.imported(c.kind, name);
        ImportRequest req = fresh.request(c.kind, c.name);
        req.on_name_clash = c.on_clash;
        auto result = import_asset(*fresh.lib, req);
        ASSERT_EQ(result.ok(), c.ok) << c.name << ": " << (result ? "" : result.error().message);
        if (c.ok) {
            EXPECT_EQ(result->asset.name, c.expected);
            EXPECT_EQ(result->renamed_from, c.renamed_from);
        } else {
            EXPECT_EQ(result.error().message, c.expected);
            // Each existing asset left one op from its own import. An equal count therefore shows
            // that the kind and the name are checked before a new op is written to the journal.
            EXPECT_EQ(fresh.lib->ops().size(), c.existing.size())
                << "a refused import writes nothing";
        }
    }
}

TEST_F(AssetFixture, NumberingStopsWhenTheNumberLeavesNoRoomForTheName) {
    // With a limit of 3 bytes, "Kit" fits exactly, but " 2" takes two of the bytes and leaves one
    // for the name, giving "K 2".
    ASSERT_TRUE(
        register_kinds(*lib, {{"tiny", "Tiny", Relocation::KeepBoth, 3, true, false}}).ok());
    imported("tiny", "Kit");
    // The same name is asked for each time, and the assets made by earlier rounds push the number
    // up by one, from "K 2" to "K 9".
    for (int n = 2; n <= 9; ++n) {
        auto result = import_asset(*lib, request("tiny", "Kit"));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->asset.name, "K " + std::to_string(n));
    }
    // " 10" alone fills the three bytes, so no name of this kind is left to try.
    auto refused = import_asset(*lib, request("tiny", "Kit"));
    ASSERT_FALSE(refused.ok());
    // The message gives the name that was asked for, not the last numbered one that was tried.
    EXPECT_EQ(refused.error().message, "name taken: Kit");
}

TEST_F(AssetFixture, RefusedImportKeepsItsUploadsForAnotherTry) {
    imported(kit_kind, "Kit");
    ImportRequest req = request(kit_kind, "Kit");
    req.on_name_clash = OnNameClash::Refuse;
    // The clash is found before an op exists, so the upload has not been touched. Compare the next
    // test, where the failure comes later and the upload is gone.
    ASSERT_FALSE(import_asset(*lib, req).ok());
    EXPECT_TRUE(fs::exists(*lib->upload_path(req.members[0].source.value)));
    req.name = "Kit B";
    EXPECT_TRUE(import_asset(*lib, req).ok());
}

TEST_F(AssetFixture, FailureAfterTheOpExistsIsSettledAtOnce) {
    ImportRequest req = request(kit_kind, "Kit");
    const std::string upload = req.members[0].source.value;
    // This file is never created. It is the second member, so the first one has already been
    // stored by the time the import fails.
    const fs::path missing = outside / "missing.wav";
    req.members.push_back(file_input("missing.wav", missing));

    auto result = import_asset(*lib, req);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "not found: source " + missing.string());
    EXPECT_TRUE(lib->assets().empty());

    // An ordinary failure is settled inside the call: the op is already interrupted and holds the
    // error, with no reopen needed. The record on disk must say the same as the one in memory.
    const Op &op = only_op(*lib);
    EXPECT_EQ(op.state, OpState::Interrupted);
    EXPECT_EQ(op.error, "not found: source " + missing.string());
    auto on_disk = lib->read_record<Op>(op.id);
    ASSERT_TRUE(on_disk.ok() && on_disk->has_value());
    EXPECT_EQ((*on_disk)->state, OpState::Interrupted);
    EXPECT_FALSE(fs::exists(lib->staging_dir(op.id)));
    // Once the op exists, a failed import does not give its uploads back, so another try has to
    // stage the bytes again.
    EXPECT_FALSE(fs::exists(*lib->upload_path(upload)));

    // The first member reached the store but nothing references it: gc takes it.
    auto swept = lib->gc();
    ASSERT_TRUE(swept.ok());
    EXPECT_EQ(swept->objects_removed, 1u);
}

/* Where an import is stopped, and what the next open must make of it. */
struct CrashCase {
    // The name of the fault point. A suffix such as #4 lets the first three hits pass and stops at
    // the fourth.
    std::string fault;
    OpState found; /* the op's state on disk at the crash */
    OpState settled;
};

TEST(AssetImportCrash, AFaultPointMidImportLeavesAStateTheNextOpenSettles) {
    // The asset record decides the outcome. Until it is in place the import is undone; once it is,
    // recovery commits the op even though its state on disk still says verifying. A fault at
    // op-move strikes before the new state is stored, so op-move:writing is found as planned.
    const CrashCase cases[] = {
        {"op-move:writing", OpState::Planned, OpState::Interrupted},
        {"publish:before-link", OpState::Writing, OpState::Interrupted},
        {"publish:after-link", OpState::Writing, OpState::Interrupted},
        {"op-move:verifying", OpState::Writing, OpState::Interrupted},
        {"put-asset", OpState::Verifying, OpState::Interrupted},
        // The fourth durable write is the asset record itself: its temporary file is left.
        {"write-durable:before-rename#4", OpState::Verifying, OpState::Interrupted},
        {"op-move:committed", OpState::Verifying, OpState::Committed},
    };
    for (const CrashCase &c : cases) {
        AssetLibrary fresh;
        ImportRequest req = fresh.request(kit_kind, "Kit", "crash " + c.fault);
        std::string op_id;
        {
            // The fault must be lifted before the library is reopened, or recovery and the second
            // import could run into it as well.
            ScopedFault fault(c.fault);
            auto result = import_asset(*fresh.lib, req);
            ASSERT_FALSE(result.ok()) << c.fault;
            // The message names the point without its count, so "#4" is cut off. Where there is no
            // count, find gives npos and substr keeps the whole string.
            EXPECT_EQ(result.error().message,
                      "injected fault at " + c.fault.substr(0, c.fault.find('#')));
            op_id = only_op(*fresh.lib).id;
            // Unlike an ordinary failure, an injected fault leaves the op as it stood, in the way
            // a real crash would.
            EXPECT_EQ(fresh.lib->ops().at(op_id).state, c.found) << c.fault;
        }
        // Reopening plays the part of the restart after a crash. The report must name this one op,
        // with the state it was found in and the state it was given.
        const OpenReport report = fresh.reopen();
        ASSERT_EQ(report.recovered.size(), 1u) << c.fault;
        EXPECT_EQ(report.recovered[0], (RecoveredOp{op_id, OpKind::Import, c.found, c.settled}))
            << c.fault;
        const Op &op = fresh.lib->ops().at(op_id);
        EXPECT_EQ(op.state, c.settled);
        EXPECT_FALSE(fs::exists(fresh.lib->staging_dir(op_id))) << c.fault;
        // Recovery also clears temporary files, such as the one left when the asset record was
        // written but not yet renamed into place.
        EXPECT_TRUE(temp_files(fresh.root).empty()) << c.fault;
        // A commit made by recovery must give a usable asset, with its record loaded and its
        // members intact in the store.
        if (c.settled == OpState::Committed) {
            ASSERT_EQ(fresh.lib->assets().size(), 1u);
            const AssetManifest &asset = fresh.lib->assets().begin()->second;
            EXPECT_EQ(asset.name, "Kit");
            EXPECT_TRUE(fresh.lib->verify_members(asset.members).ok());
        } else {
            EXPECT_TRUE(fresh.lib->assets().empty()) << c.fault;
            EXPECT_EQ(op.error,
                      "stopped in " + std::string(ident_name(c.found)) + " and recovered at open");
            // The upload outlives the crash, so the same request can simply be sent again.
            auto again = import_asset(*fresh.lib, req);
            EXPECT_TRUE(again.ok()) << c.fault;
        }
    }
}

TEST_F(AssetFixture, AnImportFlushesWhatRecoveryNeedsAndNoMore) {
    // Each flush below is one fsync. A new journal file: content and folder (2). The moves to
    // writing, verifying and committed: content only (1 each), as recovery of an import never
    // looks at the state. The object's name in its prefix folder (1), and the prefix folder's
    // name in objects/sha256 when the folder is new (1). The asset record: content and folder (2).
    for (const std::string content : {"first", "second", "third"}) {
        // The contents differ, so each round has an object of its own to publish.
        ImportRequest req = request(kit_kind, content, content);
        // This has to be looked up before the import, which creates the prefix folder if it is
        // missing. Two contents may share a prefix, so the folder is checked in every round.
        const fs::path prefix = lib->store().object_path(hash::hash_bytes(content)).parent_path();
        const std::uint64_t new_prefix = fs::exists(prefix) ? 0 : 1;
        // The count is read after the request is built, which keeps the flushes of staging the
        // upload out of the sum.
        const std::uint64_t before = fsync_count();
        ASSERT_TRUE(import_asset(*lib, req).ok());
        // The sum is 2 for the new journal file, 3 for the moves, 1 for the object's name and 2
        // for the asset record, which makes 8, plus 1 for a new prefix folder.
        EXPECT_EQ(fsync_count() - before, 8 + new_prefix) << content;
    }
    // A device op's state is what recovery goes on, so its moves flush the journal folder too.
    auto op = lib->journal_begin(OpBegin{OpKind::DevicePull});
    ASSERT_TRUE(op.ok());
    const std::uint64_t before = fsync_count();
    ASSERT_TRUE(lib->journal_advance(op->id, OpState::Writing, std::nullopt).ok());
    // One flush is for the content and one for the folder, where the same move in an import costs
    // just the first.
    EXPECT_EQ(fsync_count() - before, 2u);
}

TEST_F(AssetFixture, StagedBytesBecomeAnUploadThatAnImportConsumes) {
    // The length is passed because the bytes begin with a zero, which would otherwise end the
    // string at once. The zero and the 0xFF check that content is handled as raw bytes and not as
    // text.
    auto staged = stage_bytes(*lib, std::string("\0raw\xFF bytes", 11));
    ASSERT_TRUE(staged.ok()) << staged.error().message;
    EXPECT_TRUE(is_canonical_uuid(staged->id));
    EXPECT_EQ(staged->bytes, 11u);
    const fs::path upload = *lib->upload_path(staged->id);
    EXPECT_EQ(read_file(upload), std::string("\0raw\xFF bytes", 11));

    ImportRequest req = request(kit_kind, "Raw");
    // This replaces the member that the request came with, so the staged upload is the sole
    // source.
    req.members = {upload_input("raw.bin", staged->id)};
    auto result = import_asset(*lib, req);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_FALSE(fs::exists(upload));
    // The bytes are read back through the member's hash, since the upload file itself no longer
    // exists.
    auto bytes = read_object(*lib, result->asset.members[0].hash);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, std::string("\0raw\xFF bytes", 11));

    // Empty content is valid and gives an upload of zero bytes, not an error.
    auto empty = stage_bytes(*lib, "");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->bytes, 0u);
}

/* Sets HOME for the lifetime of the object. */
class ScopedHome {
  public:
    explicit ScopedHome(const fs::path &home) {
        // The old value is copied before setenv runs, as setenv may invalidate the pointer that
        // getenv returned.
        if (const char *old = std::getenv("HOME"))
            old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    // HOME belongs to the whole process, so it is put back for the tests that follow. If it was
    // not set before, it is removed rather than left as an empty string.
    ~ScopedHome() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

  private:
    std::optional<std::string> old_;
};

TEST_F(AssetFixture, SourceLocatorsNeverKeepTheUsersFullPaths) {
    const fs::path home = temp.path() / "home" / "ada";
    // The home folder is set but not created: a path below it is cut to its last part whether or
    // not the file exists.
    ScopedHome scoped(home);
    // This file lies outside home but does exist, which is enough for its locator to be cut to
    // "snare.wav". The path under /nowhere does not exist and is kept as given.
    write_file(outside / "snare.wav", "snare");
    struct Case {
        // Relative locators and device slots pass through unchanged. A closing slash is dropped
        // first, so ".../drums/" gives "drums", while "/" has no last part and stays. "adam.wav"
        // sits next to the home folder "ada" and shares its first letters, so home must be matched
        // by whole path parts and not as a string prefix.
        std::string locator, stored;
    } cases[] = {
        {"slot 3", "slot 3"},
        {"kits/kick.wav", "kits/kick.wav"},
        {(home / "music" / "kick.wav").string(), "kick.wav"},
        {(home / "music" / "drums").string() + "/", "drums"},
        {(outside / "snare.wav").string(), "snare.wav"},
        {"/nowhere/at/all.wav", "/nowhere/at/all.wav"},
        {(temp.path() / "home" / "adam.wav").string(),
         (temp.path() / "home" / "adam.wav").string()},
        {"/", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clean_locator(c.locator), c.stored) << c.locator;

    ImportRequest req = request(kit_kind, "Kit");
    // The import must clean the locator by itself; the caller passes the full path.
    req.provenance.source_locator = (home / "Desktop" / "kit.mtdrum").string();
    auto result = import_asset(*lib, req);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->asset.provenance.source_locator, "kit.mtdrum");
}

TEST(AssetForms, ResultsAreWrittenWithTheirKeys) {
    AssetManifest asset = sample_asset("0b4f7c1e-2d3a-4e5f-8a9b-0c1d2e3f4a5b", "Kit 2");
    Json named = to_json(AssetResult{asset, "Kit"});
    // Comparing the dumped text fixes the order of the keys as well as their names and values.
    EXPECT_EQ(named.dump(), R"({"asset":)" + to_json(asset).dump() + R"(,"renamedFrom":"Kit"})");
    // Without a rename the key is left out altogether, not written as null.
    EXPECT_FALSE(to_json(AssetResult{asset, std::nullopt}).contains("renamedFrom"));
    // The total of 7 beside a single item shows that it is written as given and not counted from
    // the page.
    EXPECT_EQ(to_json(AssetPage{{asset}, 7}).dump(),
              R"({"items":[)" + to_json(asset).dump() + R"(],"total":7})");
    EXPECT_EQ(to_json(StagedUpload{"u", 3}).dump(), R"({"id":"u","bytes":3})");
    EXPECT_EQ(to_json(ExportResult{{"/a", "/b"}}).dump(), R"({"files":["/a","/b"]})");
}

} // namespace
