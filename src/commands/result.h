// A value or an error, for failures that travel as values across the command boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace voltane {

template <class E> struct Failure {
    E error;
};

// Wraps an error so it converts into any Result<T, E>.
template <class E> Failure<std::decay_t<E>> fail(E &&error) {
    return {std::forward<E>(error)};
}

template <class T, class E = std::string> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class F> Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(state_); }
    const T &value() const & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const E &error() const { return std::get<1>(state_); }

  private:
    std::variant<T, E> state_;
};

// Success that carries nothing.
struct Unit {};

template <class E = std::string> using Status = Result<Unit, E>;

} // namespace voltane
