// The library commands as a script reaches them: voltane-cli call / call-seq with --library-root.
#include "kestrel/library.hpp"
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kestrel::plugin {
namespace {

// Runs the voltane-cli binary through the shell and checks what a script sees: exit code, stdout
// and stderr. A test hands its command line to run, which sends both streams to files in the
// fixture's directory, reads them back with slurp and returns the three results together. The
// longer tests first write a JSON script and pass it to call-seq, where a later step can use the
// answer of an earlier one.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class LibraryCliTest : public testing::PluginTest {
  protected:
    // The text of arguments reaches the shell as it is, so a caller puts single quotes around
    // command names: a bare | in plugin:kestrel-library|status would start a pipeline.
    CliRun run(const std::string &arguments) {
        const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        const std::string command = std::string(VOLTANE_BINARY_DIR) +
                                    "/src/cli/voltane-cli --library-root '" + root.string() + "' " +
                                    arguments + " >" + out + " 2>" + err;
        const int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit. A process ended by a signal gives
        // -1, which no expected code matches.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

    static std::string slurp(const fs::path &path) {
        // Binary mode and stream-buffer iterators keep each byte, whitespace and NUL included,
        // which the comparison of uploaded bytes relies on.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(LibraryCliTest, StatusPrintsTheOpenReportOfTheGivenRoot) {
    CliRun status = run("call 'plugin:kestrel-library|status'");
    ASSERT_EQ(status.code, 0) << status.err;
    auto report = nlohmann::ordered_json::parse(status.out);
    // rfind with start position 0 can match only at the beginning, so this is a starts-with test:
    // libraryId must be the first key in the printed text.
    EXPECT_EQ(status.out.rfind("{\"libraryId\":", 0), 0u) << status.out;
    EXPECT_EQ(report["libraryId"].get<std::string>().size(), 36u);
    EXPECT_EQ(report["recovered"], nlohmann::ordered_json::array());
    EXPECT_EQ(report["pruned"], 0);
    EXPECT_TRUE(fs::exists(root / "library.json")) << "the library was created at --library-root";
}

TEST_F(LibraryCliTest, ASecondProcessIsRefusedWithTheLockedErrorObject) {
    // The test process itself plays the other process. The opened library has to stay alive
    // through the loop, because the children are refused only while it holds the lock.
    auto running = Library::open_inner(LibraryOptions{root});
    ASSERT_TRUE(running) << running.error().message;
    for (const char *command : {"status", "journal_list", "gc"}) {
        CliRun refused = run(std::string("call 'plugin:kestrel-library|") + command + "'");
        EXPECT_EQ(refused.code, 1) << command;
        EXPECT_EQ(refused.out, "") << command;
        // The comparison is exact, so the error object must arrive on stderr without a trailing
        // newline.
        EXPECT_EQ(refused.err,
                  R"({"code":"locked","message":"the library is open in another process"})")
            << command;
    }
}

TEST_F(LibraryCliTest, ArgumentErrorsArePlainText) {
    // The arguments leave out outcomeKnown. The answer names that field and not the unknown op x,
    // and it is bare text where library refusals are JSON objects.
    CliRun bad = run("call 'plugin:kestrel-library|journal_fail' --args '{\"opId\": \"x\", "
                     "\"error\": \"e\"}'");
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "missing field `outcomeKnown`");
}

TEST_F(LibraryCliTest, OneSequenceSharesTheOpenLibrary) {
    // In a script, $0.id stands for the id field in the answer of step 0, so the advance reaches
    // the op that the first step began.
    const fs::path script = write("seq.json", R"([
        {"command": "plugin:kestrel-library|journal_begin",
         "args": {"begin": {"kind": "device-pull", "destructive": false}}},
        {"command": "plugin:kestrel-library|journal_advance",
         "args": {"opId": "$0.id", "state": "writing"}},
        {"command": "plugin:kestrel-library|journal_list", "args": {"unsettledOnly": true}}
    ])");
    CliRun seq = run("call-seq '" + script.string() + "'");
    ASSERT_EQ(seq.code, 0) << seq.err;
    std::vector<nlohmann::json> lines;
    std::istringstream in(seq.out);
    // call-seq prints one JSON object per line for each step, with the command's answer under the
    // json key.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u) << seq.out;
    const auto id = lines[0]["json"]["id"];
    EXPECT_EQ(lines[1]["json"]["id"], id);
    EXPECT_EQ(lines[1]["json"]["state"], "writing");
    ASSERT_EQ(lines[2]["json"].size(), 1u) << "the op is still running within the one process";
    EXPECT_EQ(lines[2]["json"][0]["state"], "writing");
}

TEST_F(LibraryCliTest, SaveACopyHasNoFolderPickerWithoutTheWindow) {
    CliRun refused = run("call 'plugin:kestrel-library|save_copy' --args '{\"id\": \"x\"}'");
    EXPECT_EQ(refused.code, 1);
    // The two raw literals join into one string, compared in full. The code is dialog-missing
    // although no asset x exists.
    EXPECT_EQ(refused.err, R"({"code":"dialog-missing","message":"no folder picker: Save a Copy )"
                           R"(needs the host application to register its dialog plug-in"})");
    CliRun available = run("call 'plugin:kestrel-library|save_copy_available'");
    EXPECT_EQ(available.code, 0) << available.err;
    // Having no picker is a normal answer here: exit code 0 and false on stdout, this time with a
    // newline.
    EXPECT_EQ(available.out, "false\n");
}

TEST_F(LibraryCliTest, UploadedBytesComeBackThroughImportAndReadObject) {
    // The explicit length of 10 is needed: without it the string would end at the NUL after RIFF
    // and only 4 bytes would be uploaded.
    const fs::path body = write("kick.bin", std::string("RIFF\0\x01kick", 10));
    // Steps count from 0: the import takes the staged id from step 1, and read_object takes the
    // hash of the first member from step 2.
    const fs::path script = write("seq.json", R"([
        {"command": "plugin:kestrel-library|register_kinds",
         "args": {"kinds": [{"id": "po32.sound", "label": "Sound", "relocation": "keep-both"}]}},
        {"command": "plugin:kestrel-library|stage_bytes", "bodyFile": ")" +
                                                  body.string() + R"("},
        {"command": "plugin:kestrel-library|import",
         "args": {"request": {"kind": "po32.sound", "name": "Kick",
                  "members": [{"path": "kick.bin", "role": "data", "source": {"staged": "$1.id"}}],
                  "provenance": {"method": "created", "appId": "a", "appVersion": "1"}}}},
        {"command": "plugin:kestrel-library|read_object",
         "args": {"hash": "$2.asset.members.0.hash"}, "out": ")" +
                                                  (dir / "out.bin").string() + R"("}
    ])");
    CliRun seq = run("call-seq '" + script.string() + "'");
    ASSERT_EQ(seq.code, 0) << seq.err;
    // For a step with an out path, the printed line names a file and the bytes themselves go to
    // that file.
    EXPECT_NE(seq.out.find(R"({"ok":true,"bytesFile":")"), std::string::npos) << seq.out;
    EXPECT_EQ(slurp(dir / "out.bin"), slurp(body));
}

} // namespace
} // namespace kestrel::plugin
