// A value or an error message. Back-end operations hand failures back as values so that the
// command layer can turn them into its own error form; nothing here throws across that boundary.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace voltane::po32 {

// The message of a failed operation, ready to be shown as it is.
struct Error {
    std::string message;
};

template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error.message)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    T &value() { return std::get<0>(state_); }
    const T &value() const { return std::get<0>(state_); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    // Only valid when !ok().
    const std::string &error() const { return std::get<1>(state_); }

  private:
    std::variant<T, std::string> state_;
};

// An operation that produces nothing but may fail.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string &error() const { return *error_; }

  private:
    std::optional<std::string> error_;
};

} // namespace voltane::po32
