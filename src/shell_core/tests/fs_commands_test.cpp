/*
 * Runs the file commands against a temporary data and log folder, first along an ordinary path of
 * use and then with paths they must refuse. Requests take two forms: JSON arguments for most
 * operations, and raw bytes with the path in a header for write_file. The first test is a chain in
 * which later steps need the folders and files made by earlier ones. The second sends a path
 * outside the scope through one operation after another.
 */
#include "shell_core/services/fs_commands.h"

#include "support/command_runner.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace voltane;
using namespace voltane::shell;
using namespace voltane::shell::testing;
using nlohmann::ordered_json;

namespace {

// Registers the commands with "data" and "logs" as their roots; whatever else lies in the
// temporary folder is outside them.
class FsCommandsTest : public ::testing::Test {
  protected:
    FsCommandsTest() {
        register_fs_commands(run.table, folder.path() / "data", folder.path() / "logs");
    }
    std::string args(const ordered_json &value) const { return value.dump(); }
    std::string at(const std::string &relative) const {
        return (folder.path() / relative).string();
    }

    // `folder` must outlive the use of its path in the constructor body, which runs once both
    // members exist.
    TempFolder folder{"fscmd"};
    CommandRunner run;
};

TEST_F(FsCommandsTest, WriteReadRoundTripInsideTheKitsFolder) {
    // The only relative path in this test: `baseDir` places it under the data folder, and
    // `recursive` allows the missing parents to be made.
    EXPECT_EQ(json_of(run.json("plugin:fs|mkdir", args({{"path", "po33-kits/kit 1"},
                                                        {"baseDir", "appData"},
                                                        {"recursive", true}}))),
              nullptr);
    // The header path is percent-encoded. at() starts with '/', which substr(1) drops and "%2F"
    // puts back in encoded form, and "kit%201" decodes to "kit 1". The length 3 keeps the NUL in
    // the middle.
    auto written = run.raw("plugin:fs|write_file", std::string("\x01\x00\xfe", 3),
                           {{"path", "%2F" + at("data/po33-kits/kit%201/a.wav").substr(1)}});
    EXPECT_EQ(json_of(written), nullptr);
    // The JSON form takes the path as it is, with a real space, and must reach the same file.
    auto bytes =
        run.json("plugin:fs|read_file", args({{"path", at("data/po33-kits/kit 1/a.wav")}}));
    ASSERT_TRUE(std::holds_alternative<commands::BytesAnswer>(bytes));
    EXPECT_EQ(std::get<commands::BytesAnswer>(bytes).bytes,
              (std::vector<std::uint8_t>{1, 0, 0xfe}));

    // Works without `recursive` because the first mkdir has already made the data folder.
    EXPECT_EQ(json_of(run.json("plugin:fs|mkdir", args({{"path", at("data/po33-backups")}}))),
              nullptr);
    EXPECT_EQ(
        json_of(run.json("plugin:fs|write_text_file", args({{"path", at("data/po33-backups/n.txt")},
                                                            {"contents", "a\r\nb\n"}}))),
        nullptr);
    // "a\r\nb\n" gives two lines: both kinds of line ending are stripped, and the final one does
    // not add an empty third line.
    EXPECT_EQ(json_of(run.json("plugin:fs|read_text_file_lines",
                               args({{"path", at("data/po33-backups/n.txt")}}))),
              ordered_json::parse(R"(["a", "b"])"));
    // Source and target lie in different allowed folders, so a rename may cross between them.
    EXPECT_EQ(
        json_of(run.json("plugin:fs|rename", args({{"oldPath", at("data/po33-backups/n.txt")},
                                                   {"newPath", at("data/po33-kits/n.txt")}}))),
        nullptr);
    EXPECT_EQ(
        json_of(run.json("plugin:fs|exists", args({{"path", at("data/po33-backups/n.txt")}}))),
        false);
    // The two entries are the folder "kit 1" and the renamed n.txt.
    EXPECT_EQ(
        json_of(run.json("plugin:fs|read_dir", args({{"path", at("data/po33-kits")}}))).size(), 2u);
}

TEST_F(FsCommandsTest, EveryOperationRefusesPathsOutsideTheScope) {
    // The file really exists, so a refusal cannot be mistaken for a missing file.
    folder.write("config/settings.json", "{}");
    const std::string outside = at("config/settings.json");
    // Operations with two paths must check both: copy_file has the outside path as its source,
    // rename as its target. `exists` is refused too, rather than answering true or false. The last
    // case tries to climb out of the base folder with "..".
    const std::pair<const char *, ordered_json> calls[] = {
        {"read_file", {{"path", outside}}},
        {"read_text_file", {{"path", outside}}},
        {"exists", {{"path", outside}}},
        {"write_text_file", {{"path", outside}, {"contents", "x"}}},
        {"remove", {{"path", outside}}},
        {"copy_file", {{"fromPath", outside}, {"toPath", at("data/po33-kits/stolen.json")}}},
        {"rename", {{"oldPath", at("data/po33-kits/x")}, {"newPath", outside}}},
        {"read_text_file", {{"path", "../../config/settings.json"}, {"baseDir", "appData"}}},
    };
    for (const auto &[operation, arguments] : calls) {
        auto answer = run.json(std::string("plugin:fs|") + operation, args(arguments));
        EXPECT_NE(text_error_of(answer).find("is not allowed"), std::string::npos)
            << operation << ": " << text_error_of(answer);
    }
    // write_file reads its path from a header, so the scope check needs its own case there.
    auto header_path = run.raw("plugin:fs|write_file", "x", {{"path", outside}});
    EXPECT_NE(text_error_of(header_path).find("is not allowed"), std::string::npos);
    EXPECT_EQ(text_error_of(run.raw("plugin:fs|write_file", "x", {})), "missing header `path`");
}

} // namespace
