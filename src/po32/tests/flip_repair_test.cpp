// The flip search on many randomly damaged packets: it must never hand back a wrong payload for
// the damage it looks for, must stay at the coincidence floor of the check for damage it cannot
// reach, and the fast search must answer exactly what the plain one answers.
#include "po32/flip_repair.h"

#include "support/damage.h"
#include "support/plain_flip_search.h"
#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

using namespace voltane::po32;
using namespace po32recovery;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kTrials = 25; // sanitizers slow the search tenfold; keep the sweep short there
#else
constexpr int kTrials = 250;
#endif

enum class Damage { one, adjacent, apart, three };
const char *damage_name(Damage damage) {
    switch (damage) {
    case Damage::one: return "1 bit";
    case Damage::adjacent: return "2 adjacent";
    case Damage::apart: return "2 apart";
    case Damage::three: return "3 bits";
    }
    return "";
}

// Bit positions inside the packet [first, first + count) for one kind of damage.
std::vector<std::size_t> damage_bits(Damage damage, std::size_t first, std::size_t count, std::mt19937 &rng) {
    auto inside = [&](std::size_t span) { return first + rng() % (count - span); };
    switch (damage) {
    case Damage::one: return {inside(0)};
    case Damage::adjacent: {
        const std::size_t p = inside(1);
        return {p, p + 1};
    }
    case Damage::apart: {
        const std::size_t distance = 2 + rng() % 62, p = inside(distance);
        return {p, p + distance};
    }
    case Damage::three: {
        std::set<std::size_t> bits;
        while (bits.size() < 3) bits.insert(inside(0));
        return {bits.begin(), bits.end()};
    }
    }
    return {};
}

// A frame holding the packet under test followed by a knob, so the look-ahead has a header.
std::vector<uint8_t> frame_with(uint16_t tag, std::mt19937 &rng) {
    po32_packet target{};
    if (tag == PO32_TAG_PATCH) {
        po32_patch patch = po32test::random_patch(rng);
        target = po32test::encode(tag, &patch);
    } else if (tag == PO32_TAG_PATTERN) {
        po32_pattern pattern = po32test::random_pattern(rng);
        target = po32test::encode(tag, &pattern);
    } else {
        po32_state state = po32test::random_state(rng);
        target = po32test::encode(tag, &state);
    }
    po32_knob knob = po32test::random_knob(rng);
    return po32test::build_frame({target, po32test::encode(PO32_TAG_KNOB, &knob)});
}

struct Tally {
    int right = 0, wrong = 0, ambiguous = 0, none = 0;
    int total() const { return right + wrong + ambiguous + none; }
};

// The bits of a random one-patch frame and that patch's place, for tests that damage it by hand.
struct PatchFrame {
    PacketPlace target;
    Bits bits;
};

PatchFrame patch_frame(uint32_t seed) {
    std::mt19937 rng(seed);
    const auto frame = frame_with(PO32_TAG_PATCH, rng);
    return {packet_places(frame).at(0), frame_bits(frame)};
}

} // namespace

