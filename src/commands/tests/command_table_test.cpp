#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace voltane::commands;

namespace {
Handler answering(int value) {
    return [value](const Request &, AppState &) -> Response { return JsonAnswer{value}; };
}
} // namespace

// Two areas registering one name would leave only the later handler; the table refuses the
// second registration instead and keeps the first.
TEST(CommandTable, RefusesASecondRegistrationOfAName) {
    CommandTable table;
    table.add("intake", Runs::on_worker, answering(1));
    try {
        table.add("intake", Runs::on_main_thread, answering(2));
        FAIL() << "the second registration was accepted";
    } catch (const std::logic_error &error) {
        EXPECT_EQ(std::string(error.what()), "command registered twice: intake");
    }
    const Command *command = table.find("intake");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->runs, Runs::on_worker);
    Request request;
    AppState state;
    EXPECT_EQ(std::get<JsonAnswer>(command->handler(request, state)).value, 1);
    EXPECT_EQ(table.names(), std::vector<std::string>{"intake"});
}
