/*
 * Checks the commands that list and remove rotated session logs. The fixture fills a log folder
 * with real rotated logs and with entries that only resemble them: the live log, a note, a folder
 * and a link. Listing must skip these, and removal must refuse them and leave them in place.
 */
#include "shell_core/services/log_file_commands.h"

#include "support/command_runner.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace voltane;
using namespace voltane::shell;
using namespace voltane::shell::testing;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// The near misses are shared by the tests, so a new entry in the log folder can change the
// expected lists.
class LogFileCommandsTest : public ::testing::Test {
  protected:
    LogFileCommandsTest() {
        // Registered before the folder is filled, so `list` has to read the folder when it is
        // called.
        register_log_file_commands(run.table, logs);
        folder.write("logs/session.log");
        folder.write("logs/session_2025-01-02_10-11-12.log");
        folder.write("logs/session.log.2025-01-01");
        folder.write("logs/notes.txt");
        // Writing a file inside makes "session_folder.log" a folder whose name fits the rotated
        // form.
        folder.write("logs/session_folder.log/inside.txt");
        folder.write("config/session_2020-01-01_00-00-00.log", "keep");
        // The link's name and its target's name both fit the form, so only the kind of entry can
        // rule it out.
        fs::create_symlink(folder.path() / "config/session_2020-01-01_00-00-00.log",
                           logs / "session_2021-01-01_00-00-00.log");
    }
    ordered_json list() { return json_of(run.json("plugin:log-files|list", "{}")); }
    commands::Response remove(const std::string &name) {
        return run.json("plugin:log-files|remove", ordered_json{{"name", name}}.dump());
    }

    TempFolder folder{"logfiles"};
    // Relies on `folder` being declared first, as its path is needed here.
    fs::path logs = folder.path() / "logs";
    CommandRunner run;
};

TEST_F(LogFileCommandsTest, ListsOnlyTheRotatedLogFiles) {
    // '.' (0x2E) sorts before '_' (0x5F), so the "session.log." name comes first.
    EXPECT_EQ(list(), ordered_json::parse(
                          R"(["session.log.2025-01-01", "session_2025-01-02_10-11-12.log"])"));
}

TEST_F(LogFileCommandsTest, RemovesARotatedLogAndNothingElse) {
    EXPECT_EQ(json_of(remove("session_2025-01-02_10-11-12.log")), nullptr);
    EXPECT_EQ(json_of(remove("session.log.2025-01-01")), nullptr);
    // Both rotated logs are gone, and the list shows it at once.
    EXPECT_EQ(list(), ordered_json::array());

    // The third name starts with "session_" and ends in ".log", yet its folder part would lead
    // into "config". The last one has a valid form but no file.
    const std::pair<std::string, const char *> refused[] = {
        {"session.log", "is not an old session log"},
        {"notes.txt", "is not an old session log"},
        {"session_/../../config/session_2020-01-01_00-00-00.log", "is not an old session log"},
        {"session_folder.log", "is not a plain file"},
        {"session_2021-01-01_00-00-00.log", "is not a plain file"}, // a link
        {"session_2024-05-05_00-00-00.log", "There is no session log"},
    };
    // The second remove runs only to print the answer after a failure; a refused call changes
    // nothing, so it can be repeated.
    for (const auto &[name, why] : refused)
        EXPECT_NE(text_error_of(remove(name)).find(why), std::string::npos)
            << name << ": " << text_error_of(remove(name));
    for (const char *kept : {"session.log", "notes.txt", "session_folder.log/inside.txt"})
        EXPECT_TRUE(fs::exists(logs / kept)) << kept;
    // Checks the link itself, and the next line that its target survived as well.
    EXPECT_TRUE(fs::is_symlink(logs / "session_2021-01-01_00-00-00.log"));
    EXPECT_TRUE(fs::exists(folder.path() / "config/session_2020-01-01_00-00-00.log"));
}

// The log folder may not exist yet, which must give an empty list and not an error.
TEST(LogFileCommands, AMissingLogFolderHoldsNoOldLogs) {
    TempFolder folder{"nologs"};
    CommandRunner run;
    register_log_file_commands(run.table, folder.path() / "not-yet");
    EXPECT_EQ(json_of(run.json("plugin:log-files|list", "{}")), ordered_json::array());
}

} // namespace
