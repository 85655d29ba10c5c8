/*
 * Runs snippets of preset text, and then whole drum patches from preset files, through
 * po32_patch_parse_mtdrum_text and compares the status and the stored 0..1 values with expected
 * ones. Each input goes through the small parse wrapper, which starts from a fresh, deliberately
 * spoiled record, so cases share no state. Expected numbers come from double-precision formulas: a
 * closed form where the voice's mapping can be inverted directly, bisection where it cannot. The
 * preset tests first cut a file into one block per drum, then read the same block twice, once with
 * the parser and once with a plain text search, and compare the two.
 */
#include "po/po32_patch_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Status and record travel together because a failed parse is judged on both: the code it returns
// and the zeros it leaves behind.
struct Parsed {
    int32_t status;
    po32_patch_params params;
};

Parsed parse(const std::string &text) {
    Parsed result;
    // 42 lies outside 0..1 and is not zero, so a field the parser skipped trips both the range
    // checks and all_zero.
    for (float &value : result.params.values) value = 42.0f; // must be overwritten
    result.status = po32_patch_parse_mtdrum_text(text.data(), text.size(), &result.params);
    return result;
}

// The comparison is exact. A NaN compares unequal to zero and so counts as a failure, while
// negative zero passes.
bool all_zero(const po32_patch_params &p) {
    for (float value : p.values) {
        if (value != 0.0f) return false;
    }
    return true;
}

