// Putting app items into the bin: the checks made before anything is touched, moved files,
// repeated puts, and a crash at every step of the put settling right at the next open.
#include "kestrel/app_items.hpp"
#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/recycle.hpp"
#include "support/bin_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Builds the requests and counts the journal entries that the tests below share. The parameterized
// fixtures derive from it, and the repeat cases receive it by reference so that they can change
// files or the library between two puts.
struct AppItemPut : BinTest {
    /* A kit item made of a moved file, a staged upload and a copied file. */
    AppItemRequest kit_request(AppOrigin origin = {"kits", "kit-1"}) {
        // The sources are written afresh on each call because a successful put removes kit.json.
        // Calling this twice therefore gives two requests with equal content, each with its own
        // upload.
        write_file(outside_ / "kit.json", "{\"kit\":1}");
        write_file(outside_ / "preview.wav", "preview");
        write_file(outside_ / "notes.txt", "notes");
        AppItemRequest request;
        request.kind = kit_kind;
        // The blanks around the name are deliberate: the stored entry is expected to be called "My
        // kit".
        request.name = "  My kit ";
        request.origin = std::move(origin);
        request.members = {move_input("kit.json", outside_ / "kit.json"),
                           upload_input("preview.wav", make_upload(lib(), "preview")),
                           file_input("notes.txt", outside_ / "notes.txt")};
        request.metadata = Json{{"slot", 3}};
        return request;
    }

    RecycleEntry put(const AppItemRequest &request) {
        auto entry = recycle_put_app_item(lib(), request);
        EXPECT_TRUE(entry.ok()) << entry.error().message;
        // A failed put yields an empty entry, so the calling test records the failure and carries
        // on instead of reading a missing value.
        return entry.ok() ? *entry : RecycleEntry{};
    }

    std::size_t ops_of(OpKind kind) {
        std::size_t n = 0;
        // The comparison adds 0 or 1, and the state of the op plays no part, so interrupted puts
        // would count as well as committed ones.
        for (const Op &op : lib().journal_list(false))
            n += op.kind == kind;
        return n;
    }
};

} // namespace

TEST_F(AppItemPut, MovesCopiesAndLinksTheMembersIntoOneEntry) {
    const AppItemRequest request = kit_request();
    const RecycleEntry entry = put(request);

    EXPECT_EQ(entry.kind, kit_kind);
    EXPECT_EQ(entry.name, "My kit");
    const AppItem &item = std::get<AppItem>(entry.body);
    EXPECT_EQ(item.origin, request.origin);
    EXPECT_EQ(item.metadata, request.metadata);
    EXPECT_EQ(item.completeness, Completeness::Complete);
    // Members keep the order of the request, and the sizes are byte counts: {"kit":1} is 9 bytes,
    // "preview" 7 and "notes" 5.
    EXPECT_EQ(item.members,
              (std::vector<Member>{{"kit.json", tagged_hash("{\"kit\":1}"), 9, "data"},
                                   {"preview.wav", tagged_hash("preview"), 7, "data"},
                                   {"notes.txt", tagged_hash("notes"), 5, "data"}}));
    EXPECT_TRUE(lib().verify_members(item.members).ok());
    // The record read back must equal the returned entry in full, so a field that was returned but
    // not stored would show up here.
    EXPECT_EQ(lib().read_record<RecycleEntry>(entry.id)->value(), entry);

    EXPECT_FALSE(fs::exists(outside_ / "kit.json")) << "a moved source goes once it is safe";
    EXPECT_TRUE(fs::exists(outside_ / "notes.txt")) << "a copied source stays";
    // The upload has been used up by the put, unlike the copied notes.txt.
    EXPECT_TRUE(fs::is_empty(root_ / "staging" / "uploads"));
    const Op op = lib().journal_list(false).back();
    EXPECT_EQ(op.kind, OpKind::BinAppItem);
    EXPECT_EQ(op.state, OpState::Committed);
    EXPECT_EQ(op.entry_id, entry.id);
    EXPECT_FALSE(fs::exists(lib().staging_dir(op.id)));
}

