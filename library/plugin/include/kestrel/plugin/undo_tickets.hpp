/*
** Undo tickets: proof that the user deleted an entry a moment ago, so undoing the delete may be
** treated as an undo rather than as a restore from the bin.
**
** Deleting issues a ticket (a random token naming the new bin entry, stamped on the monotonic
** clock); the undo takes it back. A ticket is good for the undo window after its issue. Tickets
** live in memory only and have their own mutex, held for one map operation and never across a
** library operation.
*/
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::plugin {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

/* The system's monotonic clock. */
std::chrono::steady_clock::time_point steady_now();

inline constexpr std::chrono::milliseconds default_undo_window{10'000};

struct UndoTicket {
    std::string entry_id;
    std::chrono::steady_clock::time_point issued_at;
    bool operator==(const UndoTicket &) const = default;
};

class UndoTickets {
  public:
    explicit UndoTickets(std::chrono::milliseconds window = default_undo_window,
                         MonotonicClock clock = steady_now);

    /* Drops every ticket older than the window, then stores a ticket for `entry_id` issued now
    ** under a new random UUID, and returns that token. */
    std::string issue(std::string entry_id);

    /* Removes and returns the ticket under `token` when it names `entry_id` and is not older
    ** than the window. Otherwise nothing is taken: a ticket for another entry stays, and an
    ** expired one is left for the next pruning. */
    std::optional<UndoTicket> take(std::string_view token, std::string_view entry_id);

    /* Puts a taken ticket back unchanged, after the operation that took it failed, so the user
    ** can try again while the window lasts. */
    void give_back(std::string token, UndoTicket ticket);

    /* True when the window of `ticket` has passed by now. */
    bool expired(const UndoTicket &ticket) const;

    /* Tickets held, expired ones included until the next issue prunes them. */
    std::size_t size();

  private:
    bool older_than_window(const UndoTicket &ticket,
                           std::chrono::steady_clock::time_point now) const;

    std::chrono::milliseconds window_;
    MonotonicClock clock_;
    std::mutex mutex_;
    std::map<std::string, UndoTicket, std::less<>> tickets_;
};

} // namespace kestrel::plugin