// Independent double-precision inverses of the voice's mappings.
double solve(const std::function<double(double)> &mapping, double target, double lo, double hi) {
    // Bisection needs a mapping that rises over lo..hi. The conditional picks which bound moves to
    // mid, and 200 halvings go far past double precision, so the loop needs no stopping test. A
    // target outside the mapping's range drives the result to the nearer end, which acts as a
    // clamp.
    for (int i = 0; i < 200; i++) {
        double mid = (lo + hi) / 2;
        (mapping(mid) < target ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}
// Bounds the two logarithmic inverses below, which would otherwise leave 0..1 for inputs outside
// the knob's range.
double clamp01(double x) { return std::fmin(1.0, std::fmax(0.0, x)); }
// The scale is logarithmic over three decades: 20 Hz gives 0 and 20000 Hz gives 1. For 440 Hz it
// is ln 22 / ln 1000, about 0.4475.
double hz_param(double hz) { return clamp01(std::log(hz / 20) / std::log(1000.0)); }
// Works in seconds, also over three decades: 10 ms gives 0 and 10 s gives 1. For 626.57 ms,
// log10(0.62657) is about -0.203, and (-0.203 + 2) / 3 is about 0.599.
double decay_param(double ms) { return clamp01((std::log10(ms / 1000) + 2) / 3); }
// The parameter appears both as a factor and in the exponent, so there is no elementary inverse
// and the value is searched for. The mapping yields seconds, from 0 at p = 0 to 10 at p = 1, hence
// the division by 1000.
double attack_param(double ms) {
    return solve([](double p) { return p * std::pow(10.0, (12 * p - 7) / 5); }, ms / 1000, 0, 1);
}
// The search starts at 0.0001 because 1 / p has no value at zero. The top of the range is 60 - 49
// - 1 = 10 dB, and 0 dB lands at about 0.8366, the figure used in the table below.
double level_param(double db) {
    return solve([](double p) { return 60 * p - 49 - 1 / p; }, db, 0.0001, 1);
}
// A decay time is turned into a rate first, so 250 ms becomes 4 per second. The mapping peaks at
// 100 per second, which means that times of 10 ms and shorter all end up at 1.
double decay_rate_param(double ms) {
    return solve([](double p) { return 100 * p * std::pow(10.0, 2.494301 * (p - 1)); }, 1000 / ms,
                 0, 1);
}
// Same shape as the decay rate but in Hz, with a ceiling of 2000 at p = 1.
double sine_rate_param(double hz) {
    return solve([](double p) { return 2000 * p * std::pow(10.0, 3.5 * (p - 1)); }, hz, 0, 1);
}
// The noise ceiling is ten times the sine one, 20000 Hz, and the curve is steeper, so the same
// number of Hz gives a different parameter in each mode.
double noise_rate_param(double hz) {
    return solve([](double p) { return 20000 * p * std::pow(10.0, 4 * (p - 1)); }, hz, 0, 1);
}

// One snippet and the single field checked after parsing it. A tolerance of zero demands the exact
// value, which suits clamped ends and mode words; computed values get a small margin.
struct Example {
    std::string text;
    po32_param_index field;
    double expected;
    double tolerance;
};

} // namespace

TEST(Po32PatchImport, Examples) {
    // Order inside a snippet matters, since a line is read with the modes seen so far. A ModRate
    // unit of ms selects the decay mapping even without a ModMode line, while a bare number
    // without one uses the noise mapping. ModAmt has two scales: under Decay, or before a mode is
    // given, 24 becomes 0.5 + 24 / 192 = 0.625, while under Sine or Noise it becomes 0.5 + 24 / 96
    // = 0.75. Mix is stored inverted, so 88.15 becomes 0.1185, and velocities are halved, so 50%
    // becomes 0.25.
    const Example examples[] = {
        {"Level: -inf", PO32_PARAM_LEVEL, 0.0, 0.0},
        {"Level: -INF dB", PO32_PARAM_LEVEL, 0.0, 0.0},
        {"Level: 0 dB", PO32_PARAM_LEVEL, 0.8366, 1e-4},
        {"Level: 10 dB", PO32_PARAM_LEVEL, 1.0, 1e-6},
        {"Level: 25 dB", PO32_PARAM_LEVEL, 1.0, 1e-6},
        {"Level: -5.12 dB", PO32_PARAM_LEVEL, level_param(-5.12), 1e-5},
        {"Level: -500", PO32_PARAM_LEVEL, 0.0, 0.0},
        {"ModRate: 250 ms", PO32_PARAM_MOD_RATE, decay_rate_param(250), 1e-5},
        {"ModRate: 250", PO32_PARAM_MOD_RATE, noise_rate_param(250), 1e-5},
        {"ModMode: Decay\nModRate: 250", PO32_PARAM_MOD_RATE, decay_rate_param(250), 1e-5},
        {"ModMode: Decay\nModRate: 5", PO32_PARAM_MOD_RATE, 1.0, 0.0},
        {"ModRate: inf ms", PO32_PARAM_MOD_RATE, 0.0, 0.0},
        {"ModMode: Sine\nModRate: 350 Hz", PO32_PARAM_MOD_RATE, sine_rate_param(350), 1e-5},
        {"ModMode: Sine\nModRate: 0", PO32_PARAM_MOD_RATE, 0.0, 0.0},
        {"ModMode: Sine\nModRate: 2000", PO32_PARAM_MOD_RATE, 1.0, 0.0},
        {"ModMode: Noise\nModRate: 0", PO32_PARAM_MOD_RATE, 0.0, 0.0},
        {"ModMode: Noise\nModRate: 25000 Hz", PO32_PARAM_MOD_RATE, 1.0, 0.0},
        {"ModMode: Decay\nModAmt: 24", PO32_PARAM_MOD_AMT, 0.625, 1e-7},
        {"ModMode: Sine\nModAmt: 24", PO32_PARAM_MOD_AMT, 0.75, 1e-7},
        {"ModMode: Noise\nModAmt: -24 sm", PO32_PARAM_MOD_AMT, 0.25, 1e-7},
        {"ModAmt: 24\nModMode: Sine", PO32_PARAM_MOD_AMT, 0.625, 1e-7}, // no look-ahead
        {"ModMode: Sine\nModAmt: 96", PO32_PARAM_MOD_AMT, 1.0, 0.0},    // clamped
        {"OscWave: Sine", PO32_PARAM_OSC_WAVE, 0.0, 0.0},
        {"OscWave: Triangle", PO32_PARAM_OSC_WAVE, 0.5, 0.0},
        {"OscWave: Sawtooth", PO32_PARAM_OSC_WAVE, 1.0, 0.0},
        {"ModMode: Noise", PO32_PARAM_MOD_MODE, 1.0, 0.0},
        {"NFilMod: BP", PO32_PARAM_NFIL_MOD, 0.5, 0.0},
        {"NEnvMod: Linear", PO32_PARAM_NENV_MOD, 0.5, 0.0},
        {"NEnvMod: Mod", PO32_PARAM_NENV_MOD, 1.0, 0.0},
        {"OscWave: \"Saw\",", PO32_PARAM_OSC_WAVE, 1.0, 0.0},
        {"  \"OscWave:  \"  Saw  \"  \" , \r", PO32_PARAM_OSC_WAVE, 1.0, 0.0},
        {"OscFreq: 20", PO32_PARAM_OSC_FREQ, 0.0, 0.0},
        {"OscFreq: 20000 Hz", PO32_PARAM_OSC_FREQ, 1.0, 1e-6},
        {"OscFreq: 5", PO32_PARAM_OSC_FREQ, 0.0, 0.0},
        {"OscFreq: 80000", PO32_PARAM_OSC_FREQ, 1.0, 0.0},
        {"OscFreq: 1.5e3", PO32_PARAM_OSC_FREQ, hz_param(1500), 1e-5},
        {"OscFreq: 440 Hz", PO32_PARAM_OSC_FREQ, hz_param(440), 1e-5},
        {"OscAtk: 0 ms", PO32_PARAM_OSC_ATK, 0.0, 0.0},
        {"OscAtk: -3", PO32_PARAM_OSC_ATK, 0.0, 0.0},
        {"OscAtk: 30.6 ms", PO32_PARAM_OSC_ATK, attack_param(30.6), 1e-5},
        {"OscDcy: 626.57 ms", PO32_PARAM_OSC_DCY, decay_param(626.57), 1e-5},
        {"NFilQ: 0.1", PO32_PARAM_NFIL_Q, 0.0, 1e-7},
        {"NFilQ: 10000", PO32_PARAM_NFIL_Q, 1.0, 1e-6},
        {"NFilQ: 1.46", PO32_PARAM_NFIL_Q, std::log10(14.6) / 5, 1e-5},
        {"Mix: 88.15 / 11.85", PO32_PARAM_MIX, 1 - 0.8815, 1e-6},
        {"DistAmt: 34.06", PO32_PARAM_DIST_AMT, 0.3406, 1e-6},
        {"DistAmt: 1.5e1", PO32_PARAM_DIST_AMT, 0.15, 1e-6},
        {"EQGain: -40.0 dB", PO32_PARAM_EQ_GAIN, 0.0, 0.0},
        {"EQGain: 30.25 dB", PO32_PARAM_EQ_GAIN, 70.25 / 80, 1e-6},
        {"OscVel: 38.95%", PO32_PARAM_OSC_VEL, 0.19475, 1e-6},
        {"NVel: 200%", PO32_PARAM_N_VEL, 1.0, 0.0},
        {"ModVel: 50%", PO32_PARAM_MOD_VEL, 0.25, 0.0},
        {"oscwave: Saw\nOscFreq: 20000", PO32_PARAM_OSC_WAVE, 0.0, 0.0}, // keys are case-sensitive
    };
    for (const Example &e : examples) {
        Parsed got = parse(e.text);
        // Stops at the first refused snippet, because a failed parse zeroes the record and a value
        // check after it could pass by accident for cases that expect 0.
        ASSERT_EQ(got.status, 0) << e.text;
        EXPECT_NEAR(got.params.values[e.field], e.expected, e.tolerance) << e.text;
    }
}

// A 1.5e3 is 1.5 times 10^3 through the fast exponential (999.99988), not exactly 1500.
TEST(Po32PatchImport, ExponentGoesThroughTheFastExponential) {
    Parsed scientific = parse("OscFreq: 1.5e3");
    Parsed plain = parse("OscFreq: 1500");
    ASSERT_EQ(scientific.status, 0);
    ASSERT_EQ(plain.status, 0);
    // The relative gap of about 1.2e-7 in frequency shrinks to under 2e-8 once the logarithm is
    // divided by ln 1000, so the margin is mostly room for float rounding.
    EXPECT_NEAR(scientific.params.values[PO32_PARAM_OSC_FREQ],
                plain.params.values[PO32_PARAM_OSC_FREQ], 2e-7);
}

// The number reader on its own, through EQGain, whose value is (40 + dB) / 80.
TEST(Po32PatchImport, NumberSyntax) {
    // The reader takes the longest prefix that forms a number and ignores the rest: 2.5.7 stops at
    // the second point, and 5e+ falls back to 5 because no exponent digits follow. 1e-46 is below
    // the smallest float and reads as 0.
    const struct { const char *number; double db; } numbers[] = {
        {"12", 12},    {"+5", 5},      {"5.", 5},      {".5", 0.5},   {"-.5", -0.5},
        {"5dB", 5},    {"2.5.7", 2.5}, {"5e", 5},      {"5e+", 5},    {"1e1", 10},
        {"25E-1", 2.5}, {"0.0001e5", 10}, {"1e-46", 0}, {"-0", 0},    {"007.50", 7.5},
        {"1.25 / 3", 1.25},
    };
    for (const auto &n : numbers) {
        Parsed got = parse(std::string("EQGain: ") + n.number);
        ASSERT_EQ(got.status, 0) << n.number;
        // EQGain is linear, so a misread number shows up in proportion: 5 dB must give 45 / 80 =
        // 0.5625.
        EXPECT_NEAR(got.params.values[PO32_PARAM_EQ_GAIN], (40 + n.db) / 80, 2e-7) << n.number;
    }
    // None of these begins with an optional sign followed by digits or a point with digits. The
    // Saw line stores a 1 first, so the zero check proves that earlier values are thrown away.
    for (const char *bad : {"", "+", "-", ".", "-.", "e5", "abc", "-x5", "+-5", "dB 5"}) {
        Parsed got = parse(std::string("OscWave: Saw\nEQGain: ") + bad);
        EXPECT_EQ(got.status, PO32_MTDRUM_PARSE_FAILED) << bad;
        EXPECT_TRUE(all_zero(got.params)) << bad;
    }
}

TEST(Po32PatchImport, NumberRunsLongerThan63CharactersAreRefused) {
    // A one and 62 zeros is 1e62, far beyond float, yet its length is still accepted and the
    // frequency clamps to 1. The space and unit after it do not count towards the length.
    std::string digits63 = "1" + std::string(62, '0');
    Parsed longest = parse("OscFreq: " + digits63 + " Hz");
    EXPECT_EQ(longest.status, 0);
    EXPECT_EQ(longest.params.values[PO32_PARAM_OSC_FREQ], 1.0f);
    // One more zero makes 64 characters, the first length to be refused.
    EXPECT_EQ(parse("OscFreq: " + digits63 + "0").status, PO32_MTDRUM_PARSE_FAILED);
    EXPECT_EQ(parse("OscFreq: 0.000000000000000000000000000000000000000000000000000000000000001")
                  .status, // 65 characters
              PO32_MTDRUM_PARSE_FAILED);
}

// Numbers beyond the float range never turn into infinities: every stored value stays
// finite and within 0..1, whatever the key.
TEST(Po32PatchImport, HugeNumbersStayFinite) {
    // These are the 17 keys that take numbers; the remaining four fields take mode words.
    const char *keys[] = {"OscFreq", "OscAtk", "OscDcy", "ModRate", "ModAmt", "NFilFrq",
                          "NFilQ",   "NEnvAtk", "NEnvDcy", "Mix",   "DistAmt", "EQFreq",
                          "EQGain",  "Level",  "OscVel",  "NVel",   "ModVel"};
    // The largest float is about 3.4028e38, so the list straddles that limit in both signs. The
    // last entry overflows on its digits alone, although its exponent brings the true value back
    // to about 1e37.
    const std::string numbers[] = {"4e38", "-4e38", "1e39", "-1e39", "3.4e38", std::string(40, '9'),
                                   "-" + std::string(45, '9'), std::string(40, '9') + "e-3"};
    for (const char *key : keys) {
        for (const std::string &number : numbers) {
            // The prefixes switch to other arithmetic: Sine changes the rate and amount scales,
            // and Lin multiplies noise times by 1.5, which pushes even 3.4e38 past the float
            // limit.
            for (const char *mode : {"", "ModMode: Sine\n", "NEnvMod: Lin\n"}) {
                Parsed got = parse(std::string(mode) + key + ": " + number);
                // Refusal is allowed too, since some keys reject values at or below zero. The
                // range check still applies then, because a refused record must be all zeros.
                ASSERT_TRUE(got.status == 0 || got.status == PO32_MTDRUM_PARSE_FAILED);
                for (float value : got.params.values) {
                    ASSERT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f)
                        << key << ": " << number << " gave " << value;
                }
            }
        }
    }
    // Pins which end a clamp goes to. Mix is inverted, so a hugely negative percentage ends at 1,
    // not at 0.
    EXPECT_EQ(parse("EQGain: 4e38").params.values[PO32_PARAM_EQ_GAIN], 1.0f);
    EXPECT_EQ(parse("Mix: -4e38").params.values[PO32_PARAM_MIX], 1.0f);
}

