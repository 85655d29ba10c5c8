// The folder scope: absolute paths only, links resolved, whole components compared.
#include "kestrel/plugin/scope.hpp"
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

namespace kestrel::plugin {
namespace {

// Lays out an allowed folder with a subfolder, a folder outside it, and "allowedness", whose name
// begins with "allowed". A check that compared path text by prefix would let that last one
// through.
class ScopeTest : public testing::PluginTest {
  protected:
    ScopeTest() {
        fs::create_directories(dir / "allowed" / "sub");
        fs::create_directories(dir / "allowedness");
        fs::create_directories(dir / "outside");
        allowed = {dir / "allowed"};
    }
    Folders allowed;
};

TEST_F(ScopeTest, InsideAnAllowedFolderGivesTheCanonicalPath) {
    auto top = within(dir / "allowed", allowed);
    ASSERT_TRUE(top) << top.error().message;
    EXPECT_EQ(*top, fs::canonical(dir / "allowed"));
    // The path is written by way of "outside" but resolves to allowed/sub, so the place it ends at
    // counts and not its spelling.
    auto below = within(dir / "outside" / ".." / "allowed" / "sub", allowed);
    ASSERT_TRUE(below) << below.error().message;
    EXPECT_EQ(*below, fs::canonical(dir / "allowed" / "sub"));
}

TEST_F(ScopeTest, RefusalsNameThePath) {
    struct Case {
        fs::path path;
        ErrorCode code;
        std::string message;
    };
    const std::string outside = (dir / "outside").string();
    const std::string lookalike = (dir / "allowedness").string();
    // Lies below the allowed folder by its text, yet gives an Io error: within resolves the path
    // on disk, and so the path has to exist.
    const std::string missing = (dir / "allowed" / "missing").string();
    for (const Case &c : {
             // A relative path is refused as invalid, without being resolved against the current
             // folder.
             Case{"allowed/sub", ErrorCode::InvalidPath, "invalid path: allowed/sub"},
             Case{outside, ErrorCode::OutOfScope,
                  "path is outside the allowed folders: " + outside},
             Case{lookalike, ErrorCode::OutOfScope,
                  "path is outside the allowed folders: " + lookalike},
             Case{missing, ErrorCode::Io, "io: " + missing + ": No such file or directory"},
         }) {
        auto checked = within(c.path, allowed);
        ASSERT_FALSE(checked) << c.path;
        EXPECT_EQ(checked.error().code, c.code) << c.path;
        EXPECT_EQ(checked.error().message, c.message);
    }
}

// Tries links in both directions. "escape" sits inside the allowed folder but points out of it and
// is refused; "way-in" sits outside but points to allowed/sub and is accepted, with the target as
// the answer.
TEST_F(ScopeTest, LinksAreFollowedBeforeTheCheck) {
    fs::create_directory_symlink(dir / "outside", dir / "allowed" / "escape");
    fs::create_directory_symlink(dir / "allowed" / "sub", dir / "outside" / "way-in");

    auto escape = within(dir / "allowed" / "escape", allowed);
    ASSERT_FALSE(escape);
    EXPECT_EQ(escape.error().code, ErrorCode::OutOfScope);

    auto way_in = within(dir / "outside" / "way-in", allowed);
    ASSERT_TRUE(way_in) << way_in.error().message;
    EXPECT_EQ(*way_in, fs::canonical(dir / "allowed" / "sub"));
}

// An empty list means that no folder is allowed, not that there is no restriction.
TEST_F(ScopeTest, NothingIsInsideAnEmptyList) {
    auto checked = within(dir / "allowed", Folders{});
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code, ErrorCode::OutOfScope);
}

// The member path and role are fixed because the checks here turn on the source alone.
MemberInput input(MemberSource::Type type, std::string value) {
    return MemberInput{"a.bin", "data", MemberSource{type, std::move(value)}};
}

// For File and Move sources the folder part is resolved and the file name put back. So
// allowed/sub/../y.wav has the folder allowed/sub/.., which resolves to allowed, and the result is
// allowed/y.wav. A staged source holds an upload id, not a path, and passes through unchanged.
TEST_F(ScopeTest, MemberSourcesAreCheckedByTheirFolder) {
    fs::create_directory_symlink(dir / "allowed", dir / "outside" / "link");
    const fs::path canonical_allowed = fs::canonical(dir / "allowed");
    std::vector<MemberInput> inputs{
        input(MemberSource::Type::Staged, "3f0e7a4e-4a57-4d0b-9bd0-5d0f1c3f3a11"),
        input(MemberSource::Type::File, (dir / "outside" / "link" / "x.wav").string()),
        input(MemberSource::Type::Move, (dir / "allowed" / "sub" / ".." / "y.wav").string()),
    };
    auto checked = scope_members(inputs, allowed);
    ASSERT_TRUE(checked) << checked.error().message;
    EXPECT_EQ((*checked)[0], inputs[0]) << "staged uploads need no check";
    EXPECT_EQ((*checked)[1].source.value, (canonical_allowed / "x.wav").string())
        << "the folder is resolved and the file name kept; the file need not exist";
    EXPECT_EQ((*checked)[2].source.value, (canonical_allowed / "y.wav").string());
}

// A source needs an absolute path ending in a real file name. "/" and a trailing slash leave the
// name empty, and "sub/.." ends in "..", so these are invalid even though they lead to existing
// folders. For missing/x.wav the name is fine but the folder cannot be resolved, hence Io.
TEST_F(ScopeTest, MemberSourceRefusals) {
    struct Case {
        MemberSource::Type type;
        std::string source;
        ErrorCode code;
    };
    const std::string inside = (dir / "allowed").string();
    for (const Case &c : {
             Case{MemberSource::Type::File, "relative/x.wav", ErrorCode::InvalidPath},
             Case{MemberSource::Type::Move, "x.wav", ErrorCode::InvalidPath},
             Case{MemberSource::Type::File, "/", ErrorCode::InvalidPath},
             Case{MemberSource::Type::File, inside + "/", ErrorCode::InvalidPath},
             Case{MemberSource::Type::File, inside + "/sub/..", ErrorCode::InvalidPath},
             Case{MemberSource::Type::File, (dir / "outside" / "x.wav").string(),
                  ErrorCode::OutOfScope},
             Case{MemberSource::Type::Move, inside + "/missing/x.wav", ErrorCode::Io},
         }) {
        auto checked = scope_members({input(c.type, c.source)}, allowed);
        ASSERT_FALSE(checked) << c.source;
        EXPECT_EQ(checked.error().code, c.code) << c.source << ": " << checked.error().message;
        // The message repeats the source as the caller wrote it, not a resolved form.
        if (c.code == ErrorCode::InvalidPath) {
            EXPECT_EQ(checked.error().message, "invalid path: " + c.source);
        }
    }
}

// A new scope starts with no folders, so nothing is inside it until allow is called. The test
// folder's path is already free of links, so it compares equal to the path as given.
TEST_F(ScopeTest, TheSharedListGrowsByAllow) {
    Scope scope;
    EXPECT_TRUE(scope.folders().empty());
    scope.allow(dir / "allowed");
    EXPECT_EQ(scope.folders(), allowed);
}

} // namespace
} // namespace kestrel::plugin
