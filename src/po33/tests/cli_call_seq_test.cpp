// voltane-cli call-seq runs kept-take merges across calls in one process, as the interface does
// across requests.
#include "support/po33_transmitter.h"
#include "support/wav_fixture.h"

#include "po/po33_backup.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

void write(const fs::path &path, const std::vector<std::uint8_t> &bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program under test opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program and returns what it printed on stdout, one entry per line.
std::vector<std::string> run_lines(const std::string &command) {
    std::vector<std::string> lines;
    FILE *pipe = ::popen(command.c_str(), "r");
    // Returning no lines makes the caller's check of the line count fail.
    if (pipe == nullptr) return lines;
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    // pclose waits for the program and returns its exit status. call-seq is expected to exit with
    // zero even when single calls in it answer errors.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Spoils three bytes from `byte` on; places far apart leave each broken packet intact in the other
// take.
std::vector<std::uint8_t> damaged_recording(const std::vector<std::uint8_t> &coded, std::size_t byte) {
    po33test::TransmitOptions options;
    options.damage_byte = byte;
    options.damage_bytes = 3;
    return po33cmdtest::wav_of_recording(po33test::transmit(coded, options));
}

} // namespace

// Five calls in one process: a damaged take is kept, a reference to that failed call is refused, a
// second damaged take merges with the first, both are discarded, and naming the first again fails.
// The ids depend on this order and on the process starting with an empty store.
TEST(CliCallSeq, MergesDamagedTakesAcrossCalls) {
    // The process id keeps test programs running side by side out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("voltane-po33-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Both recordings carry this one body, since takes of different bodies do not merge.
    const auto coded = po33test::random_coded_body(7000, 21);
    write(dir / "first.wav", damaged_recording(coded, 1200));
    write(dir / "second.wav", damaged_recording(coded, 5000));
    const fs::path body = dir / "merged.bin";

    // A failed call's error object cannot be referenced (only successful JSON answers are kept),
    // so the second take names the first by the id a fresh process gives it; the merged answer's
    // JSON header can be referenced.
    const ojson sequence = {
        {{"command", "po33_decode_take"}, {"bodyFile", (dir / "first.wav").string()}},
        {{"command", "po33_decode_take"},
         {"bodyFile", (dir / "second.wav").string()},
         {"headers", {{"po33-takes", "$0.take"}}}},
        {{"command", "po33_decode_take"},
         {"bodyFile", (dir / "second.wav").string()},
         {"headers", {{"po33-takes", "1"}}},
         {"out", body.string()}},
        {{"command", "po33_discard_takes"}, {"args", {{"ids", "$2.merge.takes"}}}},
        {{"command", "po33_decode_take"},
         {"bodyFile", (dir / "second.wav").string()},
         {"headers", {{"po33-takes", "$2.merge.takes.0"}}}},
    };
    std::ofstream(dir / "calls.json") << sequence.dump();

    const std::string cli = std::string(VOLTANE_BINARY_DIR) + "/src/cli/voltane-cli";
    auto lines = run_lines(cli + " --library-root " + (dir / "library").string() + " call-seq " +
                           (dir / "calls.json").string());
    // One line per call; the lines are indexed below, so the test stops here on another count.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(ojson::parse(lines[0]), ojson::parse(R"({"ok":false,"error":{"code":"not-found","detail":"not found","take":1}})"));
    // The call never ran: the merge below gives its own recording id 2, not 3, so this one used up
    // no id.
    EXPECT_EQ(ojson::parse(lines[1]),
              ojson::parse(R"({"ok":false,"error":"reference $0.take: call 0 failed or gave no JSON answer"})"));

    const ojson merged = ojson::parse(lines[2]);
    ASSERT_EQ(merged["ok"], true) << lines[2];
    EXPECT_EQ(merged["json"]["merge"]["takes"], ojson({1, 2}));
    EXPECT_EQ(merged["bytesFile"], body.string());
    // The file holds the framed answer: its JSON header, then the merged raw body.
    po33_backup *backup = nullptr;
    // The expected raw body comes from the coded bytes directly, without audio or the merge in
    // between.
    ASSERT_EQ(po33_backup_from_coded(coded.data(), coded.size(), nullptr, &backup, nullptr), 0);
    std::size_t raw_length = 0;
    const std::uint8_t *raw = po33_backup_raw_body(backup, &raw_length);
    const auto framed = read(body);
    // Also makes sure the step back by raw_length below stays inside the file's bytes.
    ASSERT_GT(framed.size(), raw_length);
    EXPECT_TRUE(std::equal(raw, raw + raw_length, framed.end() - static_cast<std::ptrdiff_t>(raw_length)));
    po33_backup_free(backup);

    EXPECT_EQ(ojson::parse(lines[3]), ojson::parse(R"({"ok":true,"json":null})"));
    // The reference to call 2 still resolves to 1, since its answer is kept; it is the take behind
    // the id that is gone.
    EXPECT_EQ(ojson::parse(lines[4]),
              ojson::parse(R"({"ok":false,"error":{"code":"take-missing","detail":"take 1 is no longer kept"}})"));
    fs::remove_all(dir);
}

// Runs the single decode command on an undamaged recording: header JSON on stdout, raw body in its
// own file, without the framing that call-seq writes.
TEST(CliPo33Decode, PrintsTheHeaderAndWritesTheBody) {
    const fs::path dir = fs::temp_directory_path() / ("voltane-po33-decode-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto coded = po33test::random_coded_body(2000, 5);
    write(dir / "rec.wav", po33cmdtest::wav_of_recording(po33test::transmit(coded)));

    const std::string cli = std::string(VOLTANE_BINARY_DIR) + "/src/cli/voltane-cli";
    auto lines = run_lines(cli + " --library-root " + (dir / "library").string() + " po33 decode " +
                           (dir / "rec.wav").string() + " --body-out " + (dir / "body.bin").string());
    ASSERT_EQ(lines.size(), 1u);
    const ojson header = ojson::parse(lines[0]);
    const auto body = read(dir / "body.bin");
    EXPECT_EQ(header["report"]["bodyBytes"], body.size());
    EXPECT_EQ(header["inspection"]["bodyBytes"], body.size());
    // The raw body has as many bytes as its coded form.
    EXPECT_EQ(body.size(), coded.size());
    fs::remove_all(dir);
}
