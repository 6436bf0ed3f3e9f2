// PrefsText: numbers read back from text in a saved store. Strict on purpose: the whole text
// must be the number (an optional minus sign, digits, for floats a decimal point and an
// exponent), so "7" is 7 while "7 levels", "0x7" or " 7" are not numbers at all.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace PrefsText {
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 40) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(text.data(), end, value, std::chars_format::general);
    else
        r = std::from_chars(text.data(), end, value);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A stored text as a log line shows it: quoted, cut short when long.
inline std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 24;
    if (text.size() <= kShown) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kShown)) + "...'";
}
}  // namespace PrefsText