TEST(Po32PatchImport, LinModeReadsNoiseTimesOneAndAHalfTimesLonger) {
    // A fatal ASSERT cannot be used here because it returns void from a function that must return
    // a value, so a bad status is recorded with EXPECT and the test goes on.
    auto value = [](const std::string &text, po32_param_index field) {
        Parsed got = parse(text);
        EXPECT_EQ(got.status, 0) << text;
        return got.params.values[field];
    };
    // Exact equality is fair because 10, 1.5 and 15 are all exact in binary, so both texts reach
    // the mapping with the same number.
    EXPECT_EQ(value("NEnvMod: Lin\nNEnvAtk: 10", PO32_PARAM_NENV_ATK),
              value("NEnvAtk: 15", PO32_PARAM_NENV_ATK));
    EXPECT_EQ(value("NEnvMod: Lin\nNEnvDcy: 100", PO32_PARAM_NENV_DCY),
              value("NEnvDcy: 150", PO32_PARAM_NENV_DCY));
    EXPECT_EQ(value("NEnvMod: Exp\nNEnvAtk: 10", PO32_PARAM_NENV_ATK),
              value("NEnvAtk: 10", PO32_PARAM_NENV_ATK));
    // The mode line comes after the attack here and does not reach back to change it.
    EXPECT_EQ(value("NEnvAtk: 10\nNEnvMod: Lin", PO32_PARAM_NENV_ATK),
              value("NEnvAtk: 10", PO32_PARAM_NENV_ATK));
    // The comparisons above only set the parser against itself; this one ties the result to the
    // independent inverse.
    EXPECT_NEAR(value("NEnvAtk: 15", PO32_PARAM_NENV_ATK), attack_param(15), 1e-5);
}