TEST(FlipRepair, NeverAcceptsAWrongPayloadAndMatchesThePlainSearch) {
    std::mt19937 rng(2024);
    const std::pair<uint16_t, const char *> kinds[] = {
        {PO32_TAG_PATCH, "patch"}, {PO32_TAG_PATTERN, "pattern"}, {PO32_TAG_STATE, "state"}};
    int compared = 0;
    std::printf("%-8s %-11s %6s %6s %6s %9s %6s\n", "packet", "damage", "cases", "right", "wrong", "ambiguous",
                "none");
    for (auto [tag, kind] : kinds) {
        for (Damage damage : {Damage::one, Damage::adjacent, Damage::apart, Damage::three}) {
            Tally tally;
            for (int trial = 0; trial < kTrials; trial++) {
                const auto frame = frame_with(tag, rng);
                const PacketPlace target = packet_places(frame).at(0);
                Bits bits = frame_bits(frame);
                for (std::size_t bit : damage_bits(damage, target.first_bit, target.bit_count, rng)) bits[bit] ^= 1;

                const FlipSearchResult found = search_flip_repair(BitSource{bits}, target.first_bit, target.state_before);
                if (trial % 10 == 0) {
                    EXPECT_EQ(found, plain_flip_search(BitSource{bits}, target.first_bit, target.state_before))
                        << kind << ", " << damage_name(damage) << ", trial " << trial;
                    compared++;
                }
                if (found.ambiguous) {
                    tally.ambiguous++;
                } else if (!found.repair) {
                    tally.none++;
                } else if (found.repair->packet.tag == tag && found.repair->packet.payload == target.payload) {
                    tally.right++;
                } else {
                    tally.wrong++;
                }
            }
            std::printf("%-8s %-11s %6d %6d %6d %9d %6d\n", kind, damage_name(damage), tally.total(), tally.right,
                        tally.wrong, tally.ambiguous, tally.none);
            if (damage == Damage::one || damage == Damage::adjacent) {
                // The shapes the search looks for: the true flips always pass, so a coincidental
                // pass can only make the search ambiguous, never wrong. They are mended nearly
                // always.
                EXPECT_EQ(tally.wrong, 0) << kind << ", " << damage_name(damage);
                EXPECT_GE(tally.right, tally.total() * 9 / 10) << kind << ", " << damage_name(damage);
            } else {
                // Damage the search cannot reach is never mended; a guess passes the 16-bit check
                // by coincidence about once in 65,536 tries, and the search makes some 800
                // (patch) to 3,500 (pattern) tries that touch the packet, so a lone coincidental
                // pass stays possible. It must stay at that floor: a few in a thousand, not the
                // several in ten a first-pass-wins search over all near pairs gives.
                EXPECT_EQ(tally.right, 0) << kind << ", " << damage_name(damage);
                EXPECT_LE(tally.wrong, tally.total() / 50 + 1) << kind << ", " << damage_name(damage);
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST(FlipRepair, RepairIsAppliedToTheRightBits) {
    auto [target, bits] = patch_frame(5);
    const std::size_t flipped = target.first_bit + 77;
    bits[flipped] ^= 1;
    bits[flipped + 1] ^= 1;
    const FlipSearchResult found = search_flip_repair(BitSource{bits}, target.first_bit, target.state_before);
    ASSERT_TRUE(found.repair);
    EXPECT_EQ(found.repair->flips, (std::vector<std::size_t>{flipped, flipped + 1}));
    EXPECT_EQ(found.repair->packet.payload, target.payload);
    EXPECT_FALSE(found.ambiguous);
}

TEST(FlipRepair, ImplausiblePayloadsAreRefused) {
    std::vector<uint8_t> patch(43, 0);
    patch[0] = 0x13;
    EXPECT_TRUE(payload_plausible(PO32_TAG_PATCH, patch));
    patch[0] = 0x33;
    EXPECT_FALSE(payload_plausible(PO32_TAG_PATCH, patch));

    std::vector<uint8_t> pattern(211, 0);
    pattern[0] = 15;
    EXPECT_TRUE(payload_plausible(PO32_TAG_PATTERN, pattern));
    pattern[1 + 48 * 2 + 5] = 0x41;
    EXPECT_FALSE(payload_plausible(PO32_TAG_PATTERN, pattern));
    pattern[1 + 48 * 2 + 5] = 0x81;
    pattern[0] = 16;
    EXPECT_FALSE(payload_plausible(PO32_TAG_PATTERN, pattern));

    std::vector<uint8_t> state(38, 0);
    state[34] = 3;
    state[35] = 15;
    EXPECT_TRUE(payload_plausible(PO32_TAG_STATE, state));
    state[36] = 16;
    EXPECT_FALSE(payload_plausible(PO32_TAG_STATE, state));
    state[36] = 0;
    state[34] = 4; // a chain longer than the payload holds
    EXPECT_FALSE(payload_plausible(PO32_TAG_STATE, state));
    state.resize(70);
    state[34] = 17;
    EXPECT_FALSE(payload_plausible(PO32_TAG_STATE, state));

    EXPECT_TRUE(payload_plausible(PO32_TAG_KNOB, std::vector<uint8_t>{0x1F, 9}));
    EXPECT_FALSE(payload_plausible(PO32_TAG_KNOB, std::vector<uint8_t>{0x2F, 9}));
    EXPECT_TRUE(payload_plausible(PO32_TAG_MARKER, std::vector<uint8_t>{0x35}));
    EXPECT_FALSE(payload_plausible(PO32_TAG_MARKER, std::vector<uint8_t>{0x05}));
    EXPECT_FALSE(payload_plausible(0x1234, std::vector<uint8_t>{1, 2}));
}

// A repairable flip is believed only where the reliabilities allow it: anywhere when no
// decision of the packet is unreliable, at or next to an unreliable decision otherwise. A guess
// refused this way leaves nothing behind (no repair, and not ambiguous either); the plain
// search applies the same rule.
TEST(FlipRepair, UnreliableDecisionsConfineTheRepair) {
    auto [target, bits] = patch_frame(11);
    const std::size_t flipped = target.first_bit + 150;
    bits[flipped] ^= 1;
    const std::size_t after_packet = target.first_bit + target.bit_count + 3;
    const struct {
        const char *name;
        std::vector<std::size_t> unreliable;
        bool repaired;
    } cases[] = {
        {"all reliable", {}, true},
        {"the flipped decision", {flipped}, true},
        {"its neighbour before", {flipped - 1}, true},
        {"its neighbour after", {flipped + 1}, true},
        {"two decisions away", {flipped + 2}, false},
        {"elsewhere in the packet", {target.first_bit + 60, target.first_bit + 61}, false},
        {"only after the packet", {after_packet}, true},
    };
    for (const auto &c : cases) {
        Bits reliability(bits.size(), 255);
        for (std::size_t p : c.unreliable) reliability[p] = 0;
        const BitSource source{bits, nullptr, reliability};
        const FlipSearchResult found = search_flip_repair(source, target.first_bit, target.state_before);
        EXPECT_EQ(found, plain_flip_search(source, target.first_bit, target.state_before)) << c.name;
        EXPECT_FALSE(found.ambiguous) << c.name;
        ASSERT_EQ(found.repair.has_value(), c.repaired) << c.name;
        if (found.repair) {
            EXPECT_EQ(found.repair->flips, std::vector<std::size_t>{flipped}) << c.name;
            EXPECT_EQ(found.repair->packet.payload, target.payload) << c.name;
        }
    }
}

TEST(FlipRepair, ReliabilityIsGradedAgainstTheMedianStrength) {
    const std::vector<float> strengths = {0.0f, 2.0f, 4.0f, 1.0f, 4.0f, 4.0f, 3.9f, 100.0f};
    EXPECT_EQ(grade_reliability(strengths), (Bits{0, 32, 64, 16, 64, 64, 62, 255}));
    EXPECT_EQ(grade_reliability(std::vector<float>{0.0f, 0.0f, 0.0f, 5.0f}), (Bits{255, 255, 255, 255}));
    EXPECT_TRUE(grade_reliability({}).empty());
    // NaN samples give NaN strengths: graded as no signal, without upsetting the others.
    const std::vector<float> with_nan = {4.0f, NAN, 4.0f, 4.0f, 2.0f};
    EXPECT_EQ(grade_reliability(with_nan), (Bits{64, 0, 64, 64, 32}));
}

// The reference is the median of the decisions around each one, so neither silence recorded
// after the transfer nor a level that changes over it keeps a dropout from grading unreliable or
// makes sound decisions look unreliable.
TEST(FlipRepair, ReliabilityFollowsTheSignalAroundEachDecision) {
    constexpr std::size_t kTransfer = 6000, kDropout = 6; // about 5 ms of decisions
    struct Case {
        const char *name;
        std::size_t silence_after;         // decisions of silence after the transfer
        float later_level;                 // strength of the decisions from kTransfer / 2 on
        std::vector<std::size_t> dropouts; // first decisions of dropouts
    };
    const Case cases[] = {
        {"steady level", 0, 1.0f, {100, 3000, kTransfer - 20}},
        {"long silence after", 4 * kTransfer, 1.0f, {100, 3000, kTransfer - 20}},
        // 20 dB quieter is a hundredth of the strength, a product of two symbols' sums.
        {"second half 20 dB quieter", 0, 0.01f, {100, kTransfer / 2 - 40, kTransfer / 2 + 4, 5000}},
        {"quieter, then silence", 2 * kTransfer, 0.01f, {kTransfer / 2 + 4, kTransfer - 20}},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> clean(0.6f, 1.4f), lost(0.0f, 0.03f);
    for (const Case &c : cases) {
        std::vector<float> strengths(kTransfer + c.silence_after, 0.0f);
        std::vector<bool> dropped(strengths.size(), false);
        for (std::size_t b = 0; b < kTransfer; b++)
            strengths[b] = clean(rng) * (b < kTransfer / 2 ? 1.0f : c.later_level);
        for (std::size_t first : c.dropouts)
            for (std::size_t b = first; b < first + kDropout; b++) {
                strengths[b] = lost(rng) * (b < kTransfer / 2 ? 1.0f : c.later_level);
                dropped[b] = true;
            }
        const Bits grades = grade_reliability(strengths);
        ASSERT_EQ(grades.size(), strengths.size()) << c.name;
        for (std::size_t b = 0; b < kTransfer; b++) {
            if (dropped[b])
                EXPECT_LT(grades[b], kUnreliable) << c.name << ", dropped decision " << b;
            else
                EXPECT_GE(grades[b], kUnreliable) << c.name << ", sound decision " << b;
        }
    }
}
