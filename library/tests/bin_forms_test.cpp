// JSON forms of the bin's, app items' and device register's results: they carry exactly the keys
// the front end reads. (The requests are only decoded, by the library plug-in, and tested there.)
#include "kestrel/bin_forms.hpp"

#include <gtest/gtest.h>

using namespace kestrel;

TEST(BinForms, ResultsCarryExactlyTheirKeys) {
    RestorePlan refused;
    refused.reason = RefusalReason::SlotOccupied;
    refused.next_free_slot = "A3";
    EXPECT_EQ(to_json(refused).dump(),
              R"({"outcome":"refused","reason":"slot-occupied","nextFreeSlot":"A3"})");

    const BinDeleteReport deleted{{"a"}, {"h"}, {"p"}, {"n"}, 2, 10};
    EXPECT_EQ(to_json(deleted).dump(),
              R"({"deleted":["a"],"held":["h"],"pinned":["p"],"notFound":["n"],)"
              R"("objectsRemoved":2,"bytesFreed":10})");
    EXPECT_EQ(to_json(BinDeleteReport{}).dump(),
              R"({"deleted":[],"held":[],"pinned":[],"notFound":[],"objectsRemoved":0,)"
              R"("bytesFreed":0})");
    EXPECT_EQ(to_json(PurgeReport{{"a"}, {}}).dump(), R"({"purged":["a"],"held":[]})");

    const LegacyResult imported{"kits/1", LegacyOutcome::AlreadyImported, "e-1", std::nullopt};
    EXPECT_EQ(to_json(imported).dump(),
              R"({"legacyKey":"kits/1","outcome":"already-imported","entryId":"e-1"})");
    const LegacyResult failed{"", LegacyOutcome::Failed, std::nullopt,
                              Error::make(ErrorCode::Invalid, "a legacy entry needs a legacyKey")};
    EXPECT_EQ(to_json(failed).dump(),
              R"({"legacyKey":"","outcome":"failed","error":{"code":"invalid",)"
              R"("message":"invalid request: a legacy entry needs a legacyKey"}})");
}