// Each case spoils one field of an otherwise good request, so the expected error can only come
// from that field. The file to be moved and the staged upload must both survive the refusal.
TEST_F(AppItemPut, ChecksComeFirstAndTouchNothing) {
    struct Case {
        const char *what;
        std::function<void(AppItemRequest &)> spoil;
        ErrorCode code;
        std::string message;
    };
    // Blank counts as empty for the name and the app store alike. In the last case "KIT.json"
    // collides with the first member's "kit.json", because member paths are compared without
    // regard to case.
    const std::vector<Case> cases = {
        {"unknown kind", [](AppItemRequest &r) { r.kind = "po99.thing"; }, ErrorCode::UnknownKind,
         "unknown kind: po99.thing"},
        {"blank name", [](AppItemRequest &r) { r.name = "   "; }, ErrorCode::InvalidName,
         "invalid name: the name is empty"},
        {"no record id", [](AppItemRequest &r) { r.origin.record_id = ""; }, ErrorCode::Invalid,
         "invalid request: an app item names its app store and record"},
        {"blank app store", [](AppItemRequest &r) { r.origin.app_store = " \t"; },
         ErrorCode::Invalid, "invalid request: an app item names its app store and record"},
        {"two members at one path", [](AppItemRequest &r) { r.members[2].path = "KIT.json"; },
         ErrorCode::InvalidPath, "invalid path: \"KIT.json\" appears twice"},
    };
    for (const Case &c : cases) {
        AppItemRequest request = kit_request();
        c.spoil(request);
        auto refused = recycle_put_app_item(lib(), request);
        ASSERT_FALSE(refused.ok()) << c.what;
        expect_error(refused.error(), c.code, c.message);
        EXPECT_TRUE(fs::exists(outside_ / "kit.json")) << c.what;
        EXPECT_TRUE(fs::exists(*lib().upload_path(request.members[1].source.value))) << c.what;
    }
    EXPECT_TRUE(lib().entries().empty());
    // No op at all means that the refusal came before the put was journaled, so there is nothing
    // to recover at the next open.
    EXPECT_TRUE(lib().ops().empty());
}

namespace {

/* What happens between the first put and a second put of the "same" item. */
struct RepeatCase {
    const char *what;
    // Runs once both requests exist but before the second put. It may edit the second request, the
    // source files or the library itself.
    std::function<void(AppItemPut &, AppItemRequest &second, const RecycleEntry &first)> between;
    bool repeat; /* the second put returns the first entry */
};

class RepeatedPut : public AppItemPut, public ::testing::WithParamInterface<RepeatCase> {};

const RepeatCase repeat_cases[] = {
    {"identical content and paths", [](AppItemPut &, AppItemRequest &, const RecycleEntry &) {},
     true},
    {"paths differing only in case",
     [](AppItemPut &, AppItemRequest &second, const RecycleEntry &) {
         // Only the case of the path changes; the content and the origin stay the same, so this
         // still counts as the same item.
         second.members[0].path = "KIT.JSON";
     },
     true},
    {"one member's content changed",
     [](AppItemPut &t, AppItemRequest &, const RecycleEntry &) {
         // The request names the file by its path, so rewriting it now changes what the second put
         // reads even though the request is left alone.
         write_file(t.outside_ / "notes.txt", "new notes");
     },
     false},
    {"another record of the same store",
     [](AppItemPut &, AppItemRequest &second, const RecycleEntry &) {
         second.origin.record_id = "kit-2";
     },
     false},
    {"a member more",
     [](AppItemPut &t, AppItemRequest &second, const RecycleEntry &) {
         second.members.push_back(upload_input("extra.bin", make_upload(t.lib(), "extra")));
     },
     false},
    {"earlier entry held by an unfinished app restore",
     [](AppItemPut &t, AppItemRequest &, const RecycleEntry &first) {
         // An ASSERT in this lambda ends only the lambda; the test body checks for a fatal failure
         // straight after the call.
         ASSERT_TRUE(recycle_begin_app_restore(t.lib(), first.id).ok());
     },
     false},
    {"earlier entry's object damaged",
     [](AppItemPut &t, AppItemRequest &, const RecycleEntry &) {
         // "prevue!" has 7 bytes, just like "preview", so the size gives nothing away and only
         // rehashing the object reveals the damage.
         write_file(t.lib().store().object_path(hash::hash_bytes("preview")), "prevue!");
     },
     false},
};

} // namespace

