// Taking content out: exporting an asset's files to a folder, and reading raw objects.
#include "kestrel/hash.hpp"
#include "support/asset_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Lists folders as well as files, so an empty folder left behind shows up too. The names are
// sorted because directory iteration has no fixed order.
std::vector<std::string> listing(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &item : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(item.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class ExportTest : public AssetFixture {
  protected:
    // The member dest is initialized before this body runs, so its path is ready to be created
    // here.
    ExportTest() { fs::create_directories(dest); }

    /* An asset of `name` with one member per (path, content) pair. */
    AssetManifest asset_with(std::string name,
                             const std::vector<std::pair<std::string, std::string>> &files) {
        ImportRequest req = request(kit_kind, std::move(name));
        // Drops whatever members the shared request helper supplies, so the asset holds exactly
        // the given files.
        req.members.clear();
        for (const auto &[path, content] : files)
            req.members.push_back(upload_input(path, make_upload(*lib, content)));
        auto result = import_asset(*lib, req);
        EXPECT_TRUE(result.ok()) << result.error().message;
        return result ? result->asset : AssetManifest{};
    }

    /* Overwrites an object's bytes (same length) as a failing disk might. */
    void damage(const Member &member) {
        // A member stores its hash with the "sha256:" tag, while object_path() takes the bare hex,
        // hence the parsing.
        const fs::path object = lib->store().object_path(*hash::parse(member.hash));
        std::string bytes = read_file(object);
        // Flipping one bit is sure to change the byte: 'o' (0x6F) becomes 'O' (0x4F). The content
        // must not be empty.
        bytes[0] ^= 0x20;
        // Adds write permission first, as the object may be stored read-only.
        fs::permissions(object, fs::perms::owner_write, fs::perm_options::add);
        write_file(object, bytes);
    }

    fs::path dest = temp.path() / "dest";
};

// The table also fixes the edge cases. Trailing dots and spaces are dropped but a leading space
// stays; a name with nothing left becomes "_"; a leading dot gets an underscore in front. Each
// control character gives one underscore although it takes two bytes in UTF-8.
TEST(FileSystemName, UnsafeCharactersBecomeUnderscores) {
    struct Case {
        std::string name, safe;
    } cases[] = {
        {"Kit", "Kit"},           {"a:b?", "a_b_"},
        {"<\"*/\\|>", "_______"}, {"a\u0085b\u009F", "a_b_"},
        {"Kit. . ", "Kit"},       {"...", "_"},
        {".hidden", "_.hidden"},  {"", "_"},
        {" lead", " lead"},       {"\u00C9tude \u266A", "\u00C9tude \u266A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(file_system_name(c.name), c.safe) << c.name;
}

TEST_F(ExportTest, OneMemberIsOneFileAndClashesAreNumberedOrRefused) {
    const AssetManifest asset = asset_with("a:b?", {{"x.wav", "RIFF wave"}});
    auto first = export_asset(*lib, asset.id, dest);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first->files, std::vector<std::string>{(dest / "a_b_.wav").string()});
    EXPECT_EQ(read_file(dest / "a_b_.wav"), "RIFF wave");

    // The plain name is taken, so numbering starts at 2, placed before the extension.
    auto second = export_asset(*lib, asset.id, dest, OnNameClash::KindRule);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->files, std::vector<std::string>{(dest / "a_b_ 2.wav").string()});

    auto refused = export_asset(*lib, asset.id, dest, OnNameClash::Refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::NameTaken);
    EXPECT_EQ(refused.error().message, "name taken: " + (dest / "a_b_.wav").string());

    // Without the last argument a clash is numbered as well. The result is 3, so the refused
    // export in between used up no number.
    auto third = export_asset(*lib, asset.id, dest);
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(third->files, std::vector<std::string>{(dest / "a_b_ 3.wav").string()});
    // A space sorts before a full stop, which puts the numbered names ahead of "a_b_.wav".
    EXPECT_EQ(listing(dest), (std::vector<std::string>{"a_b_ 2.wav", "a_b_ 3.wav", "a_b_.wav"}));
}

// A dot in a folder name or at the start of the last segment begins no extension, so "dir.v2/kick"
// and ".hidden" both give "Kit". Only the part from the last dot counts: "b.tar.gz" gives ".gz".
TEST_F(ExportTest, TheExtensionComesFromTheLastSegmentOfTheMemberPath) {
    struct Case {
        std::string member_path, file;
    } cases[] = {
        {"kick.wav", "Kit.wav"},  {"dir.v2/kick", "Kit"},  {".hidden", "Kit"},
        {"a/b.tar.gz", "Kit.gz"}, {"a/.b.wav", "Kit.wav"},
    };
    for (const auto &c : cases) {
        // The folder is emptied for each case because two of them expect "Kit.wav"; the second
        // would otherwise be numbered.
        fs::remove_all(dest);
        fs::create_directories(dest);
        const AssetManifest asset = asset_with("Kit " + c.file, {{c.member_path, "bytes"}});
        // The file is named after the "Kit" passed here, not after the asset's own longer name.
        auto result = export_members(*lib, "Kit", asset.members, dest);
        ASSERT_TRUE(result.ok()) << c.member_path;
        EXPECT_EQ(result->files, std::vector<std::string>{(dest / c.file).string()});
    }
}

TEST_F(ExportTest, SeveralMembersGoIntoANewFolderAtTheirPaths) {
    const AssetManifest asset =
        asset_with("My Kit", {{"kit.json", "{}"}, {"sounds/kick.wav", "kick"}});
    auto first = export_asset(*lib, asset.id, dest);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first->files, (std::vector<std::string>{(dest / "My Kit" / "kit.json").string(),
                                                      (dest / "My Kit/sounds/kick.wav").string()}));
    EXPECT_EQ(read_file(dest / "My Kit/sounds/kick.wav"), "kick");

    auto second = export_asset(*lib, asset.id, dest);
    ASSERT_TRUE(second.ok());
    // With several members the clash is settled on the folder, which becomes "My Kit 2", while the
    // files inside keep their names.
    EXPECT_EQ(second->files.front(), (dest / "My Kit 2" / "kit.json").string());
    auto refused = export_asset(*lib, asset.id, dest, OnNameClash::Refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "name taken: " + (dest / "My Kit").string());
}

TEST_F(ExportTest, ContentThatDoesNotMatchItsHashLeavesNothingBehind) {
    const AssetManifest one = asset_with("One", {{"one.wav", "one"}});
    const AssetManifest two = asset_with("Two", {{"a.wav", "aaa"}, {"b.wav", "bbb"}});
    damage(one.members[0]);
    // Only the second of two members is damaged, so an export that had already written the good
    // a.wav must remove it again, along with its folder.
    damage(two.members[1]);
    for (const AssetManifest *asset : {&one, &two}) {
        // The last member is the damaged one in both assets.
        const Member &bad = asset->members.back();
        auto result = export_asset(*lib, asset->id, dest);
        ASSERT_FALSE(result.ok()) << asset->name;
        EXPECT_EQ(result.error().code, ErrorCode::HashMismatch);
        EXPECT_EQ(result.error().message, "content does not match its hash: object " + bad.hash);
    }
    EXPECT_TRUE(listing(dest).empty());
}

TEST_F(ExportTest, BadDestinationsAndEmptyAssetsAreRefused) {
    const AssetManifest asset = asset_with("Kit", {{"kit.json", "{}"}});
    write_file(temp.path() / "plain.txt", "x");
    // A relative path, a path that does not exist and a path to a plain file are all refused with
    // the same message.
    for (const fs::path &bad :
         {fs::path("relative/dir"), temp.path() / "missing", temp.path() / "plain.txt"}) {
        auto result = export_asset(*lib, asset.id, bad);
        ASSERT_FALSE(result.ok()) << bad;
        EXPECT_EQ(result.error().message, "invalid request: " + bad.string() + " is not a folder");
    }
    EXPECT_EQ(export_asset(*lib, "nope", dest).error().message, "not found: asset nope");
    EXPECT_EQ(export_members(*lib, "Kit", {}, dest).error().message,
              "invalid request: Kit has nothing to export");
    // A record edited by hand cannot send a member outside the export folder.
    Member escaping = asset.members[0];
    escaping.path = "../escape.json";
    // Two members are passed so that the export takes the folder form, in which member paths are
    // used.
    auto refused = export_members(*lib, "Kit", {escaping, asset.members[0]}, dest);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::InvalidPath);
    EXPECT_TRUE(listing(dest).empty());
}

TEST_F(ExportTest, ReadObjectChecksTheBytesButLeavesADamagedObjectInPlace) {
    const AssetManifest asset = asset_with("Kit", {{"kit.json", "kit bytes"}});
    const Member &member = asset.members[0];
    auto bytes = read_object(*lib, member.hash);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, "kit bytes");

    damage(member);
    auto damaged = read_object(*lib, member.hash);
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().code, ErrorCode::HashMismatch);
    EXPECT_EQ(damaged.error().message, "content does not match its hash: object " + member.hash);
    EXPECT_TRUE(fs::exists(lib->store().object_path(*hash::parse(member.hash))));
    // Reading only reports the damage, whereas Store::verify() would move the object into this
    // folder.
    EXPECT_FALSE(fs::exists(lib->store().quarantine_dir()));

    // A well-formed hash with no object is "not found"; the malformed one below is refused as an
    // invalid request.
    const std::string absent = tagged_hash("never stored");
    EXPECT_EQ(read_object(*lib, absent).error().message, "not found: object " + absent);
    EXPECT_EQ(read_object(*lib, "sha256:ABC").error().message,
              "invalid request: not a sha256 hash: sha256:ABC");
}

} // namespace
