// Undo tickets: the window, give-back, tickets of other entries, pruning.
#include "kestrel/ids.hpp"
#include "kestrel/plugin/undo_tickets.hpp"
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

namespace kestrel::plugin {
namespace {

using namespace std::chrono_literals;
using testing::FakeMonotonic;

class UndoTicketsTest : public ::testing::Test {
  protected:
    FakeMonotonic time;
    // Declared after time because its clock reads that object through a pointer, so time must be
    // constructed first and destroyed last. The window is 10 s.
    UndoTickets tickets{10s, time.clock()};
};

TEST_F(UndoTicketsTest, TokensAreFreshCanonicalUuids) {
    const std::string a = tickets.issue("entry");
    // Issuing twice for the same entry gives two separate tokens.
    const std::string b = tickets.issue("entry");
    EXPECT_TRUE(is_canonical_uuid(a)) << a;
    EXPECT_NE(a, b);
}

TEST_F(UndoTicketsTest, ATicketIsGoodUntilTheWindowEnds) {
    struct Case {
        std::chrono::milliseconds age;
        bool taken;
    };
    // The window includes its last instant: a ticket aged exactly 10 s is still taken, and one
    // aged 10,001 ms is not.
    for (Case c : {Case{0ms, true}, Case{9s, true}, Case{10s, true}, Case{10001ms, false},
                   Case{11s, false}}) {
        // A new clock and store for each case keep the ages from adding up. The clock starts at
        // the zero time point, which is the issue time checked below.
        FakeMonotonic clock;
        UndoTickets fresh(10s, clock.clock());
        const std::string token = fresh.issue("entry-1");
        clock.advance(c.age);
        auto ticket = fresh.take(token, "entry-1");
        EXPECT_EQ(ticket.has_value(), c.taken) << c.age.count() << " ms";
        if (ticket) {
            EXPECT_EQ(ticket->entry_id, "entry-1");
            EXPECT_EQ(ticket->issued_at, std::chrono::steady_clock::time_point{});
        }
    }
}

TEST_F(UndoTicketsTest, TakingRemovesTheTicketAndGiveBackRestoresIt) {
    const std::string token = tickets.issue("entry-1");
    auto ticket = tickets.take(token, "entry-1");
    ASSERT_TRUE(ticket);
    EXPECT_FALSE(tickets.take(token, "entry-1")) << "a ticket is taken once";

    tickets.give_back(token, *ticket);
    time.advance(9s);
    auto again = tickets.take(token, "entry-1");
    ASSERT_TRUE(again) << "given back unchanged, within its window";
    EXPECT_EQ(*again, *ticket);

    // The ticket keeps its first issue time through both returns: 9 s had passed at the second
    // take, and 2 s more make 11 s, beyond the window.
    tickets.give_back(token, *again);
    time.advance(2s);
    EXPECT_FALSE(tickets.take(token, "entry-1"))
        << "giving back does not restart the window: 11 s after the delete it is gone";
}

// A wrong entry or an unknown token yields nothing and uses nothing up, so the matching take
// afterwards still succeeds.
TEST_F(UndoTicketsTest, ATicketForAnotherEntryStays) {
    const std::string token = tickets.issue("entry-1");
    EXPECT_FALSE(tickets.take(token, "entry-2"));
    EXPECT_FALSE(tickets.take("not-a-token", "entry-1"));
    EXPECT_TRUE(tickets.take(token, "entry-1"));
}

TEST_F(UndoTicketsTest, ExpiredTicketsStayUntilTheNextIssuePrunesThem) {
    const std::string old_token = tickets.issue("entry-1");
    time.advance(5s);
    tickets.issue("entry-2");
    time.advance(6s); // entry-1's ticket is 11 s old, entry-2's 6 s
    EXPECT_FALSE(tickets.take(old_token, "entry-1"));
    EXPECT_EQ(tickets.size(), 2u) << "a failed take leaves an expired ticket in place";

    // Issuing at 11 s drops entry-1's ticket, keeps entry-2's at 6 s and adds this one, so the
    // size is 2 both before and after.
    const std::string newest = tickets.issue("entry-3");
    EXPECT_EQ(tickets.size(), 2u) << "issuing dropped the expired ticket only";
    EXPECT_TRUE(tickets.take(newest, "entry-3"));
}

// The ticket has already been taken out of the store, so expired judges by the issue time it
// carries: false at exactly 10 s, true 1 ms later.
TEST_F(UndoTicketsTest, ExpiredTellsWhetherTheWindowHasPassedSinceTheIssue) {
    const std::string token = tickets.issue("entry-1");
    auto ticket = tickets.take(token, "entry-1");
    ASSERT_TRUE(ticket);
    time.advance(10s);
    EXPECT_FALSE(tickets.expired(*ticket));
    time.advance(1ms);
    EXPECT_TRUE(tickets.expired(*ticket));
}

} // namespace
} // namespace kestrel::plugin
