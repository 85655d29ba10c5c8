/*
** LibraryState: the library plug-in's one state object, registered with the application's state
** at set-up and shared by every library command.
**
** The library is opened once, on the first command, and kept for the life of the process:
** opened, or the reason it could not be opened, which every command then reports. Opening is
** left to the first command because a second launch of the program registers its commands too
** before it hands over to the running instance and exits; opening there would take the lock
** from under nobody and replay the journal of a library another process is using.
**
** Every command body runs on a worker thread, holding the library mutex from start to end, so
** library operations never overlap. A body that fails fatally (an exception escaping it) leaves
** the library in a state nothing vouches for: from then on every command answers `corrupt` until
** the application restarts.
*/
#pragma once

#include "kestrel/library.hpp"
#include "kestrel/plugin/access.hpp"
#include "kestrel/plugin/save_copy.hpp"
#include "kestrel/plugin/scope.hpp"
#include "kestrel/plugin/undo_tickets.hpp"

#include "commands/response.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrel::plugin {

/* What the host passes when it sets the plug-in up. */
struct LibraryConfig {
    fs::path root;      /* the application data folder joined with "library" */
    std::string app_id; /* recorded in the provenance of items restored from the bin */
    std::string app_version;
    Clock clock = system_now;
    AccessHook access = allow_everything;
    std::chrono::milliseconds undo_window = default_undo_window;
    MonotonicClock monotonic = steady_now;
};

class LibraryState {
  public:
    explicit LibraryState(LibraryConfig config);
    LibraryState(const LibraryState &) = delete;
    LibraryState &operator=(const LibraryState &) = delete;

    /* A command body: the library operation and its answer. Runs under the library mutex. */
    using Body = std::function<voltane::commands::Response(Library &)>;

    /*
    ** Runs one command: asks the access hook (a refusal is `library-locked` with the hook's
    ** reason, or "the access check failed" when it gave none), takes the library (opening it
    ** on first use; a failed open is `locked` or `io` for this and every later command), takes
    ** the library mutex and runs `body`. A poisoned library answers `corrupt`. Call it on a
    ** worker thread.
    */
    voltane::commands::Response execute(const Access &access, const Body &body);

    /* The two halves of `execute`, for a command that waits for the user in between (Save a
    ** Copy shows its picker after `admit` and before `with_library`, so a dialog left open
    ** never holds the library mutex). `admit` asks the access hook and takes the library;
    ** `with_library` takes the mutex and runs `body`. */
    Status admit(const Access &access);
    voltane::commands::Response with_library(const Body &body);

    /* `with_library` for a body that hands its results out through what it captures: fails
    ** when the library did not open or is poisoned (or becomes poisoned by `body`). */
    Status locked(const std::function<void(Library &)> &body);

    const LibraryConfig &config() const { return config_; }
    UndoTickets &tickets() { return tickets_; }
    Scope &scope() { return scope_; }
    SaveCopyHost &save_copy() { return save_copy_; }

  private:
    struct Guarded {
        std::mutex mutex;
        bool poisoned = false;
        std::unique_ptr<Library> library;
    };

    /* The open library, opening it on the first call; or why it could not be opened. */
    Result<std::shared_ptr<Guarded>> library();

    LibraryConfig config_;
    UndoTickets tickets_;
    Scope scope_;
    SaveCopyHost save_copy_;

    std::mutex open_mutex_; /* guards the three members below, held only while opening */
    bool open_attempted_ = false;
    std::shared_ptr<Guarded> guarded_;
    std::optional<Error> open_failure_;
};

/* The error object the front end receives: {"code", "message"}. */
voltane::commands::Response error_answer(const Error &error);

} // namespace kestrel::plugin
