#include "engine/number_format.h"

#include "engine/decimal.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <charconv>
#include <cmath>

namespace qm {
namespace {

namespace bmp = boost::multiprecision;
using U128 =
    bmp::number<bmp::cpp_int_backend<128, 128, bmp::unsigned_magnitude, bmp::unchecked, void>, bmp::et_off>;

std::string digitsOf(const U128& n)
{
    constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000u; // 10^19
    char buf[24];
    if (n < U128(kChunk)) {
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(n)).ptr);
    }
    std::string out = digitsOf(n / kChunk);
    const std::string low(buf,
                          std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(n % kChunk)).ptr);
    out.append(19 - low.size(), '0');
    out += low;
    return out;
}

} // namespace

std::string plainNumber(double value)
{
    return Decimal::fromDouble(value).toPlainString();
}

std::string fixedDecimals(double value, int digits)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    digits = digits < 0 ? 0 : (digits > 8 ? 8 : digits);
    std::string out;
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    if (value >= 1e21) {
        // Out of fixed notation's range the shortest form is written, exponent and all.
        char buf[32];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
        return out;
    }
    // value = mantissa * 2^exponent exactly; scaled by 10^digits it is a binary fraction whose
    // nearest integer (ties up) is the result's digits.
    int binaryExponent = 0;
    const double fraction = std::frexp(value, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = binaryExponent - 53;
    U128 scaled = U128(mantissa);
    for (int i = 0; i < digits; ++i) {
        scaled *= 10u;
    }
    U128 n = 0;
    if (shift >= 0) {
        n = scaled << shift; // below 1e21 * 10^8 < 2^97
    } else if (-shift < 127) {
        const int k = -shift;
        n = scaled >> k;
        const U128 rest = scaled - (n << k);
        if (rest >= (U128(1) << (k - 1))) {
            ++n;
        }
    } // else far below half a unit: 0

    std::string digitsText = digitsOf(n);
    if (static_cast<int>(digitsText.size()) <= digits) {
        digitsText.insert(0, static_cast<std::size_t>(digits + 1) - digitsText.size(), '0');
    }
    const std::size_t intLen = digitsText.size() - static_cast<std::size_t>(digits);
    out.append(digitsText, 0, intLen);
    if (digits > 0) {
        out.push_back('.');
        out.append(digitsText, intLen, std::string::npos);
    }
    return out;
}

} // namespace qm
