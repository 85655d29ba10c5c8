// JSON forms of the stored records: exact layout, round trips, defaults, and what makes a
// record unreadable. Also the small value rules shared by every record: ids, hashes, errors.
#include "kestrel/app_items.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/json_form.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::testing::sample_asset;

namespace {

// Two different ids, so a record that confuses its own id with the id of a record it refers to
// fails its comparison.
const std::string id1 = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string id2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
// Well formed but backed by no stored object, which is enough here because these tests only turn
// records into text and back.
const std::string hash_a = "sha256:" + std::string(64, 'a');

Member member_a() { return Member{"kit.json", hash_a, 12, "data"}; }

// EXPECT is used because an ASSERT can't stand in a function that returns a value. On failure the
// caller gets an empty text instead of reading a failed result.
template <class T> std::string stored_text(const T &record) {
    auto text = dump_record(to_json(record));
    EXPECT_TRUE(text.ok());
    return text.ok() ? *text : "";
}

// Goes through the written text and not just the Json value, so the writer and the strict parser
// are both exercised. T must be default constructible: a failed read yields T{}, and the caller's
// comparison then normally fails too.
template <class T> T round_trip(const T &record) {
    auto back = parse_record<T>(stored_text(record));
    EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message);
    return back.ok() ? *back : T{};
}

// The optional fields stay at their defaults, so this is the smallest useful entry. The entry has
// id1 and the asset in its body id2, which keeps the two ids apart.
RecycleEntry bare_entry() {
    RecycleEntry entry;
    entry.id = id1;
    entry.kind = "po32.kit";
    entry.name = "Kit";
    entry.deleted_at = 10;
    entry.expires_at = 20;
    entry.body = sample_asset(id2, "Kit", {member_a()});
    return entry;
}

// A record without a history is refused, so even the smallest op carries one transition. The state
// is left at its default, planned, and must agree with that transition. The damage cases search
// the text for the 7s and for "planned", so changing these values breaks them.
Op bare_op() {
    Op op;
    op.id = id1;
    op.kind = OpKind::DeleteToBin;
    op.history = {{OpState::Planned, 7}};
    op.created_at = 7;
    op.updated_at = 7;
    return op;
}

} // namespace

TEST(Records, AssetIsWrittenWithFixedKeyOrderTwoSpaceIndentAndNoTrailingNewline) {
    AssetManifest asset = sample_asset(id1, "Kit", {member_a()});
    // The raw string starts and ends directly at the braces, because a line break on either side
    // would count as expected text. Null metadata and empty tags are written out, while the unset
    // device instance and source locator in the provenance leave no key at all.
    EXPECT_EQ(stored_text(asset), R"({
  "schemaVersion": 1,
  "id": "0f8fad5b-d9cb-469f-a165-70867728950e",
  "kind": "po32.kit",
  "name": "Kit",
  "members": [
    {
      "path": "kit.json",
      "hash": "sha256:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "bytes": 12,
      "role": "data"
    }
  ],
  "metadata": null,
  "tags": [],
  "completeness": "complete",
  "provenance": {
    "method": "imported",
    "at": 5,
    "appId": "app.voltane.Voltane",
    "appVersion": "1.3.0"
  },
  "createdAt": 5,
  "updatedAt": 6
})");
}