// Any failure on a recognised key discards everything read before it.
TEST(Po32PatchImport, FailuresZeroTheRecord) {
    // The first four texts hold no recognised key, which is itself a failure. Most of the others
    // store a frequency first, so there is something to discard, and then fail on an unknown word,
    // on a value that must be above zero, or on text that is not a number.
    const char *failing[] = {
        "",
        "\n\n",
        "# a comment\nName: Kick\nPan: 0.0",
        "oscwave: Saw",
        "OscWave: saw",
        "OscWave: Square",
        "OscFreq: 440\nModMode: Ramp",
        "OscFreq: 440\nNFilMod: lp",
        "OscFreq: 440\nNEnvMod: Linearish\nOscWave: Bad",
        "OscFreq: 440\nOscFreq: 0",
        "OscFreq: 440\nOscDcy: 0 ms",
        "OscFreq: 440\nNFilQ: -1",
        "OscFreq: 440\nNEnvDcy: 0",
        "OscFreq: 440\nModRate: 0 ms",
        "OscFreq: 440\nModRate: -1",
        "OscFreq: 440\nLevel: loud",
        "OscFreq: 440\nMix: n/a",
    };
    for (const char *text : failing) {
        Parsed got = parse(text);
        EXPECT_EQ(got.status, PO32_MTDRUM_PARSE_FAILED) << text;
        EXPECT_TRUE(all_zero(got.params)) << text;
    }
}

