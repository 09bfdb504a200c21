/*
 * Holds either a result or a Failure in one return value, so a function can return a plain value
 * or Failure{...} and the caller tests it before use. The general form keeps both in a variant;
 * the void form has only the text and a flag.
 */
#pragma once
// The outcome of an operation that can fail with a text the caller may log or show.

#include <string>
#include <utility>
#include <variant>

namespace qm {

struct Failure {
    std::string text;
};

template <class T> class [[nodiscard]] Expected
{
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Call only after ok(): on a failure std::get throws std::bad_variant_access, and the
    // operators below go through here.
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }

    // The failure text; empty on success.
    const std::string& error() const
    {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).text;
    }

private:
    std::variant<T, Failure> state_;
};

template <> class [[nodiscard]] Expected<void>
{
public:
    Expected() = default;
    Expected(Failure failure) : error_(std::move(failure.text)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    // Kept apart from the text, so a Failure with an empty text still counts as failed.
    bool failed_ = false;
};

} // namespace qm
