// Display names and member paths: cleaning, folding, numbering, and the checks on a request's
// member inputs.
#include "kestrel/ids.hpp"
#include "kestrel/names.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Table rows drive most of these tests: a loop feeds each row to the helper and compares the
// outcome, including the exact error text, so rewording a message in the library breaks a row
// here. The name and path checks need nothing but strings. The member input checks run against a
// real library opened in a temporary folder, because staged uploads are looked up in it and its
// root decides whether a move source counts as inside.
struct NameCase {
    std::string input;
    std::optional<std::uint32_t> limit;
    std::string stored_or_message; /* the stored name, or the whole error message */
    bool ok;
};

// Outer whitespace is stripped before the limit is measured: "  Kick Dru  " is 12 bytes as given
// but 8 once trimmed, so it passes a limit of 8. A tab is dropped at the ends but refused in the
// middle. The quoted name in a message escapes backslash and tab, while U+0085 and a stray \xFF
// byte appear as they are.
TEST(NamesTest, ValidateCleansOrRefusesNames) {
    const NameCase cases[] = {
        {"  Kit  ", std::nullopt, "Kit", true},
        {"\t\u00A0\u3000Kit\uFEFF\n", std::nullopt, "Kit", true},
        {"Kit A", std::nullopt, "Kit A", true},
        // A decomposed e + combining acute accent is stored composed.
        {"Caf\x65\xCC\x81", std::nullopt, "Caf\xC3\xA9", true},
        {"", std::nullopt, "invalid name: the name is empty", false},
        {"   \u2003 ", std::nullopt, "invalid name: the name is empty", false},
        {"Kick/Snare", std::nullopt,
         "invalid name: \"Kick/Snare\" has a slash or a control character", false},
        {"a\\b", std::nullopt, "invalid name: \"a\\\\b\" has a slash or a control character",
         false},
        {"a\tb", std::nullopt, "invalid name: \"a\\tb\" has a slash or a control character", false},
        {"a\u0085b", std::nullopt, "invalid name: \"a\u0085b\" has a slash or a control character",
         false},
        {"Kick Drum", 8, "invalid name: \"Kick Drum\" is longer than 8 bytes", false},
        {"Kick Dru", 8, "Kick Dru", true},
        {"  Kick Dru  ", 8, "Kick Dru", true},
        // Eight bytes are four two-byte characters, not eight.
        {"\u00E9\u00E9\u00E9\u00E9\u00E9", 8,
         "invalid name: \"\u00E9\u00E9\u00E9\u00E9\u00E9\" is longer than 8 bytes", false},
        {"bad \xFF byte", std::nullopt, "invalid name: \"bad \xFF byte\" is not valid UTF-8",
         false},
    };
    for (const NameCase &c : cases) {
        auto result = names::validate(c.input, c.limit);
        // This has to stop the test on a mismatch, because the branches below read either the
        // value or the error, and only one of them exists.
        ASSERT_EQ(result.ok(), c.ok) << c.input;
        if (c.ok) {
            EXPECT_EQ(*result, c.stored_or_message);
        } else {
            EXPECT_EQ(result.error().code, ErrorCode::InvalidName);
            EXPECT_EQ(result.error().message, c.stored_or_message);
        }
    }
}

// Composition happens whether or not lower-casing is asked for, so both spellings of an accented
// letter fold to one key. Bad UTF-8 does not fail here as it does in validate: the byte becomes
// U+FFFD.
TEST(NamesTest, FoldNormalisesAndLowerCasesOnlyWhenAsked) {
    EXPECT_EQ(names::fold("Kick", false), "Kick");
    EXPECT_EQ(names::fold("Kick", true), "kick");
    EXPECT_EQ(names::fold("\u00C9TUDE \u0394", true), "\u00E9tude \u03B4");
    EXPECT_EQ(names::fold("E\xCC\x81", false), "\u00C9");
    EXPECT_EQ(names::fold("E\xCC\x81", true), names::fold("\u00E9", true));
    EXPECT_EQ(names::fold("x\xFFy", true), "x\uFFFDy");
}

