// Listing, reading, changing, renaming and deleting assets, and the status report.
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"
#include "support/asset_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// The order of the page is kept, so comparing the names checks the sorting along with the
// filtering.
std::vector<std::string> names_of(const AssetPage &page) {
    std::vector<std::string> names;
    for (const AssetManifest &asset : page.items)
        names.push_back(asset.name);
    return names;
}

/* The one op of `kind` in the journal. */
const Op &op_of_kind(const Library &lib, OpKind kind) {
    // The search goes by kind because the import that made the asset has left its own op in the
    // same journal.
    auto it = std::find_if(lib.ops().begin(), lib.ops().end(),
                           [&](const auto &item) { return item.second.kind == kind; });
    EXPECT_NE(it, lib.ops().end());
    return it->second;
}

TEST_F(AssetFixture, ListPagesAreCappedAndTotalCountsEveryMatch) {
    // Many records are written straight into the folder and loaded by an open: the paging rules
    // are under test here, not the import.
    for (int i = 0; i < 1'205; ++i) {
        // The ids are random, so the order of the files says nothing about the order of the names,
        // and the listing has to sort them itself.
        const std::string id = new_uuid();
        char name[16];
        // Padding to four digits makes the order of the names the order of the numbers: without it
        // "Kit 10" would come before "Kit 2".
        std::snprintf(name, sizeof name, "Kit %04d", i);
        AssetManifest asset = sample_asset(id, name);
        asset.kind = std::string(kit_kind);
        // No object is stored for this hash. Opening and listing work from the records alone.
        asset.members = {Member{"kit.json", tagged_hash("x"), 1, "main"}};
        write_file(root / "assets" / (id + ".json"), *dump_record(to_json(asset)));
    }
    // The running library does not know about files written behind its back; they come in when the
    // folder is loaded again.
    reopen();
    struct Case {
        // No limit means 200 items and a limit over 1'000 is lowered to 1'000, but 0 is taken
        // literally and gives an empty page. An offset of 1'200 leaves 1'205 - 1'200 = 5 items
        // although 10 were asked for, and an offset past the end gives none and is no error.
        std::optional<std::uint64_t> limit;
        std::uint64_t offset;
        std::size_t items;
        std::string first;
    } cases[] = {
        {5'000, 0, 1'000, "Kit 0000"},
        {std::nullopt, 0, 200, "Kit 0000"},
        {1, 0, 1, "Kit 0000"},
        {10, 1'200, 5, "Kit 1200"},
        {std::nullopt, 1'100, 105, "Kit 1100"},
        {10, 5'000, 0, ""},
        {0, 0, 0, ""},
    };
    for (const auto &c : cases) {
        AssetQuery query;
        query.limit = c.limit;
        query.offset = c.offset;
        AssetPage page = list_assets(*lib, query);
        // The total ignores limit and offset, so a caller can work out the number of pages even
        // from an empty one.
        EXPECT_EQ(page.total, 1'205u);
        ASSERT_EQ(page.items.size(), c.items) << c.offset;
        // An empty page has no front element to look at.
        if (c.items) {
            EXPECT_EQ(page.items.front().name, c.first);
        }
    }
}

TEST_F(AssetFixture, ListFiltersAndSorts) {
    // Created in this order, one second apart; "bass" is then updated last.
    struct Made {
        std::string_view kind;
        std::string name;
        std::vector<std::string> tags;
        std::optional<std::string> device;
    } made[] = {
        {kit_kind, "snare", {"Acoustic"}, "dev-a"}, {kit_kind, "Bass", {"808", "LOW end"}, "dev-b"},
        {kit_kind, "acid", {}, std::nullopt},       {sound_kind, "Bell", {"808"}, "dev-a"},
        {kit_kind, "\u00C9tude", {}, std::nullopt},
    };
    std::map<std::string, std::string> ids;
    for (const Made &m : made) {
        // A second between the imports gives each asset its own creation time, so sorting by it
        // has no ties.
        clock.advance(1'000);
        ImportRequest req = request(m.kind, m.name, m.name);
        req.tags = m.tags;
        req.provenance.device_instance_id = m.device;
        auto result = import_asset(*lib, req);
        ASSERT_TRUE(result.ok()) << result.error().message;
        ids[m.name] = result->asset.id;
    }
    // The extra second makes "Bass" the most recently updated, while it stays second by creation.
    // The two sort orders can then be told apart.
    clock.advance(1'000);
    ASSERT_TRUE(update_asset(*lib, ids["Bass"], AssetUpdate{Json(1), {}, {}}).ok());

    using Names = std::vector<std::string>;
    struct Case {
        // Names sort without regard to case. A tag filter needs the whole tag in either case, so
        // "low END" finds "LOW end" but "low" finds nothing. A search looks for a part of the name
        // or of a tag, which is how "end" finds "Bass". It also treats an accented letter and its
        // decomposed form as equal. Several filters together must all match.
        AssetQuery query;
        Names expected;
        // The default reads expected, so it has to be declared after it. The last row sets its own
        // value: one asset matches, but the offset of 1 skips it, which leaves an empty page with
        // a total of 1.
        std::size_t total = expected.size();
    } cases[] = {
        {{}, {"acid", "Bass", "Bell", "snare", "\u00C9tude"}},
        {{.descending = true}, {"\u00C9tude", "snare", "Bell", "Bass", "acid"}},
        {{.sort = AssetSort::Created}, {"snare", "Bass", "acid", "Bell", "\u00C9tude"}},
        {{.sort = AssetSort::Updated, .descending = true},
         {"Bass", "\u00C9tude", "Bell", "acid", "snare"}},
        {{.kind = std::string(sound_kind)}, {"Bell"}},
        {{.tag = "808"}, {"Bass", "Bell"}},
        {{.tag = "low END"}, {"Bass"}},
        {{.tag = "low"}, {}},
        {{.search = "A"}, {"acid", "Bass", "snare"}},
        {{.search = "end"}, {"Bass"}},
        {{.search = "\u00E9T"}, {"\u00C9tude"}},
        {{.search = "E\u0301t"}, {"\u00C9tude"}},
        {{.device_instance_id = "dev-a"}, {"Bell", "snare"}},
        {{.kind = std::string(kit_kind), .tag = "808", .device_instance_id = "dev-b"}, {"Bass"}},
        {{.kind = std::string(kit_kind),
          .device_instance_id = "dev-a",
          .sort = AssetSort::Name,
          .offset = 1},
         {},
         1},
    };
    for (const auto &c : cases) {
        AssetPage page = list_assets(*lib, c.query);
        EXPECT_EQ(names_of(page), c.expected) << to_json_name(c.query.sort);
        EXPECT_EQ(page.total, c.total);
    }
}

TEST_F(AssetFixture, GetAndUpdateChangeOnlyWhatIsGiven) {
    ImportRequest req = request(kit_kind, "Kit");
    req.metadata = Json{{"bpm", 120}};
    req.tags = {"a"};
    // This copy keeps the values from before the updates, for the comparisons below.
    const AssetManifest asset = import_asset(*lib, req)->asset;

    auto missing = get_asset(*lib, "0b4f7c1e-2d3a-4e5f-8a9b-0c1d2e3f4a5b");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "not found: asset 0b4f7c1e-2d3a-4e5f-8a9b-0c1d2e3f4a5b");
    // An id that is not even a UUID gets the same "not found" answer as a well-formed one that is
    // unknown.
    EXPECT_EQ(update_asset(*lib, "nope", {}).error().message, "not found: asset nope");
    EXPECT_EQ(*get_asset(*lib, asset.id), asset);

    // Without this step updated_at would equal created_at, and the checks on them could not show
    // that just one of the two moved.
    clock.advance(5'000);
    // An empty optional means the field is left alone. Tags that are given replace the old list as
    // a whole, so "a" is gone and not merged with "b" and "c".
    auto tagged =
        update_asset(*lib, asset.id, AssetUpdate{std::nullopt, {{"b", "c"}}, std::nullopt});
    ASSERT_TRUE(tagged.ok());
    EXPECT_EQ(tagged->tags, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(tagged->metadata, req.metadata);
    EXPECT_EQ(tagged->completeness, Completeness::Complete);
    EXPECT_EQ(tagged->updated_at, clock.now());
    EXPECT_EQ(tagged->created_at, asset.created_at);

    // The second update sets the two other fields, and the tags from the first must survive it.
    // Metadata may be JSON of another type than before: here a string takes the place of an
    // object.
    auto rest =
        update_asset(*lib, asset.id, AssetUpdate{Json("new"), std::nullopt, Completeness::Unknown});
    ASSERT_TRUE(rest.ok());
    EXPECT_EQ(rest->metadata, Json("new"));
    EXPECT_EQ(rest->tags, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(rest->completeness, Completeness::Unknown);
    // The record on disk must hold the outcome of both updates, not just the fields of the last
    // one.
    EXPECT_EQ(**lib->read_record<AssetManifest>(asset.id), *rest);
    EXPECT_EQ(lib->ops().size(), 1u) << "an update writes one record, without a journal op";
}

TEST(AssetRename, RenamesFollowTheKindsRelocationRule) {
    struct Case {
        // A fixed kind refuses a new name outright. The shorter kind compares lengths in bytes
        // after trimming: "Kits" with 4 bytes is too long for "Kit" with 3, while " Ki " counts as
        // 2. An asset does not clash with itself, so "Kit" can become "KIT".
        std::string_view kind;
        // Names of other assets of the same kind, which the new name may clash with.
        std::vector<std::string> others;
        std::string from, to;
        OnNameClash on_clash;
        std::string expected; /* the new name, or the whole error message */
        bool ok;
        // The new name that was asked for, not the one the asset had before: renaming "Kit" to
        // "kat" beside "Kat" gives "kat 2" with "kat" here.
        std::optional<std::string> renamed_from;
    } cases[] = {
        {fixed_kind,
         {},
         "Kit",
         "Kat",
         OnNameClash::KindRule,
         "this kind cannot be renamed that way: po33.slot names are fixed",
         false,
         {}},
        {shorter_kind,
         {},
         "Kit",
         "Kits",
         OnNameClash::KindRule,
         "this kind cannot be renamed that way: po32.pattern names can only stay the same length "
         "or get shorter",
         false,
         {}},
        {shorter_kind, {}, "Kit", "Kat", OnNameClash::KindRule, "Kat", true, std::nullopt},
        {shorter_kind, {}, "Kit", " Ki ", OnNameClash::KindRule, "Ki", true, std::nullopt},
        // Two bytes each way: "\u00E9" is as long as "ab".
        {shorter_kind, {}, "ab", "\u00E9", OnNameClash::KindRule, "\u00E9", true, std::nullopt},
        {shorter_kind, {"Kat"}, "Kit", "kat", OnNameClash::KindRule, "name taken: kat", false, {}},
        {kit_kind,
         {},
         "Kit",
         "A much longer name",
         OnNameClash::KindRule,
         "A much longer name",
         true,
         std::nullopt},
        {kit_kind, {}, "Kit", "KIT", OnNameClash::KindRule, "KIT", true, std::nullopt},
        {kit_kind, {"Kat"}, "Kit", "kat", OnNameClash::KindRule, "kat 2", true, "kat"},
        {kit_kind, {"Kat"}, "Kit", "kat", OnNameClash::Refuse, "name taken: kat", false, {}},
        {kit_kind,
         {},
         "Kit",
         "a/b",
         OnNameClash::KindRule,
         "invalid name: \"a/b\" has a slash or a control character",
         false,
         {}},
        {sound_kind,
         {},
         "Kick",
         "Kick Drum",
         OnNameClash::KindRule,
         "invalid name: \"Kick Drum\" is longer than 8 bytes",
         false,
         {}},
    };
    for (const auto &c : cases) {
        AssetLibrary fresh;
        for (const std::string &name : c.others)
            fresh.imported(c.kind, name);
        const AssetManifest asset = fresh.imported(c.kind, c.from);
        // The later time makes the rename visible in updated_at.
        fresh.clock.advance(1'000);
        auto result = rename_asset(*fresh.lib, asset.id, c.to, c.on_clash);
        ASSERT_EQ(result.ok(), c.ok) << c.to << ": " << (result ? "" : result.error().message);
        if (!c.ok) {
            EXPECT_EQ(result.error().message, c.expected);
            // The whole manifest is compared, so a refused rename may not even touch updated_at.
            EXPECT_EQ(fresh.lib->assets().at(asset.id), asset);
            continue;
        }
        EXPECT_EQ(result->asset.name, c.expected);
        EXPECT_EQ(result->renamed_from, c.renamed_from);
        EXPECT_EQ(result->asset.updated_at, fresh.clock.now());
        // The new name must have reached the record on disk, not just the returned result.
        EXPECT_EQ(**fresh.lib->read_record<AssetManifest>(asset.id), result->asset);
    }
}

TEST_F(AssetFixture, DeleteMovesTheWholeAssetIntoTheBin) {
    const AssetManifest asset = imported(kit_kind, "Kit", "kit bytes");
    // A minute passes so that the time of deletion cannot be mistaken for the time of the import.
    clock.advance(60'000);
    auto entry = delete_asset(*lib, asset.id);
    ASSERT_TRUE(entry.ok()) << entry.error().message;
    EXPECT_EQ(entry->kind, kit_kind);
    EXPECT_EQ(entry->name, "Kit");
    EXPECT_EQ(entry->deleted_at, clock.now());
    // The time limit runs from the deletion, not from when the asset was created.
    EXPECT_EQ(entry->expires_at, clock.now() + thirty_days_ms);
    // The entry carries the full manifest unchanged, so nothing about the asset is lost while it
    // is in the bin.
    EXPECT_EQ(std::get<AssetManifest>(entry->body), asset);
    EXPECT_EQ(**lib->read_record<RecycleEntry>(entry->id), *entry);

    EXPECT_FALSE(lib->assets().contains(asset.id));
    // A missing record is not a failed read: the result is ok and the optional inside it is empty.
    EXPECT_FALSE(lib->read_record<AssetManifest>(asset.id)->has_value());
    EXPECT_TRUE(lib->verify_members(asset.members).ok()) << "the entry still needs its objects";
    const Op &op = op_of_kind(*lib, OpKind::DeleteToBin);
    EXPECT_EQ(op.state, OpState::Committed);
    // The op names both the asset and the bin entry, which ties the two sides of the move
    // together.
    EXPECT_EQ(op.asset_id, asset.id);
    EXPECT_EQ(op.entry_id, entry->id);

    // The asset now lives in the bin under an entry id, so its old id is unknown to a second
    // delete.
    auto again = delete_asset(*lib, asset.id);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, "not found: asset " + asset.id);
}

TEST_F(AssetFixture, AnAssetWaitingOnRecoveryCannotBeDeleted) {
    const AssetManifest asset = imported(kit_kind, "Kit");
    // The op is built by hand and stored directly in the state the test needs. What ties it to the
    // asset is the asset id.
    Op held = lib->new_op(OpKind::Import, asset.id, std::nullopt);
    held.state = OpState::RecoveryRequired;
    ASSERT_TRUE(lib->put_op(held).ok());
    auto refused = delete_asset(*lib, asset.id);
    ASSERT_FALSE(refused.ok());
    // A code of its own lets a caller tell an asset that is blocked from one that does not exist.
    EXPECT_EQ(refused.error().code, ErrorCode::Held);
    EXPECT_EQ(refused.error().message, "entry is held by an unsettled operation: asset " +
                                           asset.id + " is waiting on recovery");
    // The refusal comes before anything is moved, so no entry may be left in the bin.
    EXPECT_TRUE(lib->entries().empty());
}

TEST(AssetDeleteCrash, AnInterruptedDeleteIsFinishedOrUndoneAtTheNextOpen) {
    struct Case {
        std::string fault;
        // Whether the asset is still in the library after the next open. The bin entry decides: a
        // fault at put-entry comes before it is stored, so the delete is undone. At drop-asset the
        // entry is there, so recovery finishes the delete by removing the asset.
        bool asset_left;
        OpState settled;
    } cases[] = {
        {"op-move:writing", true, OpState::Interrupted},
        {"put-entry", true, OpState::Interrupted},
        {"drop-asset", false, OpState::Committed},
        {"op-move:committed", false, OpState::Committed},
    };
    for (const auto &c : cases) {
        AssetLibrary fresh;
        const AssetManifest asset = fresh.imported(kit_kind, "Kit");
        {
            // The fault ends with this block, so the recovery in reopen runs without it.
            ScopedFault fault(c.fault);
            auto result = delete_asset(*fresh.lib, asset.id);
            ASSERT_FALSE(result.ok()) << c.fault;
            EXPECT_EQ(result.error().code, ErrorCode::Fault);
        }
        fresh.reopen();
        // After recovery the asset is in exactly one place, the library or the bin, and not in
        // both or neither.
        EXPECT_EQ(fresh.lib->assets().contains(asset.id), c.asset_left) << c.fault;
        EXPECT_EQ(fresh.lib->entries().size(), c.asset_left ? 0u : 1u) << c.fault;
        EXPECT_EQ(op_of_kind(*fresh.lib, OpKind::DeleteToBin).state, c.settled) << c.fault;
    }
}

TEST_F(AssetFixture, StatusRecomputesTheOpsThatNeedTheUser) {
    // This first status is taken with no device op in the journal, so the list has to start out
    // empty.
    OpenReport before = status(*lib);
    EXPECT_EQ(before.library_id, opened.report.library_id);
    EXPECT_TRUE(before.recovery_required.empty());

    std::vector<std::string> flagged;
    // Three device ops are begun. The middle one stays planned and must not be reported; the other
    // two fail after they started writing, which is what calls for the user.
    for (int i = 0; i < 3; ++i) {
        auto op = lib->journal_begin(OpBegin{OpKind::DevicePull});
        ASSERT_TRUE(op.ok());
        if (i == 1)
            continue;
        ASSERT_TRUE(lib->journal_advance(op->id, OpState::Writing, std::nullopt).ok());
        ASSERT_TRUE(lib->journal_fail(op->id, "cable pulled", false).ok());
        flagged.push_back(op->id);
    }
    // The report lists the ids in sorted order. They are not handed out in that order, so the
    // expected list is sorted before it is compared.
    std::sort(flagged.begin(), flagged.end());
    OpenReport now = status(*lib);
    EXPECT_EQ(now.recovery_required, flagged);
    EXPECT_EQ(to_json(now)["recoveryRequired"], Json(flagged));
    // The report made at open is a snapshot. Failures that come later show up in a new status call
    // and do not change it.
    EXPECT_TRUE(opened.report.recovery_required.empty()) << "the open report itself stays";
}

} // namespace
