/*
 * Checks how a list of file and folder paths becomes a sorted list of audio files, and what the
 * intake commands answer. The fixture gives each test its own folder under the system's temporary
 * folder, fills it through touch and builds expected paths with `at`. Most tests call
 * get_audio_files_from_paths directly and compare the whole list, so order and duplicates count.
 * The last test goes through a dispatcher instead, where the kind of answer and the exact message
 * matter.
 */
#include "shell_core/file_intake.h"

#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace voltane;
using namespace voltane::shell;
namespace fs = std::filesystem;

namespace {

// Keeps the tests apart on disk, so that a folder scan finds only what the running test created.
class FileIntakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps tests within one run
        // apart.
        root = fs::temp_directory_path() /
               ("voltane-intake-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended early may have left under the same name, since stray files
        // would appear in the results.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        // One test takes all rights from "locked", and without them remove_all could not list the
        // folder. In the other tests it does not exist, and the error code absorbs that failure.
        fs::permissions(root / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    // Creates missing parent folders and returns the same text as at(relative). The content does
    // not matter to tests that select by extension. The temporary stream closes at the end of its
    // statement, so the file is complete on return.
    std::string touch(const std::string &relative) {
        fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path.string();
    }
    std::string at(const std::string &relative) const { return (root / relative).string(); }

    fs::path root;
};

// a.txt is left out, the capitals in b.WAV are kept, and "drop/b.WAV" sorts before
// "drop/sub/c.opus" because 'b' comes before 's'.
TEST_F(FileIntakeTest, FolderExpandsToSortedAudioFilesIncludingSubFolders) {
    touch("drop/b.WAV");
    touch("drop/a.txt");
    touch("drop/sub/c.opus");
    auto files = get_audio_files_from_paths({at("drop")});
    ASSERT_TRUE(files.ok()) << files.error();
    EXPECT_EQ(*files, (std::vector<std::string>{at("drop/b.WAV"), at("drop/sub/c.opus")}));
}

// A path given twice is returned twice, and the two missing paths are left out without failing the
// call.
TEST_F(FileIntakeTest, FilesKeepTheirGivenFormDuplicatesAndMissingPaths) {
    const std::string song = touch("song.flac");
    auto files = get_audio_files_from_paths({song, at("missing.wav"), song, at("nothing/here")});
    ASSERT_TRUE(files.ok()) << files.error();
    EXPECT_EQ(*files, (std::vector<std::string>{song, song}));
}

TEST_F(FileIntakeTest, ResultIsSortedByteWiseAcrossArguments) {
    const std::string z = touch("z.ogg"), upper = touch("Z.ogg"), a = touch("a.ogg");
    auto files = get_audio_files_from_paths({z, a, upper});
    ASSERT_TRUE(files.ok());
    EXPECT_EQ(*files, (std::vector<std::string>{upper, a, z}));
}

// Extensions are passed without the dot and must match in full: "wav " with a trailing space and
// the shortened "wa" are both refused.
TEST(AudioExtension, EightExtensionsWithoutRegardToCase) {
    const std::pair<const char *, bool> cases[] = {
        {"wav", true},  {"WAV", true},  {"flac", true}, {"Mp3", true},   {"ogg", true},
        {"aiff", true}, {"AIF", true},  {"m4a", true},  {"opus", true},  {"mp4", false},
        {"aac", false}, {"wma", false}, {"", false},    {"wav ", false}, {"wa", false},
    };
    for (auto [extension, audio] : cases)
        EXPECT_EQ(is_audio_extension(extension), audio) << extension;
}

// track.wav.txt counts as txt and take.txt.wav as wav; a name without a dot has no extension.
TEST_F(FileIntakeTest, OnlyTheLastDotCounts) {
    const std::string mp3 = touch("track.Mp3");
    touch("track.mp4");
    touch("track");
    touch("track.wav.txt");
    const std::string double_dot = touch("take.txt.wav");
    auto files = get_audio_files_from_paths(
        {mp3, at("track.mp4"), at("track"), at("track.wav.txt"), double_dot});
    ASSERT_TRUE(files.ok());
    EXPECT_EQ(*files, (std::vector<std::string>{double_dot, mp3}));
    // Scanning the folder must choose the same files as naming them one by one.
    auto folder = get_audio_files_from_paths({root.string()});
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(*folder, (std::vector<std::string>{double_dot, mp3}));
}

// The readable folder holds a valid file, yet the call must give an error and not a partial list.
TEST_F(FileIntakeTest, UnreadableFolderFailsTheWholeCall) {
    touch("ok/a.wav");
    touch("locked/b.wav");
    // Rights are taken away only after touch has put a file inside, as it could not do so
    // afterwards.
    fs::permissions(root / "locked", fs::perms::none);
    // The child compares the whole message and reports by exit code: 0 for a match, 1 for any
    // other result, 3 when it could not give up root.
    const std::string expected =
        "Failed to read directory '" + at("locked") + "': Permission denied";
    // Root reads every folder, so the call runs in a child that gives up root first.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0)
                std::_Exit(3);
            auto files = get_audio_files_from_paths({at("ok"), at("locked")});
            std::_Exit(!files.ok() && files.error() == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// "music/again" points back at "music", so following links blindly would never end. loop.aif is
// listed once, and far.m4a appears under the link's path, not under "elsewhere".
TEST_F(FileIntakeTest, LinkCycleTerminatesAndLinkedFoldersAreFollowed) {
    touch("music/loop.aif");
    touch("elsewhere/far.m4a");
    fs::create_directory_symlink(root / "music", root / "music" / "again");
    fs::create_directory_symlink(root / "elsewhere", root / "music" / "there");
    auto files = get_audio_files_from_paths({at("music")});
    ASSERT_TRUE(files.ok()) << files.error();
    EXPECT_EQ(*files, (std::vector<std::string>{at("music/loop.aif"), at("music/there/far.m4a")}));
}

TEST(FileIntakeCommands, AnswerFormsAndFixedMessages) {
    commands::CommandTable table;
    register_file_intake_commands(table);
    commands::AppState state;
    commands::WorkerPool pool(1);
    // Declared last, so it is destroyed before the table, state and pool it was given.
    commands::Dispatcher dispatcher(table, state, pool);
    // Copies the argument text into the request body without its closing NUL, so the text only has
    // to live until the call returns.
    auto call = [&](const char *name, const char *args) {
        commands::Request request;
        request.name = name;
        request.body.assign(args, args + std::strlen(args));
        return dispatcher.call(std::move(request));
    };

    // The expected text is the refusal given away from Windows, so this check assumes another
    // platform.
    auto microphone = call("open_microphone_settings", "{}");
    ASSERT_TRUE(std::holds_alternative<commands::TextError>(microphone));
    EXPECT_EQ(std::get<commands::TextError>(microphone).message,
              "Opening microphone settings is currently supported on Windows only");

    auto missing = call("read_file_bytes", R"({"path": "/nonexistent/voltane.bin"})");
    ASSERT_TRUE(std::holds_alternative<commands::TextError>(missing));
    EXPECT_EQ(std::get<commands::TextError>(missing).message,
              "Failed to read file '/nonexistent/voltane.bin': No such file or directory");

    const fs::path file = fs::temp_directory_path() / ("voltane-bytes-" + std::to_string(getpid()));
    { std::ofstream(file, std::ios::binary) << std::string("\x00\xff\x10", 3); }
    // The path goes into the JSON unescaped, which works only while the temporary folder's path
    // has no quote or backslash.
    auto bytes = call("read_file_bytes", ("{\"path\": \"" + file.string() + "\"}").c_str());
    // Removed before the assertions, so a failing one leaves no file behind.
    fs::remove(file);
    ASSERT_TRUE(std::holds_alternative<commands::BytesAnswer>(bytes));
    EXPECT_EQ(std::get<commands::BytesAnswer>(bytes).bytes,
              (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));

    // The message names both the value received and the argument, so a caller can see which one
    // had the wrong type.
    auto wrong = call("get_audio_files_from_paths", R"({"paths": "not a list"})");
    ASSERT_TRUE(std::holds_alternative<commands::TextError>(wrong));
    EXPECT_EQ(std::get<commands::TextError>(wrong).message,
              "invalid type: string \"not a list\", expected a sequence for `paths`");

    // Only the kind of answer is fixed here; its wording is free to change.
    auto greeting = call("process_file", R"({"filepath": "/tmp/x.wav"})");
    ASSERT_TRUE(std::holds_alternative<commands::JsonAnswer>(greeting));
    EXPECT_TRUE(std::get<commands::JsonAnswer>(greeting).value.is_string());
}

} // namespace