// The space and number are reserved first and the base gets what is left. With limit 8, " 2" takes
// two bytes and leaves six, giving "Kick D 2". With limit 7, five bytes are left, which hold two
// whole two-byte characters and waste one. The number is not cut, so the last row yields six bytes
// against a limit of 5.
TEST(NamesTest, NumberedNamesFitTheLimit) {
    struct Case {
        std::string base, extension;
        std::uint64_t n;
        std::optional<std::uint32_t> limit;
        std::string expected;
    } cases[] = {
        {"Kit", "", 2, std::nullopt, "Kit 2"},
        {"kick", ".wav", 3, std::nullopt, "kick 3.wav"},
        {"Kick Drum", "", 2, 8, "Kick D 2"},
        {"Kick Drum", "", 10, 8, "Kick 10"}, // cut to "Kick ", then the space goes
        {"\u00E9\u00E9\u00E9\u00E9", "", 2, 7, "\u00E9\u00E9 2"}, // never half a character
        {"Kit", "", 12345, 5, " 12345"},                          // nothing of the base fits
    };
    for (const auto &c : cases)
        EXPECT_EQ(names::numbered(c.base, c.extension, c.n, c.limit), c.expected)
            << c.base << " " << c.n;
}

// A leading dot is fine in a longer name such as ".hidden"; only segments that are exactly "." or
// ".." are refused. A trailing slash counts as an empty last segment, and a drive-style colon gets
// the same reason as a backslash or a leading slash.
TEST(NamesTest, MemberPathsFollowTheRules) {
    struct Case {
        std::string path;
        std::string reason; /* empty: accepted */
    } cases[] = {
        {"kick.wav", ""},
        {"a/b/c.wav", ""},
        {".hidden", ""},
        {"", "empty"},
        {"/abs.wav", "must be relative with forward slashes"},
        {"a\\b.wav", "must be relative with forward slashes"},
        {"c:x.wav", "must be relative with forward slashes"},
        {"a\xFF.wav", "not valid UTF-8"},
        {"a\x01.wav", "control character"},
        {"a\u009F.wav", "control character"},
        {"a//b", "empty, `.` or `..` segment"},
        {"a/", "empty, `.` or `..` segment"},
        {"./a", "empty, `.` or `..` segment"},
        {"a/../b", "empty, `.` or `..` segment"},
        {"a /b", "a segment ends with a space or a full stop"},
        {"a/b.", "a segment ends with a space or a full stop"},
    };
    for (const auto &c : cases) {
        Status checked = names::validate_member_path(c.path);
        if (c.reason.empty()) {
            EXPECT_TRUE(checked.ok()) << c.path;
        } else {
            ASSERT_FALSE(checked.ok()) << c.path;
            EXPECT_EQ(checked.error().code, ErrorCode::InvalidPath);
            // The path goes through in_quotes so that rows with a backslash or control byte expect
            // the same escaping as the library's message.
            EXPECT_EQ(checked.error().message,
                      "invalid path: " + in_quotes(c.path) + ": " + c.reason);
        }
    }
}

// Declaration order matters, since members are built top down and destroyed in reverse. The folder
// and clock must exist before the library opens on them and must outlive it, and the reference can
// only be bound once the library is there.
class MemberInputsTest : public ::testing::Test {
  protected:
    TempDir temp;
    FakeClock clock;
    fs::path outside = temp.path() / "outside";
    Opened opened = open_ok(temp.path() / "lib", clock);
    Library &lib = *opened.library;

    // Stages the content in the open library and returns the id that upload_input expects.
    std::string upload(std::string_view content) { return make_upload(lib, content); }
};

// The source given to file_input does not exist and still passes, so this check looks only at its
// form. A move source must already be there, as the "gone.wav" row in the next test shows.
TEST_F(MemberInputsTest, GoodInputsPass) {
    write_file(outside / "one.wav", "one");
    std::vector<MemberInput> inputs = {upload_input("a/kick.wav", upload("kick")),
                                       file_input("a/snare.wav", outside / "nowhere-yet.wav"),
                                       move_input("one.wav", outside / "one.wav")};
    EXPECT_TRUE(check_member_inputs(lib, inputs, true).ok());
}

