/*
 * Writes numbers with two kinds of rounding and times through the wall clock. toFixed rounds the
 * exact binary value, while groupedDecimal rounds the shortest decimal text, so 1.005 at two
 * places is "1.00" from the first and "1.01" from the second. Ratios, percentages and the balances
 * shortened with a letter use the first; money and prices use the second. Display times are parsed
 * to an instant and then split into local clock parts, and a text that cannot be parsed reads
 * "N/A".
 */
#include "engine/format.h"
#include "engine/display_format.h"

#include "engine/trading_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace qm {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Tied to the buffer in charsOf: below 1e21 a value has up to 21 integer digits, and the tie path
// of toFixed writes one decimal more than asked, so 123 characters with the point.
constexpr int kMaxDecimals = 100;

bool isStablecoin(std::string_view currency)
{
    return currency == "USDC" || currency == "USDT";
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The double lies exactly halfway between two neighbours at `decimals` places. With
// x = m * 2^e (m odd), x * 10^d * 2 = m * 5^d * 2^(e + d + 1) is an odd integer exactly when
// e + d + 1 == 0.
bool isExactHalf(double magnitude, int decimals)
{
    // Zero has no set bit, so the shifting loop below would never end.
    if (magnitude == 0.0) {
        return false;
    }
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // frexp gives a fraction from 0.5 up to 1, so scaling by 2^53 makes the mantissa an integer
    // without loss. For 0.125 at 2 places: fraction 0.5 and exponent -2 become 2^52 and -55;
    // shifting out 52 zero bits leaves 1 and -3, and -3 + 2 + 1 = 0 is a tie.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while ((mantissa & 1U) == 0U) {
        mantissa >>= 1U;
        ++exponent;
    }
    return exponent + decimals + 1 == 0;
}

// Without a precision, to_chars writes the shortest digits that read back as the same double; with
// one, it rounds the exact binary value.
std::string charsOf(double v, std::chars_format format, std::optional<int> precision = std::nullopt)
{
    // Wide enough for 1e21 written out with 100 decimals.
    std::array<char, 160> buf{};
    const auto result = precision ? std::to_chars(buf.data(), buf.data() + buf.size(), v, format, *precision)
                                  : std::to_chars(buf.data(), buf.data() + buf.size(), v, format);
    return std::string(buf.data(), result.ptr);
}

// Adds one unit in the last place of a plain decimal text ("9.99" -> "10.00").
void incrementLastDigit(std::string& text)
{
    for (auto i = static_cast<std::ptrdiff_t>(text.size()) - 1; i >= 0; --i) {
        char& c = text[static_cast<std::size_t>(i)];
        if (c == '.') {
            continue;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    // The carry ran through every digit, each a 9 that is now 0, so the number grows by one place
    // in front.
    text.insert(text.begin(), '1');
}

void insertGrouping(std::string& integerDigits)
{
    // Works from the right so that an inserted comma does not move the positions still to come:
    // "1234567" gets one at 4, then at 1. Stopping above 0 keeps "123" free of a leading comma.
    for (auto i = static_cast<std::ptrdiff_t>(integerDigits.size()) - 3; i > 0; i -= 3) {
        integerDigits.insert(static_cast<std::size_t>(i), 1, ',');
    }
}

std::string monthName(unsigned month)
{
    // Clamped so that a month outside 1 to 12 cannot index past the table.
    return kMonths[std::clamp(month, 1U, 12U) - 1U];
}

} // namespace

std::string toFixed(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    if (std::fabs(value) >= 1e21) {
        // Written as the number itself; the shortest scientific text matches its exponent form.
        return charsOf(value, std::chars_format::scientific);
    }
    // A negative value that rounds to zero keeps its minus, as in JavaScript: -0.001 at two places
    // is "-0.00". Negative zero itself gets none.
    const std::string sign = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    if (!isExactHalf(magnitude, decimals)) {
        return sign + charsOf(magnitude, std::chars_format::fixed, decimals);
    }
    // to_chars breaks exact ties towards even; this rounds them away from zero. The tie is
    // written exactly with one more place, ending in 5.
    std::string text = charsOf(magnitude, std::chars_format::fixed, decimals + 1);
    // For 0.125 at two places, "0.125" loses its 5 and "0.12" is raised to "0.13". At no places,
    // 2.5 leaves "2.", whose point has to go as well before it becomes "3".
    text.pop_back();
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    incrementLastDigit(text);
    return sign + text;
}

std::string groupedDecimal(double magnitude, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // An infinity would be written as "inf", which has no 'e' to split at below.
    magnitude = std::fabs(finiteOrZero(magnitude));
    // Shortest round-trip digits and their decimal exponent: "1.005e+00" -> "1005", 0.
    const std::string sci = charsOf(magnitude, std::chars_format::scientific);
    const auto ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i) {
        if (sci[i] != '.') {
            digits += sci[i];
        }
    }
    int exponent = 0;
    const char* expBegin = sci.data() + ePos + 1;
    // from_chars accepts a minus sign but no plus.
    if (*expBegin == '+') {
        ++expBegin;
    }
    std::from_chars(expBegin, sci.data() + sci.size(), exponent);

    std::string integerPart;
    std::string fraction;
    // How many digits stand before the point. 1.2345e+03 has digits 12345 and a 4 here, giving
    // "1234" and "5"; 5e-04 has -3, so three zeros go before its digit; 1.5e+06 has 7 and is
    // padded with zeros to "1500000".
    const int pointAt = exponent + 1;
    if (magnitude == 0.0) {
        integerPart = "0";
    } else if (pointAt <= 0) {
        integerPart = "0";
        fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        integerPart = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, static_cast<std::size_t>(pointAt));
        fraction = digits.substr(static_cast<std::size_t>(pointAt));
    }

    const auto keep = static_cast<std::size_t>(decimals);
    bool roundUp = false;
    if (fraction.size() > keep) {
        // The first dropped digit decides alone, because these are decimal digits and a half
        // always starts with 5.
        roundUp = fraction[keep] >= '5';
        fraction.resize(keep);
    }
    fraction.resize(keep, '0');
    if (roundUp) {
        // The carry may cross the point, so both parts are joined first: 9.995 at two places gives
        // "999", then "1000", which is split again into "10" and "00". Cutting from the right
        // allows for the added digit.
        std::string all = integerPart + fraction;
        incrementLastDigit(all);
        integerPart = all.substr(0, all.size() - keep);
        fraction = all.substr(all.size() - keep);
    }
    // Grouping has to follow the carry: 999.995 first becomes "1000" and then "1,000".
    insertGrouping(integerPart);
    return keep == 0 ? integerPart : integerPart + "." + fraction;
}

