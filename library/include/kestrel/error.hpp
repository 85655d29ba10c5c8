/*
** The library's error value and the result type every fallible call returns.
**
** An `Error` carries one of 24 fixed codes and a finished message: the code's text with its
** detail filled in (for example code `not-found` and message "not found: object sha256:…").
** The front end receives exactly these two strings. Failures travel as values; nothing in the
** library throws across its public interface.
*/
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kestrel {

enum class ErrorCode : std::uint8_t {
    NotFound,
    UnknownKind,
    InvalidName,
    InvalidPath,
    NameTaken,
    SlotOccupied,
    RelocationRefused,
    InvalidTransition,
    RecoveryNotVerified,
    RecoveryInvalid,
    HashMismatch,
    Corrupt,
    Locked,
    LibraryLocked,
    DialogMissing,
    Busy,
    ShareFailed,
    OutOfScope,
    RestoreRefused,
    Held,
    Invalid,
    Io,
    Json,
    Fault,
};

inline constexpr int error_code_count = 24;

/* The code's wire spelling, e.g. "hash-mismatch". */
std::string_view code_name(ErrorCode code);

/* The code whose wire spelling is `name`, if any. */
std::optional<ErrorCode> code_from_name(std::string_view name);

/*
** Prints `text` in double quotes with backslash escapes for quotes, backslashes and control
** characters, the way names and paths appear inside messages ("\"Kit\tA\"").
*/
std::string in_quotes(std::string_view text);

struct Error {
    ErrorCode code = ErrorCode::Io;
    std::string message;
    /* The text that filled the code's placeholder (empty for codes without one), for callers
    ** that frame it again, e.g. "{path}: {detail}". */
    std::string detail;
    /* The operating system's errno for `io` failures, 0 otherwise; lets callers tell
    ** "already exists" or "does not exist" apart without parsing text. */
    int os_error = 0;

    /* An error of `code` whose message is the code's text with `detail` in its placeholder.
    ** For the codes without a placeholder (`recovery-not-verified`, `locked`) the detail is
    ** ignored; `invalid-transition` has two and is made by `transition` instead. */
    static Error make(ErrorCode code, std::string_view detail);

    /* `invalid-transition`: "cannot move an operation from {from} to {to}". */
    static Error transition(std::string_view from, std::string_view to);

    /* `io` for a failed system call on `what` (usually a path) with errno `err`. */
    static Error io(std::string_view what, int err);

    std::string_view code_name() const { return kestrel::code_name(code); }
    bool is(ErrorCode c) const { return code == c; }
};

/*
** Either a value or an `Error`. Kept deliberately small: construct from either, test with
** `ok()`/`operator bool`, read with `*`/`->`/`value()` or `error()`.
*/
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(v_); }
    const T &value() const & { return std::get<0>(v_); }
    T &&value() && { return std::get<0>(std::move(v_)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const Error &error() const & { return std::get<1>(v_); }
    Error &&error() && { return std::get<1>(std::move(v_)); }

  private:
    std::variant<T, Error> v_;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : e_(std::move(error)) {}

    bool ok() const { return !e_.has_value(); }
    explicit operator bool() const { return ok(); }

    const Error &error() const & { return *e_; }
    Error &&error() && { return std::move(*e_); }

  private:
    std::optional<Error> e_;
};

using Status = Result<void>;

} // namespace kestrel

#define KESTREL_CAT2(a, b) a##b
#define KESTREL_CAT(a, b) KESTREL_CAT2(a, b)

/* Returns the error of `expr` from the enclosing function when it failed. */
#define KESTREL_TRY(expr)                                                                          \
    do {                                                                                           \
        auto kestrel_try_result = (expr);                                                          \
        if (!kestrel_try_result)                                                                   \
            return std::move(kestrel_try_result).error();                                          \
    } while (0)

/* Declares `decl` from the value of `expr`, or returns its error from the enclosing function. */
#define KESTREL_TRY_LET(decl, expr)                                                                \
    auto KESTREL_CAT(kestrel_let_, __LINE__) = (expr);                                             \
    if (!KESTREL_CAT(kestrel_let_, __LINE__))                                                      \
        return std::move(KESTREL_CAT(kestrel_let_, __LINE__)).error();                             \
    decl = std::move(*KESTREL_CAT(kestrel_let_, __LINE__))
