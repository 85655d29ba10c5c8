/*
 * Checks how a call sequence refers back to earlier answers and what it prints. The first test
 * gives resolve_references a hand-made answer list; the second registers three small commands,
 * runs a script file through a real Dispatcher and compares stdout byte for byte. Calls are
 * numbered from 0 in script order, and a failed call keeps its number.
 */
#include "cli/call.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace voltane;
using namespace voltane::commands;
using ojson = nlohmann::ordered_json;

TEST(CallReferences, ResolveIntoEarlierAnswers) {
    std::vector<std::optional<ojson>> answers = {ojson{{"id", 7}, {"items", {{{"name", "a"}}}}}, std::nullopt};
    // Text that merely starts with `$` must pass through: `$5x` read as a reference to call 5
    // would be refused, since only two answers exist, and ok() below would fail.
    auto resolved = cli::resolve_references(ojson{{"id", "$0.id"}, {"name", "$0.items.0.name"}, {"all", "$0"},
                                                 {"plain", "$ not a ref"}, {"money", "$5x"}},
                                            answers);
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    EXPECT_EQ((*resolved)["id"], 7);
    EXPECT_EQ((*resolved)["name"], "a");
    EXPECT_EQ((*resolved)["all"], answers[0]);
    EXPECT_EQ((*resolved)["plain"], "$ not a ref");

    // Index 1 is present but holds no answer, while index 2 lies past the end of the list, so the
    // two give different messages.
    EXPECT_NE(cli::resolve_references(ojson{{"x", "$1.id"}}, answers).error().find("call 1 failed"), std::string::npos);
    EXPECT_NE(cli::resolve_references(ojson{{"x", "$0.nope"}}, answers).error().find("no field `nope`"),
              std::string::npos);
    EXPECT_NE(cli::resolve_references(ojson{{"x", "$2"}}, answers).error().find("has not run yet"), std::string::npos);
}

TEST(CallSeq, RunsInOneProcessAndPrintsOneLinePerCall) {
    CommandTable table;
    int counter = 0;
    table.add("next", Runs::on_main_thread, [&counter](const Request &, AppState &) -> Response {
        return JsonAnswer{{{"id", ++counter}}};
    });
    table.add("echo", Runs::on_worker, [](const Request &request, AppState &) -> Response {
        return JsonAnswer{{{"args", request.args}, {"header", request.header("po33-takes").value_or("")}}};
    });
    table.add("bytes", Runs::on_worker, [](const Request &, AppState &) -> Response {
        return BytesAnswer{{1, 2, 3}};
    });
    AppState state;
    WorkerPool pool(1);
    Dispatcher dispatcher(table, state, pool);

    auto dir = std::filesystem::temp_directory_path() / "voltane-call-seq-test";
    std::filesystem::create_directories(dir);
    auto out = (dir / "out.bin").string();
    auto script = (dir / "seq.ojson").string();
    // Call 2 fails by design, so call 3 cannot resolve its reference, yet call 4 must still run.
    std::ofstream(script) << R"([
      {"command": "next"},
      {"command": "echo", "args": {"id": "$0.id"}, "headers": {"po33-takes": "$0.id"}},
      {"command": "missing"},
      {"command": "echo", "args": {"id": "$2.id"}},
      {"command": "bytes", "out": ")" << out << R"("}
    ])";
    testing::internal::CaptureStdout();
    int code = cli::run_call_seq(dispatcher, script);
    std::string printed = testing::internal::GetCapturedStdout();
    // The exit code stays 0 although calls 2 and 3 failed; their errors appear only in the printed
    // lines.
    EXPECT_EQ(code, 0);
    // The same `$0.id` arrives as the number 1 in the arguments but as the text "1" in the header.
    const std::string expected =
        R"({"ok":true,"json":{"id":1}})" "\n"
        R"({"ok":true,"json":{"args":{"id":1},"header":"1"}})" "\n"
        R"({"ok":false,"error":"unknown command `missing`"})" "\n"
        R"({"ok":false,"error":"reference $2.id: call 2 failed or gave no JSON answer"})" "\n"
        R"({"ok":true,"bytesFile":")" + out + "\"}\n";
    EXPECT_EQ(printed, expected);
    std::ifstream written(out, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string("\x01\x02\x03"));
    std::filesystem::remove_all(dir);
}