TEST(Po32PatchImport, NullPointersLeaveTheRecordAlone) {
    po32_patch_params p;
    for (float &value : p.values) value = 0.25f;
    // A null argument is refused before the record is touched, so the caller's values survive,
    // unlike after a parse failure, which zeroes them.
    EXPECT_EQ(po32_patch_parse_mtdrum_text(nullptr, 4, &p), -1);
    EXPECT_EQ(p.values[0], 0.25f);
    EXPECT_EQ(po32_patch_parse_mtdrum_text("OscWave: Saw", 12, nullptr), -1);
}

TEST(Po32PatchImport, TextNeedsNoTerminatorAndLinesMayEndInCarriageReturns) {
    // There is no terminating zero, and the X lies just past the length passed below, so a parser
    // that ran on would see SawX. The unknown Output key is skipped, and no space is needed after
    // the colon.
    const char text[] = {'O', 'u', 't', 'p', 'u', 't', ':', ' ', 'A', '\r', '\n',
                         'O', 's', 'c', 'W', 'a', 'v', 'e', ':', 'S', 'a', 'w', 'X'};
    po32_patch_params p;
    ASSERT_EQ(po32_patch_parse_mtdrum_text(text, sizeof text - 1, &p), 0);
    EXPECT_EQ(p.values[PO32_PARAM_OSC_WAVE], 1.0f);
}

