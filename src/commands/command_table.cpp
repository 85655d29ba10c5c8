#include "commands/command_table.h"

namespace voltane::commands {

void CommandTable::add(std::string name, Runs runs, Handler handler) {
    commands_[std::move(name)] = Command{runs, std::move(handler)};
}

const Command *CommandTable::find(std::string_view name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (const auto &[name, command] : commands_) out.push_back(name);
    return out;
}

} // namespace voltane::commands
