/*
 * Keeps tokens that can each be redeemed for a bin entry within a limited time. issue stores a
 * ticket under a new token, take checks and removes it, and give_back puts a taken ticket back.
 * The mutex guards the map alone; the window and the clock are read without it.
 */
#include "kestrel/plugin/undo_tickets.hpp"

#include "kestrel/ids.hpp"

#include <iterator>

namespace kestrel::plugin {

std::chrono::steady_clock::time_point steady_now() {
    return std::chrono::steady_clock::now();
}

UndoTickets::UndoTickets(std::chrono::milliseconds window, MonotonicClock clock)
    : window_(window), clock_(std::move(clock)) {}

bool UndoTickets::older_than_window(const UndoTicket &ticket,
                                    std::chrono::steady_clock::time_point now) const {
    // A ticket exactly as old as the window still counts: with 5000 ms, an age of 5000 ms passes
    // and 5001 ms does not.
    return now - ticket.issued_at > window_;
}

std::string UndoTickets::issue(std::string entry_id) {
    std::string token = new_uuid();
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    // Expired tickets leave the map here; take refuses them but does not erase them.
    for (auto it = tickets_.begin(); it != tickets_.end();)
        it = older_than_window(it->second, now) ? tickets_.erase(it) : std::next(it);
    tickets_[token] = UndoTicket{std::move(entry_id), now};
    return token;
}

std::optional<UndoTicket> UndoTickets::take(std::string_view token, std::string_view entry_id) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    auto found = tickets_.find(token);
    // A wrong entry id leaves the ticket in place, so the right pair can still redeem it.
    if (found == tickets_.end() || found->second.entry_id != entry_id ||
        older_than_window(found->second, now))
        return std::nullopt;
    UndoTicket ticket = std::move(found->second);
    tickets_.erase(found);
    return ticket;
}

void UndoTickets::give_back(std::string token, UndoTicket ticket) {
    std::lock_guard lock(mutex_);
    // The ticket keeps its issued_at, so giving it back does not extend its window.
    tickets_[std::move(token)] = std::move(ticket);
}

bool UndoTickets::expired(const UndoTicket &ticket) const {
    return older_than_window(ticket, clock_());
}

std::size_t UndoTickets::size() {
    std::lock_guard lock(mutex_);
    return tickets_.size();
}

} // namespace kestrel::plugin
