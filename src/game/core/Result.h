// Result<T>: a value or the reason there is none.
//
// Game operations never throw to their callers; those that can fail on bad input (an order
// string, a content file) hand back one of these. A failed result carries no partial value.
#pragma once

#include <optional>
#include <string>
#include <utility>

template <typename T>
struct Result {
    std::optional<T> value;
    std::string error;  // empty when value is set

    static Result Success(T v) { return Result{std::optional<T>(std::move(v)), {}}; }
    static Result Failure(std::string why) { return Result{std::nullopt, std::move(why)}; }

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return Ok(); }
};