TEST_F(MemberInputsTest, BadInputsAreRefusedWithTheirReason) {
    write_file(outside / "one.wav", "one");
    fs::create_directories(outside / "folder");
    // The link points at a plain file, yet the row using it expects a refusal: the source itself
    // is judged, not its target.
    fs::create_symlink(outside / "one.wav", outside / "link.wav");
    // Lies directly under the library root and not in a record folder, to show that anything below
    // the root is refused as a move source.
    write_file(lib.root() / "assets-copy.wav", "inside");
    // Well formed but never staged, so it gets past the id format check and fails on lookup with
    // NotFound, where "not-a-uuid" gives Invalid.
    const std::string missing_upload = new_uuid();
    const std::string one = (outside / "one.wav").string();
    // Nested paths are refused in either order, and the message names the deeper one. Duplicates
    // are found ignoring case, so "A.wav" and "a.wav" clash and the second is reported. The "a"
    // and "ab" pair is accepted, because nesting is decided by whole segments and not by leading
    // characters.
    struct Case {
        std::vector<MemberInput> inputs;
        // The row that refuses a move for this flag uses an existing, absolute source outside the
        // library, so nothing else can cause the error.
        bool moves_allowed;
        ErrorCode code;
        // Empty means the inputs are accepted, and the row's error code is then ignored.
        std::string message;
    } cases[] = {
        {{}, true, ErrorCode::Invalid, "invalid request: an asset needs at least one member"},
        {{upload_input("a/b", upload("1")), upload_input("a/b/c", upload("2"))},
         false,
         ErrorCode::InvalidPath,
         "invalid path: \"a/b/c\" is inside another member's path"},
        {{upload_input("a/b/c", upload("1")), upload_input("a/b", upload("2"))},
         false,
         ErrorCode::InvalidPath,
         "invalid path: \"a/b/c\" is inside another member's path"},
        {{upload_input("A.wav", upload("1")), upload_input("a.wav", upload("2"))},
         false,
         ErrorCode::InvalidPath,
         "invalid path: \"a.wav\" appears twice"},
        {{upload_input("a", upload("1")), upload_input("ab", upload("2"))},
         false,
         ErrorCode::InvalidPath,
         ""},
        {{upload_input("x/", upload("1"))},
         false,
         ErrorCode::InvalidPath,
         "invalid path: \"x/\": empty, `.` or `..` segment"},
        {{file_input("a.wav", "relative/a.wav")},
         false,
         ErrorCode::InvalidPath,
         "invalid path: source \"relative/a.wav\" is not absolute"},
        {{upload_input("a.wav", "not-a-uuid")},
         false,
         ErrorCode::Invalid,
         "invalid request: staged upload id \"not-a-uuid\""},
        {{upload_input("a.wav", missing_upload)},
         false,
         ErrorCode::NotFound,
         "not found: staged upload " + missing_upload},
        {{move_input("a.wav", outside / "one.wav")},
         false,
         ErrorCode::Invalid,
         "invalid request: \"a.wav\": only a binned app item or a legacy entry can move a file"},
        {{move_input("a.wav", "rel/one.wav")},
         true,
         ErrorCode::InvalidPath,
         "invalid path: source \"rel/one.wav\" is not absolute"},
        {{move_input("a.wav", lib.root() / "assets-copy.wav")},
         true,
         ErrorCode::InvalidPath,
         "invalid path: " + in_quotes((lib.root() / "assets-copy.wav").string()) +
             " is inside the library"},
        {{move_input("a.wav", outside / "gone.wav")},
         true,
         ErrorCode::NotFound,
         "not found: source " + (outside / "gone.wav").string()},
        {{move_input("a.wav", outside / "folder")},
         true,
         ErrorCode::InvalidPath,
         "invalid path: source " + (outside / "folder").string() + " is not a plain file"},
        {{move_input("a.wav", outside / "link.wav")},
         true,
         ErrorCode::InvalidPath,
         "invalid path: source " + (outside / "link.wav").string() + " is not a plain file"},
        {{move_input("a.wav", outside / "one.wav"), move_input("b.wav", outside / "one.wav")},
         true,
         ErrorCode::InvalidPath,
         "invalid path: " + in_quotes(one) + " moves twice"},
    };
    for (const auto &c : cases) {
        Status checked = check_member_inputs(lib, c.inputs, c.moves_allowed);
        if (c.message.empty()) {
            // Reading the error here is fine because the streamed text is evaluated only when the
            // expectation fails.
            EXPECT_TRUE(checked.ok()) << checked.error().message;
            continue;
        }
        ASSERT_FALSE(checked.ok()) << c.message;
        EXPECT_EQ(checked.error().code, c.code) << c.message;
        EXPECT_EQ(checked.error().message, c.message);
    }
}

} // namespace