// Puts an item, changes one thing, and puts it again. A repeat must return the first entry without
// a new op, while any real difference must produce a second entry. In both cases the sources are
// dealt with as in a normal put.
TEST_P(RepeatedPut, ReturnsTheEarlierEntryOnlyForTheSameVerifiedItem) {
    const RepeatCase &c = GetParam();
    const RecycleEntry first = put(kit_request());
    AppItemRequest second = kit_request(); // the app stopped before removing its item
    c.between(*this, second, first);
    ASSERT_FALSE(HasFatalFailure());
    // Counted after the change between the puts, so that the difference below belongs to the
    // second put alone.
    const std::size_t puts_before = ops_of(OpKind::BinAppItem);

    const RecycleEntry again = put(second);
    EXPECT_EQ(again.id == first.id, c.repeat);
    EXPECT_EQ(lib().entries().size(), c.repeat ? 1u : 2u);
    EXPECT_EQ(ops_of(OpKind::BinAppItem), puts_before + (c.repeat ? 0 : 1))
        << "a repeat writes nothing";
    EXPECT_FALSE(fs::exists(outside_ / "kit.json")) << "the moved source goes either way";
    EXPECT_TRUE(fs::exists(outside_ / "notes.txt"));
    // The second request brought its own upload, which must be cleared even when the put turns out
    // to be a repeat and stores nothing.
    EXPECT_TRUE(fs::is_empty(root_ / "staging" / "uploads"));
    if (c.repeat) {
        EXPECT_EQ(again, lib().entries().at(first.id)) << "returned unchanged";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "a member more"
// becomes "a_member_more".
INSTANTIATE_TEST_SUITE_P(Cases, RepeatedPut, ::testing::ValuesIn(repeat_cases),
                         [](const ::testing::TestParamInfo<RepeatCase> &info) {
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(AppItemPut, RepeatThatCannotBeFingerprintedChangesNothing) {
    const RecycleEntry first = put(kit_request());
    AppItemRequest second = kit_request();
    // Removed after the second request was built. Its content can no longer be compared with the
    // first entry's, so the put has to fail before it moves kit.json or uses the upload.
    fs::remove(outside_ / "notes.txt");
    auto failed = recycle_put_app_item(lib(), second);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, ErrorCode::Io);
    EXPECT_TRUE(fs::exists(outside_ / "kit.json"));
    EXPECT_TRUE(fs::exists(*lib().upload_path(second.members[1].source.value)));
    EXPECT_EQ(lib().entries().size(), 1u);
    EXPECT_EQ(ops_of(OpKind::BinAppItem), 1u);
}

// The missing file is the last member, after the one to be moved. The put must undo its work
// within the same call, with no reopening needed.
TEST_F(AppItemPut, FailedPutPutsMovedFilesBackAtOnce) {
    AppItemRequest request = kit_request();
    request.members[2] = file_input("notes.txt", outside_ / "missing.txt");
    auto failed = recycle_put_app_item(lib(), request);
    ASSERT_FALSE(failed.ok());
    expect_error(failed.error(), ErrorCode::NotFound,
                 "not found: source " + (outside_ / "missing.txt").string());
    EXPECT_EQ(read_file(outside_ / "kit.json"), "{\"kit\":1}");
    EXPECT_TRUE(lib().entries().empty());
    const Op op = lib().journal_list(false).back();
    // The failed put stays in the journal as Interrupted and carries the same message that the
    // caller received.
    EXPECT_EQ(op.state, OpState::Interrupted);
    EXPECT_EQ(op.error, failed.error().message);
}

namespace {

// Where the moved kit.json ends up after recovery: back under its own name, next to a newer file
// that has taken that name, or in the bin because the put was completed.
enum class Outcome { PutBack, BesideNewerFile, InEntry };

// Pairs the fault that stops the put with the expected result. A fault may be listed twice, since
// the result also depends on whether a newer kit.json appears before the reopening.
struct CrashCase {
    const char *fault;
    Outcome outcome;
};

// clang-format off
const CrashCase crash_cases[] = {
    {"op-move:writing", Outcome::PutBack},
    {"move:after-rename", Outcome::PutBack},
    {"publish:before-link", Outcome::PutBack},
    {"publish:after-link", Outcome::PutBack},
    {"publish:after-link#3", Outcome::PutBack},
    {"op-move:verifying", Outcome::PutBack},
    {"op-move:verifying", Outcome::BesideNewerFile},
    {"put-entry", Outcome::PutBack},
    {"put-entry", Outcome::BesideNewerFile},
    {"finish-moves", Outcome::InEntry},
    {"op-move:committed", Outcome::InEntry},
};
// clang-format on

class CrashedPut : public AppItemPut, public ::testing::WithParamInterface<CrashCase> {};

} // namespace

// Stops a put at the given fault, reopens the library and checks the outcome from the files, the
// op and the entries. No recovery call is made here: opening alone has to settle it.
TEST_P(CrashedPut, SettlesAtTheNextOpen) {
    if (!fault::compiled_in)
        GTEST_SKIP() << "fault points are not compiled in";
    const CrashCase &c = GetParam();
    const AppItemRequest request = kit_request();
    {
        // The block ends the fault's scope before the library is reopened, so it covers the put
        // only.
        ScopedFault crash(c.fault);
        auto stopped = recycle_put_app_item(lib(), request);
        ASSERT_FALSE(stopped.ok());
        ASSERT_EQ(stopped.error().code, ErrorCode::Fault) << stopped.error().message;
    }
    // Copied rather than referenced, because the library is reopened before its id is used to find
    // the op again.
    const Op stopped_op = lib().journal_list(true).back();
    // The newer file has to be written after the crash and before the reopening, so that recovery
    // finds the name already taken.
    const bool newer_file = c.outcome == Outcome::BesideNewerFile;
    if (newer_file)
        write_file(outside_ / "kit.json", "the user's new kit");

    clock_.advance(1000);
    reopen();
    const Op &op = lib().ops().at(stopped_op.id);
    const fs::path kit = outside_ / "kit.json", beside = outside_ / "kit (restored).json";
    EXPECT_TRUE(temp_files(outside_).empty());
    EXPECT_FALSE(fs::exists(lib().staging_dir(op.id)));
    switch (c.outcome) {
    case Outcome::PutBack:
        EXPECT_EQ(op.state, OpState::Interrupted);
        EXPECT_EQ(read_file(kit), "{\"kit\":1}");
        EXPECT_FALSE(fs::exists(beside));
        EXPECT_TRUE(lib().entries().empty());
        break;
    case Outcome::BesideNewerFile:
        EXPECT_EQ(op.state, OpState::Interrupted);
        EXPECT_EQ(read_file(kit), "the user's new kit");
        EXPECT_EQ(read_file(beside), "{\"kit\":1}");
        break;
    // These faults strike late enough that opening finishes the put instead of undoing it: the
    // source is gone and one entry holds verified content.
    case Outcome::InEntry: {
        EXPECT_EQ(op.state, OpState::Committed);
        EXPECT_FALSE(fs::exists(kit));
        ASSERT_EQ(lib().entries().size(), 1u);
        const RecycleEntry &entry = lib().entries().begin()->second;
        EXPECT_EQ(entry.id, op.entry_id);
        EXPECT_TRUE(lib().verify_members(entry_members(entry)).ok());
        EXPECT_EQ(entry_members(entry).front().hash, tagged_hash("{\"kit\":1}"));
        break;
    }
    }

    // Rolled back, the item is still the app's: it puts it again after the restart, and it
    // ends up in the bin exactly once.
    if (c.outcome == Outcome::PutBack) {
        // The old request is used unchanged, so its success also shows that the roll-back left the
        // upload usable.
        auto entry = recycle_put_app_item(lib(), request);
        ASSERT_TRUE(entry.ok()) << entry.error().message;
        EXPECT_EQ(lib().entries().size(), 1u);
        EXPECT_FALSE(fs::exists(kit));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, CrashedPut, ::testing::ValuesIn(crash_cases),
                         [](const ::testing::TestParamInfo<CrashCase> &info) {
                             std::string name = info.param.fault;
                             // Two faults occur with both outcomes, and test names must be unique:
                             // "put-entry" gives "put_entry" and "put_entry_newer_file".
                             name += info.param.outcome == Outcome::BesideNewerFile ? "_newer_file"
                                                                                    : "";
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
