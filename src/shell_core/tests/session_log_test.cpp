/*
 * Writes through a SessionLog into a temporary folder and reads the files back from disk. The live
 * file is "session.log", and any other name in the folder counts as rotated. The tests pin the
 * line format and level filter, rotation by size, and what a second log does with a file it finds
 * already there.
 */
#include "shell_core/session_log.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace voltane::shell;
using voltane::shell::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The order is whatever the directory iterator yields, so callers count or search the result and
// do not rely on its sequence.
std::vector<fs::path> rotated_files(const fs::path &folder) {
    std::vector<fs::path> out;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "session.log")
            out.push_back(entry.path());
    return out;
}

TEST(SessionLog, WritesStampedLinesAtInfoAndAbove) {
    TempFolder folder("log");
    SessionLog log(folder.path() / "logs");
    // This line must leave no trace: `seen` is compared as a whole, so an extra row would fail the
    // test.
    log.write(LogLevel::debug, "app", "too chatty");
    log.write(LogLevel::info, "app_lib::po33", "codec ready");
    log.write(LogLevel::error, "webview", "[Send] I couldn't play the signal");

    const std::string text = read(folder.path() / "logs" / "session.log");
    const std::regex line(
        R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[([^\]]+)\]\[([A-Z]+)\] (.*))");
    std::istringstream lines(text);
    std::vector<std::string> seen;
    for (std::string row; std::getline(lines, row);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row, match, line)) << row;
        seen.push_back(match[1].str() + "|" + match[2].str() + "|" + match[3].str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"app_lib::po33|INFO|codec ready",
                                              "webview|ERROR|[Send] I couldn't play the signal"}));
}

TEST(SessionLog, RotatesAtTheThresholdAndKeepsEveryOldFile) {
    TempFolder folder("log");
    SessionLog log(folder.path(), 200);
    const std::string message(100, 'm');
    for (int i = 0; i < 7; i++)
        log.write(LogLevel::info, "test", message + std::to_string(i));

    // Every line is longer than 100 bytes, so every second line fills a file: three rotations
    // happen within the same second and must not overwrite each other.
    auto rotated = rotated_files(folder.path());
    // Messages 0 to 5 leave in pairs; message 6 stays alone in session.log, which is why that file
    // is added to `all` below.
    ASSERT_EQ(rotated.size(), 3u);
    // The stamp resolves only to seconds, so the optional number is what keeps names from the same
    // second apart.
    const std::regex name(R"(session_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(_\d+)?\.log)");
    std::string all;
    for (const auto &file : rotated) {
        EXPECT_TRUE(std::regex_match(file.filename().string(), name)) << file;
        EXPECT_GE(fs::file_size(file), 200u);
        all += read(file);
    }
    all += read(folder.path() / "session.log");
    for (int i = 0; i < 7; i++)
        EXPECT_NE(all.find(message + std::to_string(i) + "\n"), std::string::npos) << i;
}

TEST(SessionLog, ReopeningAppendsAndCountsTheExistingSize) {
    TempFolder folder("log");
    {
        SessionLog first(folder.path(), 150);
        first.write(LogLevel::warn, "one", std::string(90, 'a'));
    }
    EXPECT_TRUE(rotated_files(folder.path()).empty());
    // One line is 90 characters plus its stamp, under the limit of 150. Rotation can therefore
    // happen here only if the bytes written by `first` are counted too.
    SessionLog second(folder.path(), 150);
    second.write(LogLevel::warn, "two", std::string(90, 'b'));
    EXPECT_EQ(rotated_files(folder.path()).size(), 1u);
}

} // namespace
