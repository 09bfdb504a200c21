/*
 * Turns doubles into JavaScript-style number text and reads JSON number tokens back. The
 * string-returning and appending forms both go through writeJsNumber, which fills a caller's
 * buffer and returns the end without a terminator. It handles NaN, the infinities, whole numbers
 * and mid-range fractions itself, and passes very large or very small values to a helper that
 * rearranges scientific digits. Parsing goes the other way: the text is checked against the JSON
 * grammar first and only then converted. No state is kept between calls.
 */
#include "model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qm {

namespace {

// Returns the new end so that calls can be chained; the caller must have room for the text.
char* copy(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Any finite non-zero value: shortest round-trip digits in scientific form (d[.ddd]e[+-]x), laid
// out by JavaScript's rules.
char* writeFromScientific(char* out, double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    // The significant digits without their point. The shortest form of a double has at most 17, so
    // 32 is enough.
    char digits[32];
    int k = 0;
    const char* e = p;
    while (e < end && *e != 'e') {
        if (*e != '.') {
            digits[k++] = *e;
        }
        ++e;
    }
    int exponent = 0;
    // from_chars accepts a leading minus but not a plus, so a plus is stepped over first.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    const int n = exponent + 1; // position of the decimal point relative to the digits

    // All digits lie before the point, and zeros fill the gap: 1e20 gives k = 1 and n = 21, so "1"
    // is followed by 20 zeros.
    if (k <= n && n <= 21) {
        out = copy(out, {digits, static_cast<std::size_t>(k)});
        std::memset(out, '0', static_cast<std::size_t>(n - k));
        return out + (n - k);
    }
    if (0 < n && n <= 21) {
        out = copy(out, {digits, static_cast<std::size_t>(n)});
        *out++ = '.';
        return copy(out, {digits + n, static_cast<std::size_t>(k - n)});
    }
    // With digits "1" and n = -5, five zeros follow "0.", giving 0.000001.
    if (-6 < n && n <= 0) {
        out = copy(out, "0.");
        std::memset(out, '0', static_cast<std::size_t>(-n));
        out += -n;
        return copy(out, {digits, static_cast<std::size_t>(k)});
    }
    *out++ = digits[0];
    if (k > 1) {
        *out++ = '.';
        out = copy(out, {digits + 1, static_cast<std::size_t>(k - 1)});
    }
    *out++ = 'e';
    // Undoes the + 1 above. Printing it as an integer also drops the padding of to_chars, so 1e-07
    // becomes 1e-7.
    const int shown = n - 1;
    *out++ = shown < 0 ? '-' : '+';
    return std::to_chars(out, out + 8, shown < 0 ? -shown : shown).ptr;
}

} // namespace

char* writeJsNumber(char* out, double value)
{
    if (std::isnan(value)) {
        return copy(out, "NaN");
    }
    if (std::isinf(value)) {
        return copy(out, value < 0 ? "-Infinity" : "Infinity");
    }
    // Below 2^53 every integer is a double and its shortest digits are the integer itself (-0
    // included, which JavaScript writes as 0). Other values from 1e-6 on are written in plain
    // notation, whose shortest form has the same digits as the scientific one.
    if (std::fabs(value) < 9007199254740992.0) {
        // The bound checked above keeps this cast within int64_t; converting an out-of-range
        // double would be undefined.
        const auto whole = static_cast<std::int64_t>(value);
        if (static_cast<double>(whole) == value) {
            return std::to_chars(out, out + kMaxJsNumberSize, whole).ptr;
        }
        if (std::fabs(value) >= 1e-6) {
            return std::to_chars(out, out + kMaxJsNumberSize, value, std::chars_format::fixed).ptr;
        }
    }
    return writeFromScientific(out, value);
}

void appendJsNumber(std::string& out, double value)
{
    char buf[kMaxJsNumberSize];
    out.append(buf, writeJsNumber(buf, value));
}

std::string jsNumber(double value)
{
    std::string s;
    appendJsNumber(s, value);
    return s;
}

std::optional<double> parseJsonNumber(std::string_view text)
{
    // from_chars skips no leading blanks, so they are removed here.
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    // JSON grammar: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
    std::size_t i = 0;
    const auto isDigit = [&](std::size_t j) { return j < text.size() && text[j] >= '0' && text[j] <= '9'; };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (!isDigit(i)) {
        return std::nullopt;
    }
    // A leading zero must stand alone: for "01" the scan stops at index 1 and the final length
    // check rejects it.
    if (text[i] == '0') {
        ++i;
    } else {
        while (isDigit(i)) {
            ++i;
        }
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!isDigit(i)) {
            return std::nullopt;
        }
        while (isDigit(i)) {
            ++i;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!isDigit(i)) {
            return std::nullopt;
        }
        while (isDigit(i)) {
            ++i;
        }
    }
    // from_chars alone would accept a valid prefix, as in "12abc", and words such as "inf", so the
    // grammar must have consumed the whole text.
    if (i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity and underflow as zero, as JavaScript reads them.
        const bool negative = text.front() == '-';
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        if (tiny) {
            return negative ? -0.0 : 0.0;
        }
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (res.ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

} // namespace qm