std::string money(std::optional<double> amount, std::string_view currency)
{
    if (!amount) {
        return "-";
    }
    const double v = finiteOrZero(*amount);
    // The locale formatter keeps the sign of a negative amount that rounds to zero ("-$0.00").
    const bool negative = std::signbit(v);
    const std::string digits = groupedDecimal(v, 2);
    if (isStablecoin(currency)) {
        return std::string(currency) + (negative ? " -" : " ") + digits;
    }
    return (negative ? "-$" : "$") + digits;
}

std::string compactMoney(std::optional<double> amount, std::string_view currency, NumberDisplayMode mode)
{
    if (!amount) {
        return "-";
    }
    const double v = finiteOrZero(*amount);
    const double a = std::fabs(v);
    const std::string sign = v < 0 ? "-" : "";
    const bool stable = isStablecoin(currency);
    const std::string prefix = stable ? "" : "$";
    std::string suffix;
    // Here the coin's name follows the figure ("1.25M USDT"), while money() puts it in front.
    if (stable) {
        suffix.append(" ").append(currency);
    }
    // Two decimals below ten units and one from there on: 1,250,000 gives 1.25, while 12,500,000
    // gives 12.5.
    const auto scaled = [&](double unit, const char* letter) {
        return sign + prefix + toFixed(a / unit, a >= unit * 10 ? 1 : 2) + letter + suffix;
    };
    if (a >= 1e9) {
        return scaled(1e9, "B");
    }
    if (a >= 1e6) {
        return scaled(1e6, "M");
    }
    if (mode == NumberDisplayMode::Compact && a >= 1e3) {
        return scaled(1e3, "K");
    }
    // Outside Compact mode thousands stay written out: whole units from 100,000, and cents below
    // that through money().
    if (mode != NumberDisplayMode::Compact && a >= 1e5) {
        return sign + prefix + groupedDecimal(a, 0) + suffix;
    }
    // Passes v and not its magnitude, since money() reads the sign itself.
    return money(v, currency);
}

std::string ratio(std::optional<double> value, int decimals)
{
    if (!value || std::isnan(*value)) {
        return "N/A";
    }
    if (std::isinf(*value)) {
        return "inf";
    }
    return toFixed(*value, decimals);
}

