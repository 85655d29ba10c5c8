/*
 * Opens the library once, on first need, and runs command bodies on it one at a time. `execute`
 * first calls `admit`, which asks the access hook and then makes sure the library is open, and
 * then `with_library`, which runs the body through `locked`. Two mutexes are involved:
 * `open_mutex_` guards the open and its stored outcome, and the one in `Guarded` guards the
 * library and its poisoned flag. `library()` releases the first before `locked` takes the second.
 */
#include "kestrel/plugin/library_state.hpp"

#include "kestrel/bin_forms.hpp"

#include <exception>

namespace kestrel::plugin {

using voltane::commands::JsonError;
using voltane::commands::Response;

namespace {

Error poisoned() {
    return Error::make(ErrorCode::Corrupt,
                       "the library stopped after an internal error; restart the app");
}

/* What every command reports after a failed open: the lock held elsewhere stays `locked`;
** anything else becomes `io` carrying the open's message. */
Error open_failure(const Error &error) {
    if (error.is(ErrorCode::Locked) || error.is(ErrorCode::Io))
        return error;
    return Error::make(ErrorCode::Io, error.message);
}

} // namespace

Response error_answer(const Error &error) {
    return JsonError{to_json(error)};
}

LibraryState::LibraryState(LibraryConfig config)
    : config_(std::move(config)), tickets_(config_.undo_window, config_.monotonic) {}

Result<std::shared_ptr<LibraryState::Guarded>> LibraryState::library() {
    std::lock_guard lock(open_mutex_);
    if (!open_attempted_) {
        // Set before the attempt so that a failed open is not tried again: its error is kept in
        // `open_failure_` and given to later calls.
        open_attempted_ = true;
        try {
            auto opened = Library::open_inner(LibraryOptions{config_.root, config_.clock});
            if (opened) {
                guarded_ = std::make_shared<Guarded>();
                guarded_->library = std::move(opened->library);
            } else {
                open_failure_ = open_failure(opened.error());
            }
        } catch (const std::exception &error) {
            open_failure_ = Error::make(ErrorCode::Io, error.what());
        }
    }
    if (open_failure_)
        return *open_failure_;
    return guarded_;
}

Status LibraryState::admit(const Access &access) {
    // The hook runs with neither mutex held and before the open, so a refused first command does
    // not open the library.
    if (config_.access) {
        AccessDecision decision = config_.access(access);
        if (!decision.allowed)
            return Error::make(ErrorCode::LibraryLocked, decision.reason.empty()
                                                             ? "the access check failed"
                                                             : decision.reason);
    }
    auto guarded = library();
    if (!guarded)
        return guarded.error();
    return {};
}

Status LibraryState::locked(const std::function<void(Library &)> &body) {
    // This copy of the pointer is declared before the lock, so the mutex is released before the
    // pointer is dropped.
    KESTREL_TRY_LET(std::shared_ptr<Guarded> guarded, library());
    std::lock_guard lock(guarded->mutex);
    if (guarded->poisoned)
        return poisoned();
    try {
        body(*guarded->library);
    } catch (...) {
        /* The operation stopped half-way through in memory; nothing says the maps still match
        ** the disk, so no later command may use them. */
        guarded->poisoned = true;
        return poisoned();
    }
    return {};
}

Response LibraryState::with_library(const Body &body) {
    std::optional<Response> answer;
    if (auto ran = locked([&](Library &library) { answer = body(library); }); !ran)
        return error_answer(ran.error());
    // When `locked` succeeds the body has run to its end and set `answer`, so the dereference
    // holds.
    return std::move(*answer);
}

Response LibraryState::execute(const Access &access, const Body &body) {
    if (auto admitted = admit(access); !admitted)
        return error_answer(admitted.error());
    return with_library(body);
}

} // namespace kestrel::plugin
