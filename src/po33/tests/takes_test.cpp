#include "po33/takes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace voltane::po33;

namespace {

std::uint64_t frame_of(std::uint64_t take, std::uint64_t packet) { return 1000 + 100 * packet + 7 * take; }

// Copies for every packet of `packet_count` except the broken ones; packet p of take t starts at
// frame 1000 + 100 p + 7 t, so every take's frames differ.
void add_take(std::vector<PacketCopy> &copies, std::uint64_t take, std::uint64_t packet_count,
              std::set<std::uint64_t> broken) {
    for (std::uint64_t p = 0; p < packet_count; p++) {
        if (!broken.count(p)) copies.push_back({p, take, static_cast<double>(frame_of(take, p))});
    }
}

} // namespace

TEST(JoinPlan, SwitchesAtTheLatestPacketToTheTakeThatReachesFurthest) {
    // Take 0 is broken at packet 10, take 1 at packet 20: take 1 has the longer first run, and
    // the switch to take 0 happens at packet 19, the last one take 1 still carries.
    std::vector<PacketCopy> copies;
    add_take(copies, 0, 30, {10});
    add_take(copies, 1, 30, {20});
    auto plan = join_plan(copies, 30, {5000, 6000});
    ASSERT_TRUE(plan.has_value());
    const std::vector<JoinSegment> expected = {{1, 0, frame_of(1, 19)}, {0, frame_of(0, 19), 5000}};
    EXPECT_EQ(*plan, expected);
}

TEST(JoinPlan, GoesBackAndForthAndPrefersTheLowerTakeOnTies) {
    std::vector<PacketCopy> copies;
    add_take(copies, 0, 20, {5, 15});
    add_take(copies, 1, 20, {8});
    add_take(copies, 2, 20, {3, 12});
    auto plan = join_plan(copies, 20, {4000, 4000, 4000});
    ASSERT_TRUE(plan.has_value());
    // Take 1 runs 0..7; take 0 then reaches 14 from packet 7; from packet 14 takes 1 and 2 both
    // reach the end, and take 1 comes first.
    const std::vector<JoinSegment> expected = {
        {1, 0, frame_of(1, 7)}, {0, frame_of(0, 7), frame_of(0, 14)}, {1, frame_of(1, 14), 4000}};
    EXPECT_EQ(*plan, expected);
}

TEST(JoinPlan, GivesNothingWhenNoRecordingCarriesEveryPacket) {
    std::vector<PacketCopy> whole;
    add_take(whole, 0, 10, {});
    std::vector<PacketCopy> both_broken_at_4;
    add_take(both_broken_at_4, 0, 10, {4});
    add_take(both_broken_at_4, 1, 10, {4});
    // Packet 1 starts at the same frame as packet 0 in take 0, so switching there would leave an
    // empty first stretch.
    std::vector<PacketCopy> empty_stretch = {{0, 0, 0.2}, {1, 0, -0.3}, {1, 1, 50}, {2, 1, 60}};
    std::vector<PacketCopy> no_first_packet;
    add_take(no_first_packet, 0, 10, {0});

    EXPECT_EQ(join_plan(whole, 10, {3000}), (std::vector<JoinSegment>{{0, 0, 3000}}));
    EXPECT_FALSE(join_plan(whole, 0, {3000}).has_value());
    EXPECT_FALSE(join_plan(whole, 10, {}).has_value());
    EXPECT_FALSE(join_plan(both_broken_at_4, 10, {3000, 3000}).has_value());
    EXPECT_FALSE(join_plan(empty_stretch, 3, {100, 100}).has_value());
    EXPECT_FALSE(join_plan(no_first_packet, 10, {3000}).has_value());
}

