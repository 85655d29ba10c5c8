// voltane-cli as a script sees it: exit codes, stdout and stderr.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The outcome of one finished process; code is -1 when it did not exit normally, for example when
// a signal ended it.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Gives each test a scratch directory that holds its inputs, the captured output and the library
// root, so a run does not touch the user's own library. The process id in the name keeps test
// processes running at the same time apart.
class CliContract : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("voltane-cli-contract-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Passes the arguments through a shell with both streams redirected to files, which are read
    // back after the process ends. The shell splits and unquotes the text, so JSON in it needs
    // single quotes. Each run overwrites the previous capture.
    CliRun run(const std::string &arguments) {
        const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        const std::string command = std::string(VOLTANE_BINARY_DIR) + "/src/cli/voltane-cli --library-root " +
                                    (dir / "library").string() + " " + arguments + " >" + out + " 2>" + err;
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

    // Yields an empty string when the file cannot be opened, so a test that needs content has to
    // check for it.
    static std::string slurp(const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string write(const std::string &name, const std::string &content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }

    fs::path dir;
};

// One instrument whose left and right patches share the same values, which makes two patches in
// the transfer. Tests also borrow its left patch as a plain parameter set.
nlohmann::json kit_args() {
    nlohmann::json params = nlohmann::json::object();
    for (const char *key : {"oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt",
                            "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix",
                            "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"})
        params[key] = 0.25;
    return {{"instruments", {{{"instrument", 1}, {"left", params}, {"right", params}}}}, {"sampleRate", 22050}};
}

} // namespace

TEST_F(CliContract, CallPrintsCompactJsonOrTheExactError) {
    CliRun bad = run("call po32_render_pattern --args '{\"steps\": [], \"patternNumber\": 300}'");
    EXPECT_EQ(bad.code, 1);
    // The whole of stderr is compared, so even a trailing newline after the message would break
    // this.
    EXPECT_EQ(bad.err, "invalid value: integer `300`, expected u8 for `patternNumber`");
    EXPECT_EQ(bad.out, "");

    CliRun unknown = run("call no_such_command");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, "unknown command `no_such_command`");

    // Exit code 2 marks a malformed command line, as opposed to 1 for a well-formed call that
    // failed. Giving both --args and --body counts as malformed.
    EXPECT_EQ(run("call").code, 2);
    EXPECT_EQ(run("call po32_render_kit --args '{}' --body x").code, 2);
    EXPECT_EQ(run("frobnicate").code, 2);

    CliRun mtdrum = run("call po32_parse_mtdrum --args '{\"text\": \"OscWave: Saw\"}'");
    EXPECT_EQ(mtdrum.code, 0) << mtdrum.err;
    ASSERT_FALSE(mtdrum.out.empty());
    EXPECT_EQ(mtdrum.out.back(), '\n');
    // rfind with position 0 tests for a prefix. The input names only OscWave, so oscFreq shows the
    // value given to a missing field.
    EXPECT_EQ(mtdrum.out.rfind("{\"oscWave\":1.0,\"oscFreq\":0.0", 0), 0u) << mtdrum.out;
}

TEST_F(CliContract, RenderWritesAWavThatDecodesBack) {
    std::string args = write("kit.json", kit_args().dump());
    std::string wav = (dir / "kit.wav").string();
    CliRun render = run("po32 render kit " + args + " -o " + wav);
    ASSERT_EQ(render.code, 0) << render.err;
    auto bytes = slurp(wav);
    ASSERT_GT(bytes.size(), 44u);
    // 128-byte preamble, 2 patches and a knob: 128 + 48 + 48 + 7 + 5 bytes at 22050 Hz.
    const std::size_t bits = (128 + 48 + 48 + 7 + 5) * 8;
    // 236 bytes are 1888 bits; at about 18.35 samples per bit that is 34636.49, rounded up to
    // 34637 samples.
    const std::size_t expected = static_cast<std::size_t>(std::ceil(bits * (22050.0f / 1201.923095703125f)));
    EXPECT_EQ((bytes.size() - 44) / 2, expected);
    // Bytes 24 and 25 are the low half of the little-endian sample rate, enough for 22050, which
    // fits in 16 bits.
    EXPECT_EQ(static_cast<unsigned char>(bytes[24]) | (static_cast<unsigned char>(bytes[25]) << 8), 22050 & 0xFFFF);

    CliRun decode = run("po32 decode " + wav);
    ASSERT_EQ(decode.code, 0) << decode.err;
    auto answer = nlohmann::json::parse(decode.out);
    EXPECT_EQ(answer["done"], true);
    EXPECT_EQ(answer["patches"].size(), 2u);

    CliRun missing = run("po32 decode " + (dir / "nope.wav").string());
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
    // The JSON argument file exists but lacks the RIFF header, so this reaches the parser instead
    // of failing on open.
    CliRun not_wav = run("po32 decode " + args);
    EXPECT_EQ(not_wav.code, 1);
    EXPECT_NE(not_wav.err.find("not a WAV file"), std::string::npos);
}

TEST_F(CliContract, RawBodyAndOutFile) {
    // Sixteen zero bytes make four silent 32-bit samples, which hold no transfer to decode.
    std::string body = write("body.f32", std::string(16, '\0'));
    std::string out = (dir / "answer.bin").string();
    CliRun decode = run("call po32_decode_transfer --body " + body + " --header sampleRate=44100");
    EXPECT_EQ(decode.code, 1);
    EXPECT_EQ(decode.err, "decode_f32 failed (status -4)");

    std::string args = write("hit.json", R"({"params": )" + kit_args()["instruments"][0]["left"].dump() +
                                             R"(, "velocity": 100, "sampleRate": 44100})");
    CliRun hit = run("call po32_synth_hit --args-file " + args + " --out " + out);
    EXPECT_EQ(hit.code, 0) << hit.err;
    // With --out the answer goes to the file alone and stdout stays empty.
    EXPECT_EQ(hit.out, "");
    auto size = fs::file_size(out);
    EXPECT_GT(size, 4u);
    EXPECT_EQ(size % 4, 0u);
}
