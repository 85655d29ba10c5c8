/*
 * Drives the `plugin:store|...` commands through a CommandRunner against a temporary folder and
 * checks their JSON answers and error texts. The first test is one long sequence in which each
 * step depends on the state left by the earlier ones: set, save, delete, reload, then a second
 * runner on the same folder. The other test covers refused store names, a file that does not parse
 * and a missing argument.
 */
#include "shell_core/services/store_commands.h"

#include "support/command_runner.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace voltane::shell;
using namespace voltane::shell::testing;
using nlohmann::ordered_json;

namespace {

TEST(SettingsStore, ChangesStayInMemoryUntilSavedAndSurviveAReload) {
    TempFolder folder("store");
    CommandRunner run;
    register_store_commands(run.table, folder.path());

    // A successful `set` answers JSON null. An error would come out of json_of as a string and
    // fail the comparison.
    EXPECT_EQ(json_of(run.json(
                  "plugin:store|set",
                  R"({"path": "settings.json", "key": "analytics", "value": {"on": true}})")),
              nullptr);
    EXPECT_EQ(json_of(run.json("plugin:store|set",
                               R"({"path": "settings.json", "key": "theme", "value": "dark"})")),
              nullptr);
    EXPECT_EQ(json_of(run.json("plugin:store|get", R"({"path": "settings.json", "key": "theme"})")),
              "dark");
    // The `get` above already saw the value, so it was answered without a file.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "settings.json"));

    EXPECT_EQ(json_of(run.json("plugin:store|save", R"({"path": "settings.json"})")), nullptr);
    // The answer tells whether the key was there: true now, false when the same deletion is
    // repeated.
    EXPECT_EQ(
        json_of(run.json("plugin:store|delete", R"({"path": "settings.json", "key": "theme"})")),
        true);
    EXPECT_EQ(
        json_of(run.json("plugin:store|delete", R"({"path": "settings.json", "key": "theme"})")),
        false);
    // Memory now holds only "analytics", while the saved file still has both keys.
    EXPECT_EQ(json_of(run.json("plugin:store|length", R"({"path": "settings.json"})")), 1);

    // Reloading drops the unsaved deletion.
    EXPECT_EQ(json_of(run.json("plugin:store|reload", R"({"path": "settings.json"})")), nullptr);
    // Entries are [key, value] pairs in an array, so their order is part of the expectation.
    EXPECT_EQ(json_of(run.json("plugin:store|entries", R"({"path": "settings.json"})")),
              ordered_json::parse(R"([["analytics", {"on": true}], ["theme", "dark"]])"));
    EXPECT_EQ(json_of(run.json("plugin:store|keys", R"({"path": "settings.json"})")),
              ordered_json::parse(R"(["analytics", "theme"])"));
    EXPECT_EQ(json_of(run.json("plugin:store|has", R"({"path": "settings.json", "key": "theme"})")),
              true);

    // A second store is separate, and a fresh process reads what was saved.
    EXPECT_EQ(json_of(run.json("plugin:store|length", R"({"path": "other.json"})")), 0);
    // The new runner has its own table and state, so the values it reports have to come from the
    // saved file.
    CommandRunner later;
    register_store_commands(later.table, folder.path());
    EXPECT_EQ(json_of(later.json("plugin:store|values", R"({"path": "settings.json"})")),
              ordered_json::parse(R"([{"on": true}, "dark"])"));
    EXPECT_EQ(json_of(later.json("plugin:store|clear", R"({"path": "settings.json"})")), nullptr);
    EXPECT_EQ(json_of(later.json("plugin:store|length", R"({"path": "settings.json"})")), 0);
}

TEST(SettingsStore, RefusesNamesOutsideTheFolderAndBrokenFiles) {
    TempFolder folder("store");
    folder.write("broken.json", "[1, 2");
    CommandRunner run;
    register_store_commands(run.table, folder.path());
    // Covers a parent folder, a subfolder, an empty name and a leading dot.
    for (const char *name : {"../escape.json", "a/b.json", "", ".hidden"}) {
        // The name is pasted into the JSON text unescaped, so names added to the list must not
        // contain quotes or backslashes.
        auto answer =
            run.json("plugin:store|get", std::string(R"({"key": "k", "path": ")") + name + "\"}");
        EXPECT_NE(text_error_of(answer).find("invalid store name"), std::string::npos) << name;
    }
    EXPECT_NE(text_error_of(run.json("plugin:store|keys", R"({"path": "broken.json"})"))
                  .find("does not hold a JSON object"),
              std::string::npos);
    EXPECT_EQ(text_error_of(run.json("plugin:store|set", R"({"path": "s.json", "key": "k"})")),
              "missing field `value`");
}

} // namespace