TEST(JoinPlan, KeepsOnlyUsableStartFrames) {
    struct Case {
        const char *name;
        double frame;
        std::optional<std::uint64_t> kept_as;
    };
    const std::vector<Case> cases = {
        {"whole", 40, 40},
        {"rounded half away from zero", 2.5, 3},
        {"just below the take's end", 99.4, 99},
        {"rounded to the take's end", 99.6, std::nullopt},
        {"negative", -1, std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
        {"infinite", INFINITY, std::nullopt},
    };
    for (const auto &c : cases) {
        // Take 0 carries packets 0 and 1, take 1 packets 1 and 2 with packet 1 at the frame
        // under test: the only plan switches to take 1 at packet 1.
        const std::vector<PacketCopy> copies = {{0, 0, 0}, {1, 0, 10}, {1, 1, c.frame}, {2, 1, 99}};
        auto plan = join_plan(copies, 3, {100, 100});
        ASSERT_EQ(plan.has_value(), c.kept_as.has_value()) << c.name;
        if (plan) {
            EXPECT_EQ(*plan, (std::vector<JoinSegment>{{0, 0, 10}, {1, *c.kept_as, 100}})) << c.name;
        }
    }
}

namespace {
// A stand-in for a kept take that counts how many are alive.
struct CountedTake {
    static inline int alive = 0;
    int tag;
    explicit CountedTake(int t) : tag(t) { alive++; }
    ~CountedTake() { alive--; }
};
std::shared_ptr<const CountedTake> counted(int tag) { return std::make_shared<const CountedTake>(tag); }
} // namespace

TEST(TakeStore, NumbersTakesAndEvictsTheOldestUnnamedOne) {
    Store<CountedTake> store;
    for (int i = 1; i <= 4; i++) {
        auto admitted = store.admit({}, counted(i));
        ASSERT_TRUE(admitted.ok());
        EXPECT_EQ(admitted->new_id, static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(store.ids(), (std::vector<std::uint32_t>{1, 2, 3, 4}));

    // More than three kept: the lowest id goes first, unless this request names it.
    auto admitted = store.admit({1}, counted(5));
    ASSERT_TRUE(admitted.ok());
    ASSERT_EQ(admitted->named.size(), 1u);
    EXPECT_EQ(admitted->named[0]->tag, 1);
    EXPECT_EQ(store.ids(), (std::vector<std::uint32_t>{1, 3, 4, 5}));

    // Every kept take named: the lowest id goes, but this merge still holds its reference.
    admitted = store.admit({4, 1, 3, 5}, counted(6));
    ASSERT_TRUE(admitted.ok());
    EXPECT_EQ(store.ids(), (std::vector<std::uint32_t>{3, 4, 5, 6}));
    std::vector<int> tags;
    for (const auto &take : admitted->named) tags.push_back(take->tag);
    EXPECT_EQ(tags, (std::vector<int>{4, 1, 3, 5}));
    EXPECT_EQ(CountedTake::alive, 5); // take 1 lives until the merge lets go of it
    admitted->named.clear();
    EXPECT_EQ(CountedTake::alive, 4);

    store.remove({3, 5, 77});
    EXPECT_EQ(store.ids(), (std::vector<std::uint32_t>{4, 6}));
    EXPECT_EQ(CountedTake::alive, 2);
}

TEST(TakeStore, RefusesBadNamesWithoutKeepingTheNewTake) {
    Store<CountedTake> store;
    ASSERT_TRUE(store.admit({}, counted(1)).ok());
    struct Case {
        std::vector<std::uint32_t> named;
        const char *code;
        const char *detail;
    };
    const std::vector<Case> cases = {
        {{1, 1}, "internal", "take 1 named twice"},
        {{9}, "take-missing", "take 9 is no longer kept"},
        {{1, 9, 1}, "take-missing", "take 9 is no longer kept"},
    };
    for (const auto &c : cases) {
        auto refused = store.admit(c.named, counted(2));
        ASSERT_FALSE(refused.ok()) << c.detail;
        EXPECT_EQ(refused.error().code, c.code);
        EXPECT_EQ(refused.error().detail, c.detail);
        EXPECT_EQ(store.ids(), std::vector<std::uint32_t>{1});
    }
    EXPECT_EQ(CountedTake::alive, 1);
    // The refused requests used no ids.
    EXPECT_EQ(store.admit({1}, counted(3))->new_id, 2u);
}
