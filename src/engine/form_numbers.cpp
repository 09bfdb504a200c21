/*
 * Trims the text, takes off one sign, handles the word Infinity and gives the remaining digits to
 * from_chars.
 */
#include "engine/form_numbers.h"

#include "engine/text.h"

#include <charconv>
#include <limits>
#include <string>

namespace qm {

std::optional<double> formNumber(std::string_view typed)
{
    std::string_view text = trimmed(typed);
    if (text.empty()) {
        return 0.0;
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // from_chars takes neither a sign nor hexadecimal here; "5." and ".5" are numbers in JavaScript.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::string digits(text);
    // A lone "." becomes empty here and is turned down by the next check.
    if (digits.back() == '.') {
        digits.pop_back();
    }
    if (digits.empty() || digits == ".") {
        return std::nullopt;
    }
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::general);
    // Stopping short of the end, as at the "a" of "12abc", rejects the whole text instead of
    // returning 12.
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    // The sign goes back on last, so "-0" gives negative zero.
    return negative ? -value : value;
}

} // namespace qm
