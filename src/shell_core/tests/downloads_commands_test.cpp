/*
 * Drives the Downloads commands write_file and remove through a command table and checks both the
 * answer and what is left on disk. The fixture registers them against a folder that does not exist
 * yet. Its save helper sends raw bytes with the name and the mode in headers, while its remove
 * helper sends JSON. A new file whose name is taken is refused with a structured error carrying a
 * code; the other refusals tested here are plain text. After a refusal most tests look at the
 * folder again, because a right message with a changed file would still be a failure.
 */
#include "shell_core/services/downloads_commands.h"
#include "shell_core/services/downloads_folder.h"

#include "support/command_runner.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

using namespace voltane;
using namespace voltane::shell;
using namespace voltane::shell::testing;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps each byte as stored, NULs included. A file that cannot be opened also gives an
// empty string, so a check for an empty file needs its own existence test.
std::string contents(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Lists direct entries only, with folders and links counted like files. The iterator throws when
// the folder is missing, so something must have created it first.
std::set<std::string> names_in(const fs::path &folder) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The structured error of an answer, or null when it gave something else.
ordered_json structured_error_of(const commands::Response &response) {
    // A success or a plain-text error gives no JsonError pointer and turns into null, so a
    // comparison with name_taken fails cleanly instead of throwing.
    const auto *error = std::get_if<commands::JsonError>(&response);
    return error ? error->value : ordered_json();
}

// What a new file's save answers when the name is taken: a code the page can act on.
ordered_json name_taken(const std::string &name) {
    // ordered_json compares members in order, so the answer must also put `code` before `message`.
    return {{"code", "exists"}, {"message", "Downloads already has a file named '" + name + "'"}};
}

// Each test gets a new fixture object, so no file or registration carries over from one test to
// the next.
class DownloadsCommandsTest : public ::testing::Test {
  protected:
    // The body runs after the members are built, so both the table and the downloads path are
    // ready here.
    DownloadsCommandsTest() { register_downloads_commands(run.table, downloads); }

    // Takes the name already percent-encoded, since it travels in a header. `headers` is a copy,
    // so adding the name does not touch the caller's map. Without a `replace` or `append` entry
    // the save is for a new file.
    commands::Response save(const std::string &encoded_name, const std::string &bytes,
                            std::map<std::string, std::string> headers = {}) {
        headers["name"] = encoded_name;
        return run.raw("plugin:downloads|write_file", bytes, headers);
    }
    // Here the name is plain JSON text and is not percent-encoded: the file saved as "kit%201.wav"
    // is removed as "kit 1.wav".
    commands::Response remove(const std::string &name) {
        return run.json("plugin:downloads|remove", ordered_json{{"name", name}}.dump());
    }

    // Must stay declared before `downloads`, whose initializer calls folder.path().
    TempFolder folder{"downloads"};
    // Not there yet: the first save creates it.
    fs::path downloads = folder.path() / "home" / "Downloads";
    CommandRunner run;
};

// Follows one file through a save in pieces: the first piece creates it, later ones are appended,
// and each answer repeats the full path.
TEST_F(DownloadsCommandsTest, APieceBySavedFileIsCreatedExtendedAndReturnedByPath) {
    const fs::path expected = downloads / "kit 1.wav";
    // "%20" decodes to a space, giving "kit 1.wav". The explicit length 5 keeps the NUL that a
    // plain string literal would lose. `replace` is sent although nothing is there to replace, so
    // it must also create.
    EXPECT_EQ(json_of(save("kit%201.wav", std::string("RIFF\0", 5), {{"replace", "true"}})),
              expected.string());
    EXPECT_EQ(json_of(save("kit%201.wav", "data", {{"append", "true"}})), expected.string());
    // Appending nothing is a success and leaves the length as it was.
    EXPECT_EQ(json_of(save("kit%201.wav", "", {{"append", "true"}})), expected.string());
    // Five bytes from the first piece and four from the second make 9. A string built without the
    // length would stop at the NUL.
    EXPECT_EQ(contents(expected), std::string("RIFF\0data", 9));

    // An empty save still leaves a file, as a stream that brought nothing must.
    EXPECT_EQ(json_of(save("empty.bin", "")), (downloads / "empty.bin").string());
    EXPECT_TRUE(fs::is_regular_file(downloads / "empty.bin"));
    EXPECT_EQ(fs::file_size(downloads / "empty.bin"), 0u);

    // An abandoned stream is removed again.
    EXPECT_EQ(json_of(remove("kit 1.wav")), nullptr);
    EXPECT_EQ(names_in(downloads), std::set<std::string>{"empty.bin"});
}

TEST_F(DownloadsCommandsTest, AnExistingFileIsReplacedOnlyWhenAskedAndWhole) {
    EXPECT_EQ(json_of(save("kit.wav", "first")), (downloads / "kit.wav").string());
    // Without a mode header the taken name is refused, and the next check shows that the first
    // content survived.
    EXPECT_EQ(structured_error_of(save("kit.wav", "second")), name_taken("kit.wav"));
    EXPECT_EQ(contents(downloads / "kit.wav"), "first");

    EXPECT_EQ(json_of(save("kit.wav", "second", {{"replace", "true"}})),
              (downloads / "kit.wav").string());
    EXPECT_EQ(contents(downloads / "kit.wav"), "second");
    // No temporary file is left beside it.
    EXPECT_EQ(names_in(downloads), std::set<std::string>{"kit.wav"});

    // A folder of that name is never replaced.
    fs::create_directory(downloads / "kits");
    // With `replace` a folder is refused in plain text, while the same name without a mode gives
    // the structured `exists` error checked below.
    EXPECT_NE(text_error_of(save("kits", "x", {{"replace", "true"}})).find("has a folder named"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(downloads / "kits"));
    EXPECT_EQ(structured_error_of(save("kits", "x")), name_taken("kits"));
    // The extra parentheses keep the comma between the two names from splitting the macro's
    // arguments; a set with one name needs none.
    EXPECT_EQ(names_in(downloads), (std::set<std::string>{"kit.wav", "kits"}));
}

TEST_F(DownloadsCommandsTest, NamesThatCouldLeaveTheFolderOrHideAFileAreRefused) {
    // This file sits just above the downloads folder, where "../secret.txt" would lead. Writing it
    // creates "home" but not "home/Downloads".
    folder.write("home/secret.txt", "keep");
    // Names are given encoded and the rules apply after decoding: "..%2Fsecret.txt" becomes
    // "../secret.txt" and "kit%00.wav" holds a NUL. The last name is 252 + 4 = 256 bytes, one over
    // the limit; the accepted name at the end of the test is 251 + 4 = 255.
    const std::pair<std::string, const char *> refused[] = {
        {"", "is empty"},
        {"..%2Fsecret.txt", "has a folder part"},
        {"%2Ftmp%2Fx.wav", "has a folder part"},
        {"a%2Fb.wav", "has a folder part"},
        {"..", "begins with a full stop"},
        {".", "begins with a full stop"},
        {".bashrc", "begins with a full stop"},
        {"kit%0A.wav", "has a control character"},
        {"kit%00.wav", "has a control character"},
        {"%FF.wav", "is not UTF-8 text"},
        {std::string(252, 'k') + ".wav", "is longer than 255 bytes"},
    };
    // Eleven names in three modes make 33 saves, so no mode can skip the name check.
    for (const auto &[encoded, why] : refused) {
        // "" sends no mode header: a new file.
        for (const char *mode : {"", "replace", "append"}) {
            auto answer = save(encoded, "x", {{mode, "true"}});
            EXPECT_NE(text_error_of(answer).find(why), std::string::npos)
                << encoded << " (" << mode << "): " << text_error_of(answer);
        }
    }
    EXPECT_NE(text_error_of(remove("../secret.txt")).find("has a folder part"), std::string::npos);
    EXPECT_EQ(contents(folder.path() / "home/secret.txt"), "keep");
    // "Downloads" is absent from the list, so a refused save must not even create the folder.
    EXPECT_EQ(names_in(folder.path() / "home"), std::set<std::string>{"secret.txt"});

    // Ordinary names with spaces, dots inside, non-ASCII letters and the longest allowed length.
    for (const std::string &name :
         {std::string("Voltane-1.3.1.deb"), std::string("Ünïcødé Kit 1-8.mtpreset"),
          std::string(251, 'k') + ".wav"})
        EXPECT_TRUE(check_download_name(name).ok()) << name;
}

// Covers a link in each mode: appending and saving as new are refused, while replacing and
// removing act on the link itself.
TEST_F(DownloadsCommandsTest, NothingIsWrittenThroughALink) {
    const fs::path outside = folder.write("home/outside.txt", "untouched");
    fs::create_directories(downloads);
    fs::create_symlink(outside, downloads / "linked.wav");

    // Opening the link for appending would have added the bytes to outside.txt.
    EXPECT_NE(text_error_of(save("linked.wav", "x", {{"append", "true"}})).find("is a link"),
              std::string::npos);
    // The link's own name counts as taken, whatever it points to.
    EXPECT_EQ(structured_error_of(save("linked.wav", "x")), name_taken("linked.wav"));
    EXPECT_EQ(contents(outside), "untouched");

    // Replacing puts a file where the link was; removing takes the link, not what it led to.
    EXPECT_EQ(json_of(save("linked.wav", "new", {{"replace", "true"}})),
              (downloads / "linked.wav").string());
    // is_symlink looks at the entry without following it, so this proves a real file took the
    // link's place.
    EXPECT_FALSE(fs::is_symlink(downloads / "linked.wav"));
    EXPECT_EQ(contents(downloads / "linked.wav"), "new");
    fs::create_symlink(outside, downloads / "again.wav");
    EXPECT_EQ(json_of(remove("again.wav")), nullptr);
    EXPECT_EQ(contents(outside), "untouched");
}

TEST_F(DownloadsCommandsTest, AddingToAMissingFileOrAPipeIsRefused) {
    EXPECT_EQ(text_error_of(save("gone.wav", "x", {{"append", "true"}})),
              "There is no file named 'gone.wav' in Downloads to add to");
    // Appending must not create the file, or a stream that lost its first piece would leave a
    // partial one.
    EXPECT_FALSE(fs::exists(downloads / "gone.wav"));
    // A pipe would hold the save until someone read it.
    ASSERT_EQ(mkfifo((downloads / "pipe").c_str(), 0600), 0);
    EXPECT_NE(text_error_of(save("pipe", "x", {{"append", "true"}})).find("not a plain file"),
              std::string::npos);
}

// Folders and missing names give different messages, and the folder must still be there
// afterwards.
TEST_F(DownloadsCommandsTest, RemovalTakesOnlyAnExistingFile) {
    fs::create_directories(downloads / "folder");
    EXPECT_EQ(text_error_of(remove("folder")),
              "'folder' in Downloads is a folder, so I won't remove it");
    EXPECT_TRUE(fs::is_directory(downloads / "folder"));
    EXPECT_EQ(text_error_of(remove("nothing.wav")),
              "There is no file named 'nothing.wav' in Downloads");
}

TEST_F(DownloadsCommandsTest, MalformedCallsAreRefused) {
    // A JSON body is refused even though it holds a valid name, because the bytes must arrive raw.
    EXPECT_EQ(text_error_of(run.json("plugin:downloads|write_file", R"({"name":"a.wav"})")),
              "write_file takes the file's bytes as a raw body");
    EXPECT_EQ(text_error_of(run.raw("plugin:downloads|write_file", "x", {})),
              "missing header `name`");
    // "%2" is cut short: an escape needs two hex digits.
    EXPECT_EQ(text_error_of(save("a%2", "x")), "the header `name` is not percent-encoded text");
    EXPECT_EQ(text_error_of(save("a.wav", "x", {{"replace", "true"}, {"append", "true"}})),
              "a save may replace a file or add to it, not both");
    EXPECT_NE(text_error_of(run.json("plugin:downloads|remove", "{}")).find("name"),
              std::string::npos);
    // Two of the refused calls above named a.wav, and neither may leave a file.
    EXPECT_FALSE(fs::exists(downloads / "a.wav"));
}

} // namespace