// ---- real presets -------------------------------------------------------------------------

namespace {

std::string read_fixture(const std::string &name) {
    // Binary mode keeps carriage returns as they are in the file. A file that cannot be opened
    // yields an empty string, which the callers must check for.
    std::ifstream file(std::string(VOLTANE_SOURCE_DIR) + "/libpo/tests/data/microtonic/" + name,
                       std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// One block per drum patch: from a "Name:" line up to the next one (the last runs on into the
// pattern section, whose keys are not drum keys).
std::vector<std::string> drum_blocks(const std::string &preset) {
    std::vector<std::string> blocks;
    std::istringstream lines(preset);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t");
        // Lines ahead of the first Name are dropped because no block exists yet to hold them.
        if (start != std::string::npos && line.compare(start, 5, "Name:") == 0) blocks.emplace_back();
        // getline removes the newline, so it is put back to keep the lines apart for the parser.
        if (!blocks.empty()) blocks.back() += line + "\n";
    }
    return blocks;
}

// The text after `key: "` up to the closing quote, or "" when the block lacks the key.
std::string field_text(const std::string &block, const std::string &key) {
    // The leading tab makes the key match only as a whole, not as the tail of a longer one.
    size_t at = block.find("\t" + key + ": \"");
    if (at == std::string::npos) return "";
    // The 4 covers the tab, colon, space and opening quote: for Mix the value starts 3 + 4 = 7
    // characters after the match. Without a closing quote, the substring runs to the end of the
    // block.
    size_t begin = at + key.size() + 4;
    return block.substr(begin, block.find('"', begin) - begin);
}

} // namespace

TEST(Po32PatchImport, EveryDrumPatchOfTheRealPresetsImports) {
    // Counts the patches checked, so loops that ran too few times cannot pass unnoticed: four
    // files of eight give 32.
    int patches = 0;
    for (const char *name : {"blue.mtpreset", "chonk.mtpreset", "default.mtpreset", "tough.mtpreset"}) {
        std::string preset = read_fixture(name);
        ASSERT_FALSE(preset.empty()) << name;
        std::vector<std::string> blocks = drum_blocks(preset);
        EXPECT_EQ(blocks.size(), 8u) << name;
        for (const std::string &block : blocks) {
            SCOPED_TRACE(std::string(name) + ": " + field_text(block, "Name"));
            Parsed got = parse(block);
            ASSERT_EQ(got.status, 0);
            const float *v = got.params.values;
            for (int i = 0; i < PO32_PARAM_COUNT; i++) {
                ASSERT_TRUE(v[i] >= 0.0f && v[i] <= 1.0f) << i;
            }
            // Modes against the text, numbers against independent double-precision inverses.
            std::string wave = field_text(block, "OscWave");
            // Any word other than Sine or Triangle is expected to have been read as the saw, whose
            // value is 1.
            EXPECT_EQ(v[PO32_PARAM_OSC_WAVE], wave == "Sine" ? 0.0f : wave == "Triangle" ? 0.5f : 1.0f);
            std::string nenv = field_text(block, "NEnvMod");
            EXPECT_EQ(v[PO32_PARAM_NENV_MOD], nenv == "Exp" ? 0.0f : nenv == "Linear" ? 0.5f : 1.0f);
            // stod reads the leading number and ignores the unit after it. It throws on an empty
            // string, so a key missing from the block fails the test.
            EXPECT_NEAR(v[PO32_PARAM_OSC_FREQ], hz_param(std::stod(field_text(block, "OscFreq"))), 1e-5);
            EXPECT_NEAR(v[PO32_PARAM_OSC_DCY], decay_param(std::stod(field_text(block, "OscDcy"))), 1e-5);
            EXPECT_NEAR(v[PO32_PARAM_LEVEL], level_param(std::stod(field_text(block, "Level"))), 1e-5);
            // Only the first number of a pair such as 88.15 / 11.85 is used, giving 1 - 0.8815 =
            // 0.1185.
            EXPECT_NEAR(v[PO32_PARAM_MIX], 1 - std::stod(field_text(block, "Mix")) / 100, 1e-6);
            patches++;
        }
    }
    EXPECT_EQ(patches, 32);
}

// Two patches checked field by field against values worked out by hand from their text.
TEST(Po32PatchImport, SpotChecksAgainstTheText) {
    struct Patch {
        const char *file;
        size_t index;
        // Values follow the parameter index order, the same order in which the loop below walks
        // the record.
        double expected[PO32_PARAM_COUNT];
    };
    const Patch patches[] = {
        // "SC BD Toxyk": Sine, 48.06 Hz, 0 ms, 626.57 ms, Decay, 246.77 ms, 33.02 sm, LP,
        // 392.0 Hz, Q 1.463, Exp, 2.198 ms, 204.98 ms, 88.15 %, 34.06 %, 80.66 Hz, 30.25 dB,
        // -5.12 dB, 38.95 %, 40.75 %, 35.56 %.
        {"default.mtpreset", 0,
         {0.000000, 0.126921, 0.000000, 0.598991, 0.000000, 0.546889, 0.671977,
          0.000000, 0.430754, 0.233074, 0.000000, 0.043426, 0.437236, 0.118461,
          0.340641, 0.201880, 0.878085, 0.753451, 0.194758, 0.203758, 0.177791}},
        // "VT-LM2 Cabasa": Noise modulation at 14535.6 Hz, -18.06 sm; Linear noise envelope,
        // so its 23.56 ms attack and 1275.9 ms decay are read as 35.34 ms and 1913.8 ms.
        {"chonk.mtpreset", 7,
         {0.000000, 0.907872, 0.223487, 0.174211, 1.000000, 0.968793, 0.311833,
          0.000000, 0.555726, 0.471335, 0.500000, 0.238107, 0.760634, 0.000000,
          0.554175, 0.750338, 0.719316, 0.524937, 0.195000, 0.165000, 0.135000}},
    };
    for (const Patch &patch : patches) {
        std::vector<std::string> blocks = drum_blocks(read_fixture(patch.file));
        // Must come before the indexing, which would otherwise read past the end if the file were
        // missing or cut short.
        ASSERT_GT(blocks.size(), patch.index);
        Parsed got = parse(blocks[patch.index]);
        ASSERT_EQ(got.status, 0);
        for (int i = 0; i < PO32_PARAM_COUNT; i++) {
            EXPECT_NEAR(got.params.values[i], patch.expected[i], 2e-5) << patch.file << " field " << i;
        }
    }
}