int priceDecimals(double value, std::string_view typed)
{
    constexpr int kFewest = 2;
    constexpr int kMost = 8;
    int decimals = 0;
    if (std::isfinite(value)) {
        // Shortest round-trip digits written out in full: 1e-7 -> "0.0000001".
        const std::string shortest = charsOf(std::fabs(value), std::chars_format::fixed);
        if (const auto point = shortest.find('.'); point != std::string::npos) {
            decimals = static_cast<int>(shortest.size() - point - 1);
        }
    }
    if (const auto point = typed.find('.'); point != std::string_view::npos) {
        int typedDecimals = 0;
        // Counting stops at the first character that is not a digit, so a trailing blank in
        // "1.0950 " still leaves 4.
        for (std::size_t i = point + 1; i < typed.size() && typed[i] >= '0' && typed[i] <= '9'; ++i) {
            ++typedDecimals;
        }
        // An exponent moves the point: only a plain typed text tells its places.
        if (typed.find_first_of("eE") == std::string_view::npos) {
            decimals = std::max(decimals, typedDecimals);
        }
    }
    // A whole price such as 18000 has no point and is raised from 0 to 2 places.
    return std::clamp(decimals, kFewest, kMost);
}

std::string price(std::optional<double> value, std::string_view typed)
{
    if (!value || std::isnan(*value)) {
        return "N/A";
    }
    if (std::isinf(*value)) {
        return "inf";
    }
    std::string digits = groupedDecimal(*value, priceDecimals(*value, typed));
    // The commas are taken out of the finished text, so a price shares the rounding and carrying
    // of groupedDecimal.
    std::erase(digits, ',');
    // A negative price whose shown digits are all zero loses its minus, unlike an amount in
    // money().
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return (*value < 0 && !zero ? "-" : "") + digits;
}

std::string guardedRatio(std::optional<double> value, bool hasData)
{
    if (!hasData || !value || std::isnan(*value)) {
        return "N/A";
    }
    if (std::isinf(*value)) {
        return "∞";
    }
    return toFixed(*value, 2);
}

std::string percent(std::optional<double> value, int decimals)
{
    if (!value || std::isnan(*value)) {
        return "N/A";
    }
    return toFixed(*value, decimals) + "%";
}

std::string dateTime(std::optional<std::string_view> instant)
{
    const std::optional<Instant> t = instant ? parseDateTime(*instant) : std::nullopt;
    if (!t) {
        return "N/A";
    }
    const WallClock w = localWallClock(*t);
    // Midnight and noon both read 12: hour 0 gives 12 AM, hour 12 gives 12 PM, and hour 14 gives 2
    // PM.
    const int hour12 = w.hour % 12 == 0 ? 12 : w.hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %u, %d, %d:%02d %s", monthName(w.month).c_str(), w.day, w.year, hour12,
                  w.minute, w.hour < 12 ? "AM" : "PM");
    return buf;
}

std::string shortDateTime(std::optional<std::string_view> instant)
{
    const std::optional<Instant> t = instant ? parseDateTime(*instant) : std::nullopt;
    if (!t) {
        return "N/A";
    }
    const WallClock w = localWallClock(*t);
    const int hour12 = w.hour % 12 == 0 ? 12 : w.hour % 12;
    char buf[48];
    // Adding 100 before the second remainder keeps the two digits positive for a negative year as
    // well; 2025 gives 25.
    std::snprintf(buf, sizeof buf, "%u/%u/%02d, %d:%02d %s", w.month, w.day, ((w.year % 100) + 100) % 100,
                  hour12, w.minute, w.hour < 12 ? "AM" : "PM");
    return buf;
}

std::string shortDate(std::string_view instant)
{
    const std::optional<Instant> t = parseDateTime(instant);
    if (!t) {
        return "N/A";
    }
    const WallClock w = localWallClock(*t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s %02u", monthName(w.month).c_str(), w.day);
    return buf;
}

std::string tradeShortDate(const Trade& trade)
{
    // An empty closedAt counts as missing, but one that is filled and unreadable gives "N/A"
    // without falling back to openedAt.
    return shortDate(trade.closedAt && !trade.closedAt->empty() ? *trade.closedAt : trade.openedAt);
}

std::string localInputValue(std::optional<std::string_view> instant, Instant now)
{
    const std::optional<Instant> t = instant ? parseDateTime(*instant) : std::nullopt;
    return wallClockText(localWallClock(t.value_or(now)));
}

std::optional<std::string> parseInstant(std::optional<std::string_view> text)
{
    const std::optional<Instant> t = text ? parseDateTime(*text) : std::nullopt;
    return t ? std::optional<std::string>(toIso(*t)) : std::nullopt;
}

std::string zonedInputValue(std::optional<std::string_view> instant, std::string_view zone, Instant now)
{
    return instantToZonedWallClock(instant.value_or(std::string_view{}), zone, now);
}

std::optional<std::string> zonedInputToInstant(std::string_view text, std::string_view zone)
{
    return zonedWallClockToInstant(text, zone);
}

std::string fileStamp(Instant now)
{
    // The first 19 characters end at the seconds, which drops the fraction and the zone mark. The
    // colons are replaced because some systems do not allow them in file names.
    std::string stamp = toIso(now).substr(0, 19);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    std::replace(stamp.begin(), stamp.end(), 'T', '-');
    return stamp;
}

} // namespace qm
