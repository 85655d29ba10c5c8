/*
 * Stores commands by unique name and looks them up for the dispatcher.
 */
#include "commands/command_table.h"

#include <stdexcept>

namespace voltane::commands {

void CommandTable::add(std::string name, Runs runs, Handler handler) {
    if (commands_.contains(name)) throw std::logic_error("command registered twice: " + name);
    commands_.emplace(std::move(name), Command{runs, std::move(handler)});
}

const Command *CommandTable::find(std::string_view name) const {
    auto found = commands_.find(name);
    // The pointer stays valid as commands are added, because std::map does not move its entries
    // and the table removes none.
    return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (const auto &[name, command] : commands_) out.push_back(name);
    return out;
}

} // namespace voltane::commands