TEST(Records, OpLeavesOutAbsentFieldsAndEmptyMovesButKeepsDefaults) {
    // The search is for the bare word in the whole text, so a value containing one of these words
    // would fail the test as well.
    std::string text = stored_text(bare_op());
    for (const char *absent : {"assetId", "entryId", "entryGeneration", "recoveryEntryId",
                               "deviceInstanceId", "target", "moves", "error"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    // Unlike empty moves, empty objects and a null detail are written. Both can still be missing
    // on reading, as the defaults test shows.
    EXPECT_NE(text.find("\"objects\": []"), std::string::npos);
    EXPECT_NE(text.find("\"detail\": null"), std::string::npos);
    EXPECT_NE(text.find("\"kind\": \"delete-to-bin\""), std::string::npos);
}

TEST(Records, EveryKindRoundTripsWithAbsentFieldsStillAbsent) {
    // Each kind is first compared with its optional fields unset and then with them filled in. The
    // first pass catches a reader that turns an absent field into an empty value, the second one
    // that drops a field.
    AssetManifest asset = sample_asset(id1, "Kit", {member_a()});
    EXPECT_EQ(round_trip(asset), asset);
    asset.metadata = Json::parse(R"({"bpm": 120, "list": [1, 2.5, "x"]})");
    asset.tags = {"drums", "808"};
    asset.completeness = Completeness::Partial;
    asset.provenance.device_instance_id = id2;
    asset.provenance.source_locator = "slot 3";
    EXPECT_EQ(round_trip(asset), asset);

    RecycleEntry entry = bare_entry();
    EXPECT_EQ(round_trip(entry), entry);
    entry.import_expires_at = 99;
    entry.pinned = true;
    entry.use_generation = 4;
    entry.legacy_key = "kits/old-1";
    // The body holds one of three alternatives, and reading must bring back the same one. The
    // asset body was covered above; the capture and the app item follow.
    entry.body = DeviceCapture{"unassigned", RestoreTarget{std::nullopt, "A3"}, {member_a()},
                               Json("meta"), Completeness::Unknown};
    EXPECT_EQ(round_trip(entry), entry);
    entry.body = AppItem{AppOrigin{"kits", "kit-1"}, {member_a()}, Json(), Completeness::Complete};
    EXPECT_EQ(round_trip(entry), entry);

    Op op = bare_op();
    EXPECT_EQ(round_trip(op), op);
    op.state = OpState::RecoveryRequired;
    op.destructive = true;
    op.asset_id = id2;
    op.entry_id = id2;
    op.entry_generation = 3;
    op.recovery_entry_id = id2;
    op.device_instance_id = id2;
    // Here the first part of the target is set and the second absent, the reverse of the capture
    // above, so each half is tested alone.
    op.target = RestoreTarget{"kick.wav", std::nullopt};
    op.objects = {hash_a};
    op.moves = {MoveRecord{2, "/home/u/kick.wav", hash_a, 12}};
    op.detail = Json::parse(R"({"entryIds": ["x"]})");
    op.error = "stopped in Writing and recovered at open";
    // Keeps the last transition in step with the state set above.
    op.history.push_back({OpState::RecoveryRequired, 9});
    EXPECT_EQ(round_trip(op), op);

    // The serial is absent at first and filled in afterwards, which covers both forms of the one
    // optional field.
    DeviceInstance device{1, id1, "po33", "ko", "My KO", std::nullopt, DeviceIdentity::UserBound,
                          1, 2};
    EXPECT_EQ(round_trip(device), device);
    device.serial = "SN1";
    EXPECT_EQ(round_trip(device), device);

    LegacyMarker marker{1, id1, "kits/old-1", id2, 3};
    EXPECT_EQ(round_trip(marker), marker);
    LibraryInfo info{1, id1, 3};
    EXPECT_EQ(round_trip(info), info);
}

TEST(Records, MissingOptionalFieldsLoadWithDefaults) {
    // Keys are erased from the Json value and from_json is called directly, so only the field
    // rules are tested here and not the text parser.
    Json entry = to_json(bare_entry());
    entry.erase("pinned");
    entry.erase("useGeneration");
    auto read_entry = from_json<RecycleEntry>(entry);
    ASSERT_TRUE(read_entry.ok());
    EXPECT_FALSE(read_entry->pinned);
    EXPECT_EQ(read_entry->use_generation, 0u);

    Json op = to_json(bare_op());
    op.erase("objects");
    op.erase("detail");
    auto read_op = from_json<Op>(op);
    ASSERT_TRUE(read_op.ok());
    EXPECT_TRUE(read_op->objects.empty());
    // No erase is needed for moves: bare_op has none, and empty moves are never written.
    EXPECT_TRUE(read_op->moves.empty());
    EXPECT_TRUE(read_op->detail.is_null());

    Json asset = to_json(sample_asset(id1, "Kit"));
    asset.erase("metadata");
    asset.erase("tags");
    asset.erase("completeness");
    // A key the reader doesn't know must be ignored. The comparison below shows that it neither
    // fails the read nor changes the record.
    asset["futureField"] = Json::array({1, 2});
    auto read_asset = from_json<AssetManifest>(asset);
    ASSERT_TRUE(read_asset.ok());
    // Holds only because the defaults for the three erased fields equal what sample_asset puts
    // there.
    EXPECT_EQ(*read_asset, sample_asset(id1, "Kit"));
}

TEST(Records, DamagedRecordsAreUnreadable) {
    const std::string op_text = stored_text(bare_op());
    // Changes the first occurrence only. If the layout changes and the text isn't found, the
    // expectation names it before std::string::replace throws out_of_range for npos.
    auto replace = [](std::string text, const std::string &from, const std::string &to) {
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Each case damages a text that otherwise parses. The schema number 4294967296 is one more
    // than 32 bits can hold and would wrap to 0 if it were narrowed unchecked. The op must be an
    // object, although LibraryInfo also accepts an array.
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"no history", replace(op_text, "\"history\"", "\"historyX\"")},
        {"duplicate top-level key", replace(op_text, "\"destructive\": false",
                                            "\"destructive\": false,\n  \"destructive\": true")},
        {"duplicate nested key", replace(op_text, "\"at\": 7", "\"at\": 7, \"at\": 8")},
        {"wrong type", replace(op_text, "\"destructive\": false", "\"destructive\": 0")},
        {"unknown state", replace(op_text, "\"state\": \"planned\"", "\"state\": \"paused\"")},
        {"negative time", replace(op_text, "\"createdAt\": 7", "\"createdAt\": -7")},
        {"fractional time", replace(op_text, "\"createdAt\": 7", "\"createdAt\": 7.5")},
        {"schema beyond u32", replace(op_text, "\"schemaVersion\": 1",
                                      "\"schemaVersion\": 4294967296")},
        {"truncated", op_text.substr(0, op_text.size() / 2)},
        {"not an object", "[1, 2, 3]"},
    };
    for (const auto &c : cases) {
        auto parsed = parse_record<Op>(c.text);
        // Has to be an ASSERT, since the next line reads an error that exists only after a
        // refusal.
        ASSERT_FALSE(parsed.ok()) << c.what;
        EXPECT_EQ(parsed.error().code, ErrorCode::Json) << c.what;
    }
    // The same text with the duplicate removed parses, so the refusals above are for the fault.
    EXPECT_TRUE(parse_record<Op>(op_text).ok());
    // The key "a" occurs four times, but in four different objects: the outermost one, "b", and
    // the two elements of "c". Duplicates are judged per object.
    auto duplicate = parse_json_strict(R"({"a": 1, "b": {"a": 2}, "c": [{"a": 1}, {"a": 2}]})");
    EXPECT_TRUE(duplicate.ok()) << "equal keys in different objects are not duplicates";
}

TEST(Records, LibraryInfoAlsoReadsAsThreeElementArray) {
    // The raw string is closed and reopened around id1, which gives an array of the number 1, the
    // quoted id and 42. The elements are taken by position, in the order of the struct's members.
    auto info = parse_record<LibraryInfo>(R"([1, ")" + id1 + R"(", 42])");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(*info, (LibraryInfo{1, id1, 42}));
    // With two elements the third has no default to fall back on, so the array is refused.
    EXPECT_FALSE(parse_record<LibraryInfo>(R"([1, ")" + id1 + R"("])").ok());
}

TEST(Records, EnumSpellingsAndIdentifierNames) {
    // An enum has two spellings: the hyphenated one is stored in JSON, and the identifier one
    // matches the name in the source and appears in messages.
    EXPECT_EQ(to_json_name(OpKind::RestoreFromBin), "restore-from-bin");
    EXPECT_EQ(ident_name(OpKind::Import), "Import");
    EXPECT_EQ(to_json_name(OpState::RecoveryRequired), "recovery-required");
    EXPECT_EQ(ident_name(OpState::RecoveryVerified), "RecoveryVerified");
    EXPECT_EQ(ident_name(RefusalReason::DeviceNotConnected), "DeviceNotConnected");
    EXPECT_EQ(to_json_name(Relocation::InPlaceShorter), "in-place-shorter");
    // The table is indexed by the enum's value, so its names must stand in the order of the
    // enumerators, counted from 0. A name inserted at the wrong place fails here.
    for (std::size_t i = 0; i < EnumNames<OpKind>::json.size(); ++i)
        EXPECT_EQ(from_json_name<OpKind>(EnumNames<OpKind>::json[i]), static_cast<OpKind>(i));
    // The identifier spelling is no substitute for the JSON one: matching is exact, including
    // case.
    EXPECT_FALSE(from_json_name<OpState>("Planned").has_value());
}

TEST(Ids, CanonicalUuidsOnly) {
    EXPECT_TRUE(is_canonical_uuid(id1));
    // Other common ways to write a UUID are refused rather than normalised, so one id has exactly
    // one spelling and can be compared as plain text.
    for (const char *bad : {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5bd9cb469fa16570867728950e",
                            "{0f8fad5b-d9cb-469f-a165-70867728950e}", "0f8fad5b-d9cb-469f-a165-70867728950",
                            "0f8fad5b-d9cb-469f-a165-70867728950g", "abc", ""})
        EXPECT_FALSE(is_canonical_uuid(bad)) << bad;
    std::string fresh = new_uuid();
    EXPECT_TRUE(is_canonical_uuid(fresh));
    // Index 14 is the first digit of the third group: eight digits, a hyphen, four digits and
    // another hyphen come before it.
    EXPECT_EQ(fresh[14], '4') << "version 4";
    EXPECT_NE(fresh, new_uuid());
}

TEST(Hash, ParseAcceptsExactlyTheTaggedLowerCaseForm) {
    const std::string hex(64, 'c');
    auto ok = hash::parse("sha256:" + hex);
    ASSERT_TRUE(ok.ok());
    // The tag is checked and then dropped, so the caller gets the bare 64 digits.
    EXPECT_EQ(*ok, hex);
    // The cases cover letter case in the digits and in the tag, one digit too few or too many,
    // another algorithm, no tag, and one letter outside the hex range at the correct length.
    for (const std::string &bad :
         {"sha256:" + std::string(64, 'C'), "sha256:" + std::string(63, 'c'),
          "sha256:" + std::string(65, 'c'), "sha512:" + hex, "SHA256:" + hex, hex,
          "sha256:" + std::string(63, 'c') + "g"}) {
        auto parsed = hash::parse(bad);
        ASSERT_FALSE(parsed.ok()) << bad;
        EXPECT_EQ(parsed.error().code, ErrorCode::Invalid);
        EXPECT_EQ(parsed.error().message, "invalid request: not a sha256 hash: " + bad);
    }
}

TEST(Hash, KnownDigestsAndMultiBlockFiles) {
    // The published SHA-256 digests of the empty text and of "abc" tie the result to the standard.
    // The file check below only compares the library with itself.
    EXPECT_EQ(hash::hash_bytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hash::hash_bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    kestrel::testing::TempDir dir;
    // Two full blocks and a remainder of 123 bytes, so reading must carry the hash state across
    // blocks and count the short last one correctly.
    std::string big(2 * hash::block_size + 123, '\0');
    // The values vary instead of staying zero, so that bytes lost, repeated or swapped while
    // reading are likely to change the digest.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 31 + 7) % 251);
    kestrel::testing::write_file(dir.path() / "big", big);
    auto digest = hash::hash_file(dir.path() / "big");
    ASSERT_TRUE(digest.ok());
    EXPECT_EQ(digest->hex, hash::hash_bytes(big));
    EXPECT_EQ(digest->bytes, big.size());
}

TEST(Errors, AllCodesAndMessageForms) {
    // The rows must stand in enum order. A null message marks the code whose text needs two states
    // and is checked separately; the texts for recovery-not-verified and locked leave the detail
    // out.
    struct Case {
        ErrorCode code;
        const char *name;
        const char *message; // with detail "d"
    } cases[] = {
        {ErrorCode::NotFound, "not-found", "not found: d"},
        {ErrorCode::UnknownKind, "unknown-kind", "unknown kind: d"},
        {ErrorCode::InvalidName, "invalid-name", "invalid name: d"},
        {ErrorCode::InvalidPath, "invalid-path", "invalid path: d"},
        {ErrorCode::NameTaken, "name-taken", "name taken: d"},
        {ErrorCode::SlotOccupied, "slot-occupied", "slot occupied: d"},
        {ErrorCode::RelocationRefused, "relocation-refused", "this kind cannot be renamed that way: d"},
        {ErrorCode::InvalidTransition, "invalid-transition", nullptr},
        {ErrorCode::RecoveryNotVerified, "recovery-not-verified",
         "destructive operation has no verified recovery copy"},
        {ErrorCode::RecoveryInvalid, "recovery-invalid", "recovery copy is not usable: d"},
        {ErrorCode::HashMismatch, "hash-mismatch", "content does not match its hash: d"},
        {ErrorCode::Corrupt, "corrupt", "record is damaged: d"},
        {ErrorCode::Locked, "locked", "the library is open in another process"},
        {ErrorCode::LibraryLocked, "library-locked", "the library isn't available: d"},
        {ErrorCode::DialogMissing, "dialog-missing", "no folder picker: d"},
        {ErrorCode::Busy, "busy", "a share sheet is already open: d"},
        {ErrorCode::ShareFailed, "share-failed", "the share failed: d"},
        {ErrorCode::OutOfScope, "out-of-scope", "path is outside the allowed folders: d"},
        {ErrorCode::RestoreRefused, "restore-refused", "restore refused: d"},
        {ErrorCode::Held, "held", "entry is held by an unsettled operation: d"},
        {ErrorCode::Invalid, "invalid", "invalid request: d"},
        {ErrorCode::Io, "io", "io: d"},
        {ErrorCode::Json, "json", "json: d"},
        {ErrorCode::Fault, "fault", "injected fault at d"},
    };
    // Fails as soon as a code is added without a row here, so a new code can't go without a tested
    // name and message.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(error_code_count));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // Ties the row's place to the enum's value, which also catches two rows that were swapped.
        EXPECT_EQ(static_cast<std::size_t>(c.code), i);
        EXPECT_EQ(code_name(c.code), c.name);
        EXPECT_EQ(code_from_name(c.name), c.code);
        if (c.message) {
            EXPECT_EQ(Error::make(c.code, "d").message, c.message);
        }
    }
    EXPECT_EQ(Error::transition("Committed", "Interrupted").message,
              "cannot move an operation from Committed to Interrupted");
    EXPECT_FALSE(code_from_name("unknown").has_value());
    EXPECT_EQ(in_quotes("a\"b\\c\td\x01"), R"("a\"b\\c\td\u{1}")");
}

TEST(AppItems, BesideNamesSplitAtTheLastFullStop) {
    // The dot that starts ".bashrc" doesn't separate an extension, so the suffix goes at the end,
    // as it does for a name without any dot.
    struct Case {
        const char *file;
        const char *first;
        const char *second;
        const char *last;
    } cases[] = {
        {"/d/kick.wav", "kick (restored).wav", "kick (restored 2).wav", "kick (restored 999).wav"},
        {"/d/a.tar.gz", "a.tar (restored).gz", "a.tar (restored 2).gz", "a.tar (restored 999).gz"},
        {"/d/.bashrc", ".bashrc (restored)", ".bashrc (restored 2)", ".bashrc (restored 999)"},
        {"/d/README", "README (restored)", "README (restored 2)", "README (restored 999)"},
    };
    for (const auto &c : cases) {
        auto names = app_items::beside_names(c.file);
        // An ASSERT, because index 998 is read below. The first name has no number, so index n
        // carries n + 1: index 1 is "restored 2" and index 998 is "restored 999".
        ASSERT_EQ(names.size(), 999u);
        EXPECT_EQ(names[0], fs::path("/d") / c.first);
        EXPECT_EQ(names[1], fs::path("/d") / c.second);
        EXPECT_EQ(names[998], fs::path("/d") / c.last);
    }
}

TEST(AppItems, MarkerIdIsTheKeyHashGroupedAsUuid) {
    const std::string id = app_items::marker_id("kits/old-1");
    const std::string hex = hash::hash_bytes("kits/old-1");
    // The groups take 8 + 4 + 4 + 4 + 12 = 32 digits, the first half of the 64-digit hash. No
    // version digit is forced in.
    EXPECT_EQ(id, hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                      hex.substr(16, 4) + "-" + hex.substr(20, 12));
    // The id depends on the key alone, so the marker for a key can be found again without a
    // search.
    EXPECT_EQ(app_items::marker_id("kits/old-1"), id);
    EXPECT_NE(app_items::marker_id("kits/old-2"), id);
}
