/*
 * Holds either a value or an error in one variant, told apart by index, so T and E may be the same
 * type. A function returns a plain value or fail(...), both converting implicitly to Result, and
 * the caller checks ok() before reading either side.
 */
#pragma once
// Failures travel as values: an operation returns its result or one error.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ostrel {

template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

// Chosen over the template for a literal, which would otherwise give a Failure<const char*> that
// owns no text.
inline Failure<std::string> fail(const char* text) { return {std::string(text)}; }

struct Unit {
    bool operator==(const Unit&) const = default;
};

template <class T, class E = std::string>
class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    // Takes any error type from which E can be constructed.
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F>>>
    Result(Failure<F> f) : v_(std::in_place_index<1>, E(std::move(f.error))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Reading the side not held, here or through error(), throws std::bad_variant_access.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    E& error() & { return std::get<1>(v_); }
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// Success or an error text, for operations without a value.
template <class E = std::string>
using Status = Result<Unit, E>;

inline Status<> ok_status() { return Unit{}; }

}  // namespace ostrel
