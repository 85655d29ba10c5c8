// The journal commands through the command table: argument names and decoding, answers and
// error objects, and status recounting the ops that wait for the user.
#include "support/plugin_fixture.hpp"

#include <gtest/gtest.h>

namespace kestrel::plugin {
namespace {

using nlohmann::json;
using testing::error_of;
using testing::json_of;
using testing::text_error_of;

// Drives journal ops through the command table inside the test process and checks the answers, the
// library's error objects and the plain-text argument errors. The fixture's constructor sets up
// the library, and begin starts an op and hands back its id. Tests then move that op on with
// journal_advance, journal_fail or journal_resolve and look at the result in the direct answer, in
// journal_list or in status. Ops stay in the library for the length of a test, so later calls see
// what earlier ones did.
class JournalCommandsTest : public testing::PluginTest {
  protected:
    JournalCommandsTest() { set_up(); }

    std::string begin(const json &begin) {
        // An answer without an id gives an empty string instead of throwing, so a caller that
        // depends on the id can check for empty.
        auto op = json_of(call("journal_begin", {{"begin", begin}}));
        return op.value("id", "");
    }
};

TEST_F(JournalCommandsTest, ADeviceOpRunsItsCourseAndIsListed) {
    // With destructive false the op may go straight to writing; a destructive one is refused there
    // until it has a verified recovery copy.
    const std::string id = begin({{"kind", "device-pull"},
                                  {"destructive", false},
                                  {"deviceInstanceId", "pocket"},
                                  {"target", {{"slot", "A1"}}},
                                  {"detail", {{"take", 1}}}});
    ASSERT_FALSE(id.empty());
    for (const char *state : {"writing", "verifying"})
        EXPECT_EQ(json_of(call("journal_advance", {{"opId", id}, {"state", state}}))["state"],
                  state);
    // A detail passed with an advance replaces the stored one, so take goes from 1 to 2. Target
    // and device id are not passed again and must survive unchanged.
    auto committed = json_of(
        call("journal_advance", {{"opId", id}, {"state", "committed"}, {"detail", {{"take", 2}}}}));
    EXPECT_EQ(committed["state"], "committed");
    EXPECT_EQ(committed["detail"], (json{{"take", 2}}));
    EXPECT_EQ(committed["target"], (json{{"slot", "A1"}}));
    EXPECT_EQ(committed["deviceInstanceId"], "pocket");

    auto all = json_of(call("journal_list"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["id"], id);
    // A committed op is settled: it stays in the full list but drops out of the unsettled one.
    EXPECT_TRUE(json_of(call("journal_list", {{"unsettledOnly", true}})).empty());
}

TEST_F(JournalCommandsTest, StatusRecountsTheOpsThatNeedTheUser) {
    const std::string first = begin({{"kind", "device-send"}, {"destructive", false}});
    const std::string second = begin({{"kind", "device-rename"}, {"destructive", false}});
    for (const auto &id : {first, second}) {
        json_of(call("journal_advance", {{"opId", id}, {"state", "writing"}}));
        // With outcomeKnown false nobody can say what reached the device, so the op ends in
        // recovery-required and waits for the user's decision.
        auto failed = json_of(call(
            "journal_fail", {{"opId", id}, {"error", "cable pulled"}, {"outcomeKnown", false}}));
        EXPECT_EQ(failed["state"], "recovery-required");
        EXPECT_EQ(failed["error"], "cable pulled");
    }
    // Ids need not sort in the order the ops were begun, and status is expected to list them in
    // ascending order.
    std::vector<std::string> sorted{first, second};
    std::sort(sorted.begin(), sorted.end());
    auto status = json_of(call("status"));
    EXPECT_EQ(status["recoveryRequired"], json(sorted));
    // The two lists differ in source: recovered belongs to the opening of the library, while
    // recoveryRequired follows the journal as it changes.
    EXPECT_EQ(status["recovered"], json::array()) << "what the open found stays as it was";

    // Resolving the first op takes it off the waiting list and leaves the second, which shows that
    // the list is counted anew for each status call.
    json_of(call("journal_resolve", {{"opId", first}, {"resolution", "interrupted"}}));
    EXPECT_EQ(json_of(call("status"))["recoveryRequired"], json({second}));
}

TEST_F(JournalCommandsTest, LibraryRefusalsComeAsErrorObjects) {
    // This op is destructive and has no recovery copy attached, so its first step to writing must
    // fail.
    const std::string id = begin({{"kind", "device-send"}, {"destructive", true}});
    EXPECT_EQ(error_of(call("journal_advance", {{"opId", id}, {"state", "writing"}})),
              (nlohmann::ordered_json{
                  {"code", "recovery-not-verified"},
                  {"message", "destructive operation has no verified recovery copy"}}));
    // The kind import is known to the journal but reserved for the library's own work, so the
    // refusal is an invalid request and not a decoding error.
    auto local =
        error_of(call("journal_begin", {{"begin", {{"kind", "import"}, {"destructive", false}}}}));
    EXPECT_EQ(local["code"], "invalid");
    EXPECT_EQ(local["message"],
              "invalid request: Import is a local op; apps can only begin device ops");
    // The op exists and the entry id is well formed but matches nothing, so the missing thing is
    // the entry.
    auto missing =
        error_of(call("journal_attach_recovery",
                      {{"opId", id}, {"entryId", "00000000-0000-4000-8000-000000000000"}}));
    EXPECT_EQ(missing["code"], "not-found");
}

TEST_F(JournalCommandsTest, ArgumentErrorsArePlainTextNamingTheField) {
    struct Case {
        const char *command;
        json args;
        std::string message;
    };
    // Nested fields are named by their full path: a number at slot inside target inside begin is
    // reported as begin.target.slot. The op id x belongs to no op, yet the cases that use it
    // expect a decoding message, so arguments are checked before the op is looked up.
    for (const Case &c : {
             Case{"journal_begin", json::object(), "missing field `begin`"},
             Case{"journal_begin",
                  {{"begin", {{"kind", "device-pull"}}}},
                  "missing field `begin.destructive`"},
             Case{"journal_begin",
                  {{"begin",
                    {{"kind", "device-pull"}, {"destructive", false}, {"target", {{"slot", 3}}}}}},
                  "invalid type: integer `3`, expected a string for `begin.target.slot`"},
             Case{"journal_advance",
                  {{"opId", "x"}, {"state", "flying"}},
                  "invalid value: string \"flying\", expected one of `planned`, "
                  "`recovery-verified`, `writing`, `verifying`, `committed`, `interrupted`, "
                  "`recovery-required` for `state`"},
             Case{"journal_fail", {{"opId", "x"}, {"error", "e"}}, "missing field `outcomeKnown`"},
             Case{"journal_resolve",
                  {{"opId", "x"}, {"resolution", "writing"}},
                  "invalid value: string \"writing\", expected one of `committed`, `interrupted` "
                  "for `resolution`"},
             Case{"journal_list",
                  {{"unsettledOnly", "yes"}},
                  "invalid type: string \"yes\", expected a boolean for `unsettledOnly`"},
         }) {
        // The whole message is compared, including the list of accepted values, so a new journal
        // state or a reordering of the list changes the expected text.
        EXPECT_EQ(text_error_of(call(c.command, c.args)), c.message) << c.command << " " << c.args;
    }
}

TEST_F(JournalCommandsTest, GcAnswersItsReport) {
    // The library is new and nothing was imported or staged, so a collection has nothing to remove
    // and all three counts are zero.
    auto report = json_of(call("gc"));
    EXPECT_EQ(report, (nlohmann::ordered_json{
                          {"objectsRemoved", 0}, {"bytesFreed", 0}, {"stagingRemoved", 0}}));
}

} // namespace
} // namespace kestrel::plugin
