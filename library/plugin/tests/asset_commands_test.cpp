// The asset commands through the command table: a round trip through every command, the raw
// forms of stage_bytes and read_object, the undo token of a delete, and the scope checks of
// import and export.
#include "kestrel/ids.hpp"
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace kestrel::plugin {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::error_of;
using testing::json_of;
using testing::text_error_of;
using voltane::commands::BytesAnswer;
using voltane::commands::Response;

// Shared ground for the tests: the plugin is set up and a test kind registered before each one, so
// test bodies can import straight away. GoogleTest builds a new fixture object per test, so
// members do not carry over.
class AssetCommandsTest : public testing::PluginTest {
  protected:
    AssetCommandsTest() {
        set_up();
        register_test_kind();
    }

    static std::string slurp(const fs::path &path) {
        // Binary mode keeps the bytes as they are on disk, so contents can be compared exactly.
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, which then fails the comparison
        // with the expected bytes.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Builds an import request with one member whose source the test chooses. Everything else is
    // valid, so a refusal points to that source. The additional braces around the member make a
    // list holding one object.
    json request_with(json source) {
        return {{"kind", "test.sound"},
                {"name", "Kick"},
                {"members", {{{"path", "kick.wav"}, {"role", "audio"}, {"source", source}}}},
                {"provenance", {{"method", "imported"}, {"appId", "a"}, {"appVersion", "1"}}}};
    }
};

TEST_F(AssetCommandsTest, AnAssetGoesThroughEveryCommand) {
    auto staged = json_of(call_raw("stage_bytes", "RIFF...."));
    // RIFF and four dots make 8 bytes.
    EXPECT_EQ(staged["bytes"], 8);
    // The import refers to the upload by the id that stage_bytes returned, so the staging has to
    // come first.
    auto imported =
        json_of(call("import", {{"request", request_with({{"staged", staged["id"]}})}}));
    const auto asset = imported["asset"];
    const std::string id = asset["id"];
    EXPECT_EQ(asset["name"], "Kick");
    // The library holds no other asset that could clash with the name, so the answer has no
    // renamedFrom key.
    EXPECT_FALSE(imported.contains("renamedFrom"));

    EXPECT_EQ(json_of(call("get_asset", {{"id", id}})), asset);
    auto page = json_of(call("list_assets", {{"query", json::object()}}));
    EXPECT_EQ(page["total"], 1);
    EXPECT_EQ(page["items"][0]["id"], id);

    Response bytes = call("read_object", {{"hash", asset["members"][0]["hash"]}});
    // read_object answers with raw bytes and not JSON. The test has to stop here on another kind
    // of answer, because std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<BytesAnswer>(bytes)) << testing::describe(bytes);
    const auto &raw = std::get<BytesAnswer>(bytes).bytes;
    EXPECT_EQ(std::string(raw.begin(), raw.end()), "RIFF....");

    auto renamed = json_of(call("rename_asset", {{"id", id}, {"name", "Snare"}}));
    EXPECT_EQ(renamed["asset"]["name"], "Snare");
    auto updated = json_of(call("update_asset", {{"id", id}, {"update", {{"tags", {"dry"}}}}}));
    EXPECT_EQ(updated["tags"], json({"dry"}));
    // The update names only tags, so the name given by the rename before it must survive.
    EXPECT_EQ(updated["name"], "Snare");

    auto deleted = json_of(call("delete_asset", {{"id", id}}));
    EXPECT_EQ(deleted["type"], "library");
    EXPECT_EQ(deleted["asset"]["id"], id);
    // Stops the test when the token is missing, since reading a string from the absent value in
    // the next check would throw.
    ASSERT_TRUE(deleted.contains("undoToken")) << deleted.dump();
    EXPECT_TRUE(is_canonical_uuid(deleted["undoToken"].get<std::string>()));
    EXPECT_EQ(error_of(call("get_asset", {{"id", id}}))["code"], "not-found");
}

TEST_F(AssetCommandsTest, StageBytesTakesOnlyARawBody) {
    // A JSON body is refused even when it has a bytes key, as the command reads only what arrives
    // as a raw body.
    EXPECT_EQ(error_of(call("stage_bytes", {{"bytes", "x"}})),
              (ordered_json{{"code", "invalid"},
                            {"message", "invalid request: stage_bytes takes a raw binary body"}}));
}

TEST_F(AssetCommandsTest, ARelativeFileSourceIsRefusedBeforeAnythingIsStaged) {
    auto staged = json_of(call_raw("stage_bytes", "kept for a retry"));
    json request = request_with({{"staged", staged["id"]}});
    // The first member is valid and the second is not. That lets the test show that one bad path
    // refuses the whole request before the good member is used.
    request["members"].push_back(
        {{"path", "snare.wav"}, {"role", "audio"}, {"source", {{"file", "samples/snare.wav"}}}});
    EXPECT_EQ(
        error_of(call("import", {{"request", request}})),
        (ordered_json{{"code", "invalid-path"}, {"message", "invalid path: samples/snare.wav"}}));
    // The upload is still under its id in the staging folder, so the same id can be sent again
    // with a corrected request.
    EXPECT_TRUE(fs::exists(root / "staging" / "uploads" / staged["id"].get<std::string>()))
        << "the upload of the other member is untouched";
    EXPECT_TRUE(json_of(call("journal_list")).empty()) << "no import op was started";
}

TEST_F(AssetCommandsTest, FileSourcesOutsideTheAllowedFoldersAreRefused) {
    // The file really exists, so the refusal is about its folder and not about a missing file.
    const fs::path sample = write("samples/kick.wav", "RIFF");
    auto refused =
        error_of(call("import", {{"request", request_with({{"file", sample.string()}})}}));
    EXPECT_EQ(refused["code"], "out-of-scope");
    // The message names the parent folder and not the file, because scope_members hands the folder
    // of a source to the check.
    EXPECT_EQ(refused["message"],
              "path is outside the allowed folders: " + sample.parent_path().string());

    // The folder is allowed while the plugin is running, and the next command already sees it. The
    // request sent after this is the same one that was refused above.
    state.find<LibraryState>()->scope().allow(dir / "samples");
    auto imported =
        json_of(call("import", {{"request", request_with({{"file", sample.string()}})}}));
    EXPECT_EQ(imported["asset"]["members"][0]["bytes"], 4);
    EXPECT_TRUE(fs::exists(sample)) << "a file source is copied, not moved";
}

TEST_F(AssetCommandsTest, ExportIsRefusedOutsideTheAllowedFolders) {
    const std::string id = import_bytes("Kick", "RIFF")["id"];
    // The folder has to exist, so that the refusals below cannot come from a missing destination.
    fs::create_directories(dir / "exports");
    auto outside =
        error_of(call("export_asset", {{"id", id}, {"destDir", (dir / "exports").string()}}));
    EXPECT_EQ(outside, (ordered_json{{"code", "out-of-scope"},
                                     {"message", "path is outside the allowed folders: " +
                                                     (dir / "exports").string()}}));
    // A relative destination gets a code of its own, as it is turned down for its form before any
    // allowed folder matters.
    EXPECT_EQ(error_of(call("export_asset", {{"id", id}, {"destDir", "exports"}}))["code"],
              "invalid-path");
    // Checked before the folder is allowed: neither refused export may leave a file behind.
    EXPECT_TRUE(fs::is_empty(dir / "exports"));

    state.find<LibraryState>()->scope().allow(dir / "exports");
    auto written =
        json_of(call("export_asset", {{"id", id}, {"destDir", (dir / "exports").string()}}));
    // The answer lists the full path of the written file, which carries the name of the asset.
    EXPECT_EQ(written["files"], json({(dir / "exports" / "Kick.wav").string()}));
    EXPECT_EQ(slurp(dir / "exports" / "Kick.wav"), "RIFF");
}

TEST_F(AssetCommandsTest, ArgumentErrorsArePlainText) {
    // Arguments that do not decode are answered with plain text, unlike the errors in the tests
    // above, which are objects with a code and a message.
    struct Case {
        const char *command;
        json args;
        std::string message;
    };
    // The key copy is none of the three a member source knows, which are file, move and staged.
    json bad_source = request_with({{"copy", "/x"}});
    json bad_sort = {{"sort", "size"}};
    // No asset with the id x exists in this test, yet no case answers not-found: decoding fails
    // before a command looks anything up. Paths begin with the argument's own name, so a top-level
    // one such as onNameClash stands alone.
    for (const Case &c : {
             Case{"import",
                  {{"request", bad_source}},
                  "data did not match any variant of untagged enum MemberSource for "
                  "`request.members[0].source`"},
             Case{
                 "import", {{"request", {{"kind", "test.sound"}}}}, "missing field `request.name`"},
             Case{"list_assets",
                  {{"query", bad_sort}},
                  "invalid value: string \"size\", expected one of `name`, `created`, `updated` "
                  "for `query.sort`"},
             Case{"list_assets", json::object(), "missing field `query`"},
             Case{"register_kinds",
                  {{"kinds", {{{"id", "k"}, {"label", "K"}}}}},
                  "missing field `kinds[0].relocation`"},
             Case{"rename_asset",
                  {{"id", "x"}, {"name", "y"}, {"onNameClash", "rename"}},
                  "invalid value: string \"rename\", expected one of `kind-rule`, `refuse` for "
                  "`onNameClash`"},
             Case{"update_asset",
                  {{"id", "x"}, {"update", {{"tags", "dry"}}}},
                  "invalid type: string \"dry\", expected a sequence for `update.tags`"},
         }) {
        EXPECT_EQ(text_error_of(call(c.command, c.args)), c.message) << c.command;
    }
}

} // namespace
} // namespace kestrel::plugin
