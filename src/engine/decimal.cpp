/*
 * Implements decimal arithmetic on values held as a sign, an integer coefficient of at most 20
 * digits and a power of ten, with NaN and infinity as separate kinds. The public operators forward
 * to DecimalAccess, which settles the special kinds first, computes in 128 bits where the operands
 * allow it and in 256 bits otherwise, and rounds through finish, which stores through make.
 * Conversions from integers and doubles go straight to make, while parsed text passes through
 * finish. The only shared state is a constant table of powers of ten.
 */
#include "engine/decimal.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace qm {
namespace {

namespace bmp = boost::multiprecision;
// Expression templates off: every value here is a small fixed-width integer, and plain
// temporaries let the compiler keep the 128-bit arithmetic in registers.
using U128 =
    bmp::number<bmp::cpp_int_backend<128, 128, bmp::unsigned_magnitude, bmp::unchecked, void>, bmp::et_off>;
using U256 =
    bmp::number<bmp::cpp_int_backend<256, 256, bmp::unsigned_magnitude, bmp::unchecked, void>, bmp::et_off>;

// Exponents beyond these bounds cannot come from doubles through a bounded number of operations;
// past them a value is treated as overflowed (infinite) or vanished (zero).
constexpr std::int64_t kMaxExponent = 1'000'000'000;
constexpr std::int64_t kMinExponent = -1'000'000'000;

// The tables stop at the largest powers their types can hold: 10^38 is below 2^128 and 10^77 is
// below 2^256, while the next power would wrap in these unchecked integers.
struct Powers {
    std::array<U128, 39> p128{}; // 10^0 .. 10^38
    std::array<U256, 78> p256{}; // 10^0 .. 10^77
    Powers()
    {
        p128[0] = 1;
        for (std::size_t i = 1; i < p128.size(); ++i) {
            p128[i] = p128[i - 1] * 10u;
        }
        p256[0] = 1;
        for (std::size_t i = 1; i < p256.size(); ++i) {
            p256[i] = p256[i - 1] * 10u;
        }
    }
};

const Powers& powers()
{
    // Built on first use, so a Decimal computed during another file's static initialization still
    // finds a filled table.
    static const Powers table;
    return table;
}

// There is no range check: n must lie in 0..38 here and in 0..77 for pow10Wide. Callers keep to
// this by bounding digit counts before they shift.
const U128& pow10(int n)
{
    return powers().p128[static_cast<std::size_t>(n)];
}
const U256& pow10Wide(int n)
{
    return powers().p256[static_cast<std::size_t>(n)];
}

// Number of decimal digits (1 for zero).
int digitCount(const U128& x)
{
    // Zero has no highest set bit, so it must be answered before msb is asked.
    if (x == 0) {
        return 1;
    }
    const auto bits = static_cast<int>(bmp::msb(x)) + 1;
    int d = (bits * 1233) >> 12; // floor(bits * log10(2)), at most one too small
    // Corrects the estimate. Both 999 and 1000 take 10 bits, which gives 12330 >> 12 = 3; 999 is
    // below 10^3 and stays at 3, while 1000 reaches it and becomes 4.
    if (x >= pow10(d)) {
        ++d;
    }
    return d;
}

int digitCount(const U256& x)
{
    if (x == 0) {
        return 1;
    }
    const auto bits = static_cast<int>(bmp::msb(x)) + 1;
    int d = (bits * 1233) >> 12;
    // A full 256-bit value gives the estimate 77, the last index of the table, so the lookup stays
    // in bounds.
    if (d < 78 && x >= pow10Wide(d)) {
        ++d;
    }
    return d;
}

bool fitsIn128(const U256& x)
{
    return x == 0 || bmp::msb(x) < 128;
}

} // namespace

// Reaches the representation; every operation ends in `finish`, which rounds to 20 digits.
struct DecimalAccess {
    static U128 coefficient(const Decimal& d) { return (U128(d.hi_) << 64) | U128(d.lo_); }
    static std::int64_t exponent(const Decimal& d) { return d.exponent_; }
    static bool negative(const Decimal& d) { return d.negative_; }
    static bool infinite(const Decimal& d) { return d.kind_ == Decimal::Kind::Infinite; }

    // Stores without rounding, so the caller must pass a coefficient of at most 20 digits. A zero
    // coefficient drops its sign and exponent, which leaves one form of zero. The exponent is
    // checked before it is narrowed to 32 bits.
    static Decimal make(bool negative, const U128& coef, std::int64_t exponent)
    {
        Decimal d;
        if (coef == 0) {
            return d;
        }
        if (exponent > kMaxExponent) {
            return Decimal::infinity(negative);
        }
        if (exponent < kMinExponent) {
            return d;
        }
        d.hi_ = static_cast<std::uint64_t>(coef >> 64);
        d.lo_ = static_cast<std::uint64_t>(coef);
        d.exponent_ = static_cast<std::int32_t>(exponent);
        d.negative_ = negative;
        return d;
    }

    // Rounds a magnitude of any length to 20 digits, halves away from zero. Only the first
    // dropped digit decides: a value at or above half of the last kept unit rounds up.
    static Decimal finish(bool negative, U128 mag, std::int64_t exponent)
    {
        if (mag == 0) {
            return Decimal{};
        }
        const int digits = digitCount(mag);
        if (digits > Decimal::kPrecision) {
            const int drop = digits - Decimal::kPrecision;
            U128 kept = mag / pow10(drop);
            const U128 rest = mag - kept * pow10(drop);
            if (rest >= pow10(drop - 1) * 5u) {
                ++kept;
                // Rounding up twenty nines gives 10^20, which has 21 digits. It is stored as 10^19
                // with the exponent one higher, the same value within the precision.
                if (kept == pow10(Decimal::kPrecision)) {
                    kept = pow10(Decimal::kPrecision - 1);
                    ++exponent;
                }
            }
            mag = kept;
            exponent += drop;
        }
        return make(negative, mag, exponent);
    }

    static Decimal finish(bool negative, const U256& mag, std::int64_t exponent)
    {
        // A magnitude that does not fit has at least 39 digits, so the cut below removes at least
        // 18 and the 21 digits left fit in 128 bits. That cut truncates, so rounding still happens
        // only once.
        if (fitsIn128(mag)) {
            return finish(negative, static_cast<U128>(mag), exponent);
        }
        // Cut to 21 digits first; the 21st digit then decides the rounding in the narrow path.
        const int drop = digitCount(mag) - (Decimal::kPrecision + 1);
        return finish(negative, static_cast<U128>(mag / pow10Wide(drop)), exponent + drop);
    }

    static Decimal add(const Decimal& a, const Decimal& b, bool negateB);
    static Decimal multiply(const Decimal& a, const Decimal& b);
    static Decimal divide(const Decimal& a, const Decimal& b);
    static std::partial_ordering compare(const Decimal& a, const Decimal& b);
    static Decimal roundToPlaces(const Decimal& a, int places, Rounding mode);
    static void appendDigits(std::string& out, const Decimal& d);
    static int writeDigits(char* out, const U128& coef);
};

// Writes the digits without a terminator and returns their count; out must have room for 24
// characters.
int DecimalAccess::writeDigits(char* out, const U128& coef)
{
    // Coefficients have at most 20 digits: split below 10^19 so both halves fit in 64 bits.
    if (coef >> 64 == 0) {
        return static_cast<int>(std::to_chars(out, out + 24, static_cast<std::uint64_t>(coef)).ptr - out);
    }
    const U128 high = coef / pow10(19);
    const auto low = static_cast<std::uint64_t>(coef - high * pow10(19));
    char* p = std::to_chars(out, out + 24, static_cast<std::uint64_t>(high)).ptr;
    char lowText[20];
    const auto lowEnd = std::to_chars(lowText, lowText + 20, low).ptr;
    const auto lowLen = lowEnd - lowText;
    // The low half loses its leading zeros when printed, so they are put back. For 2 x 10^19 the
    // high part is 2 and the low part prints as 0, which needs 18 more zeros to make 20 digits.
    p = std::fill_n(p, 19 - lowLen, '0');
    p = std::copy(lowText, lowEnd, p);
    return static_cast<int>(p - out);
}

// Subtraction is addition with the sign of b flipped, so bNeg must be used below in place of b's
// own sign. NaN is tested first, then infinities, then zeros, so the digit work sees only finite
// non-zero operands.
Decimal DecimalAccess::add(const Decimal& a, const Decimal& b, bool negateB)
{
    const bool bNeg = b.negative_ != negateB;
    if (a.isNaN() || b.isNaN()) {
        return Decimal::nan();
    }
    if (infinite(a) || infinite(b)) {
        if (infinite(a) && infinite(b)) {
            // Infinities of the same effective sign add up to that infinity; opposite ones have no
            // defined sum and give NaN.
            return a.negative_ == bNeg ? a : Decimal::nan();
        }
        return infinite(a) ? a : Decimal::infinity(bNeg);
    }
    if (b.isZero()) {
        return a;
    }
    if (a.isZero()) {
        Decimal r = b;
        r.negative_ = bNeg;
        return r;
    }
    const U128 ca = coefficient(a);
    const U128 cb = coefficient(b);
    const std::int64_t ea = a.exponent_;
    const std::int64_t eb = b.exponent_;
    const int da = digitCount(ca);
    const int db = digitCount(cb);
    // The power of ten of the leading digit: 123 x 10^-2 is 1.23, and -2 + 3 - 1 = 0.
    const std::int64_t leadA = ea + da - 1;
    const std::int64_t leadB = eb + db - 1;
    // An operand whose leading digit sits 22 or more places below the other's stays under half a
    // unit of the 20th digit even after a borrow: the larger operand is the rounded result.
    if (leadB < leadA - 21) {
        return a;
    }
    if (leadA < leadB - 21) {
        Decimal r = b;
        r.negative_ = bNeg;
        return r;
    }
    // Brings both operands to the smaller exponent so the coefficients can be added. For 1.5 +
    // 0.25, 15 x 10^-1 becomes 150 x 10^-2, and 150 + 25 = 175 gives 1.75.
    const std::int64_t e = std::min(ea, eb);
    const int shiftA = static_cast<int>(ea - e);
    const int shiftB = static_cast<int>(eb - e);
    // Two numbers of at most 38 digits sum to less than 2 x 10^38, which still fits in 128 bits.
    if (da + shiftA <= 38 && db + shiftB <= 38) {
        const U128 x = ca * pow10(shiftA);
        const U128 y = cb * pow10(shiftB);
        if (a.negative_ == bNeg) {
            return finish(bNeg, U128(x + y), e);
        }
        // The integers are unsigned, so the smaller is taken from the larger and the result has
        // the larger one's sign. Equal magnitudes give 0, which finish turns into the unsigned
        // zero.
        return x >= y ? finish(a.negative_, U128(x - y), e) : finish(bNeg, U128(y - x), e);
    }
    // Leading digits at most 21 places apart and coefficients of at most 20 digits bound the
    // aligned values to 41 digits, well within 256 bits.
    const U256 x = U256(ca) * pow10Wide(shiftA);
    const U256 y = U256(cb) * pow10Wide(shiftB);
    if (a.negative_ == bNeg) {
        return finish(bNeg, U256(x + y), e);
    }
    return x >= y ? finish(a.negative_, U256(x - y), e) : finish(bNeg, U256(y - x), e);
}

Decimal DecimalAccess::multiply(const Decimal& a, const Decimal& b)
{
    const bool negative = a.negative_ != b.negative_;
    if (a.isNaN() || b.isNaN()) {
        return Decimal::nan();
    }
    if (infinite(a) || infinite(b)) {
        // Infinity times zero has no defined value, so this test must come before the general
        // infinite result.
        if (a.isZero() || b.isZero()) {
            return Decimal::nan();
        }
        return Decimal::infinity(negative);
    }
    if (a.isZero() || b.isZero()) {
        return Decimal{};
    }
    const std::int64_t e = std::int64_t{a.exponent_} + b.exponent_;
    // Two factors below 2^64 have a product below 2^128. Larger coefficients can give 40 digits
    // and need the wide type.
    if (a.hi_ == 0 && b.hi_ == 0) {
        return finish(negative, U128(U128(a.lo_) * b.lo_), e);
    }
    return finish(negative, U256(U256(coefficient(a)) * coefficient(b)), e);
}

Decimal DecimalAccess::divide(const Decimal& a, const Decimal& b)
{
    const bool negative = a.negative_ != b.negative_;
    if (a.isNaN() || b.isNaN()) {
        return Decimal::nan();
    }
    // Infinity over infinity and zero over zero give NaN, a finite value over infinity gives zero,
    // and a non-zero value over zero gives a signed infinity.
    if (infinite(a)) {
        return infinite(b) ? Decimal::nan() : Decimal::infinity(negative);
    }
    if (infinite(b)) {
        return Decimal{};
    }
    if (b.isZero()) {
        return a.isZero() ? Decimal::nan() : Decimal::infinity(negative);
    }
    if (a.isZero()) {
        return Decimal{};
    }
    const U128 ca = coefficient(a);
    const U128 cb = coefficient(b);
    const int da = digitCount(ca);
    const int db = digitCount(cb);
    // Scale the dividend so the integer quotient has at least 21 digits: its 21st digit decides
    // the rounding exactly as for any other result (the remainder cannot lift a value below
    // half to half).
    const int scale = Decimal::kPrecision + 1 + db - da;
    // The exponent gives back the scaling. For 1 / 3 the scale is 21, the quotient is twenty-one
    // threes and the exponent is -21; finish drops one digit and leaves twenty threes with
    // exponent -20.
    const std::int64_t e = std::int64_t{a.exponent_} - b.exponent_ - scale;
    Decimal q;
    bool exact = false;
    // The scaled dividend has 21 + db digits, so divisors of up to 17 digits stay in 128 bits.
    if (da + scale <= 38) {
        const U128 n = ca * pow10(scale);
        const U128 quotient = n / cb;
        exact = quotient * cb == n;
        q = finish(negative, quotient, e);
    } else {
        const U256 n = U256(ca) * pow10Wide(scale);
        const U256 quotient = n / U256(cb);
        exact = quotient * U256(cb) == n;
        q = finish(negative, quotient, e);
    }
    if (exact && q.hi_ == 0) {
        // An exact quotient carries the scaling as trailing zeros; dropping them keeps later
        // products within the 64-bit fast path.
        std::uint64_t c = q.lo_;
        std::int32_t exp = q.exponent_;
        while (c % 100000000u == 0) {
            c /= 100000000u;
            exp += 8;
        }
        while (c % 10u == 0) {
            c /= 10u;
            ++exp;
        }
        q.lo_ = c;
        q.exponent_ = exp;
    }
    return q;
}

std::partial_ordering DecimalAccess::compare(const Decimal& a, const Decimal& b)
{
    // An unordered result makes <, <=, > and >= all false when either side is NaN.
    if (a.isNaN() || b.isNaN()) {
        return std::partial_ordering::unordered;
    }
    const int signA = a.isZero() ? 0 : (a.negative_ ? -1 : 1);
    const int signB = b.isZero() ? 0 : (b.negative_ ? -1 : 1);
    if (signA != signB) {
        return signA <=> signB;
    }
    if (signA == 0) {
        return std::partial_ordering::equivalent;
    }
    // Same sign: compare magnitudes, then flip for negatives.
    std::partial_ordering magnitude = std::partial_ordering::equivalent;
    if (infinite(a) || infinite(b)) {
        magnitude = infinite(a) == infinite(b)
                        ? std::partial_ordering::equivalent
                        : (infinite(a) ? std::partial_ordering::greater : std::partial_ordering::less);
    } else {
        const U128 ca = coefficient(a);
        const U128 cb = coefficient(b);
        const std::int64_t leadA = a.exponent_ + digitCount(ca) - 1;
        const std::int64_t leadB = b.exponent_ + digitCount(cb) - 1;
        // Differing leading positions settle the order without aligning, which matters because
        // exponents may be far too distant for the power table. With equal positions the exponents
        // differ by at most 19.
        if (leadA != leadB) {
            magnitude = leadA <=> leadB;
        } else {
            // Same leading position: aligned, neither exceeds 20 digits.
            const std::int64_t e = std::min<std::int64_t>(a.exponent_, b.exponent_);
            const U128 x = ca * pow10(static_cast<int>(a.exponent_ - e));
            const U128 y = cb * pow10(static_cast<int>(b.exponent_ - e));
            magnitude = x == y ? std::partial_ordering::equivalent
                               : (x < y ? std::partial_ordering::less : std::partial_ordering::greater);
        }
    }
    // Among negatives the larger magnitude is the smaller value: -2 is less than -1.
    if (signA < 0) {
        if (magnitude == std::partial_ordering::less) {
            return std::partial_ordering::greater;
        }
        if (magnitude == std::partial_ordering::greater) {
            return std::partial_ordering::less;
        }
    }
    return magnitude;
}

// Rounds to a multiple of 10^-places. For 2.345 and 2 places the coefficient 2345 splits into 234
// and a rest of 5, exactly half, so HalfAwayFromZero gives 2.35.
Decimal DecimalAccess::roundToPlaces(const Decimal& a, int places, Rounding mode)
{
    if (!a.isFinite() || a.isZero()) {
        return a;
    }
    const std::int64_t target = -std::int64_t{places};
    // No digit lies beyond the requested place, so the value is already exact there.
    if (a.exponent_ >= target) {
        return a;
    }
    const std::int64_t drop = target - a.exponent_;
    const U128 c = coefficient(a);
    U128 kept = 0;
    // The rest starts as the whole coefficient so that Floor still sees a non-zero remainder when
    // every digit is dropped: the floor of -10^-30 is -1.
    U128 rest = c;
    bool atLeastHalf = false;
    bool aboveHalf = false;
    if (drop <= Decimal::kPrecision) {
        const int k = static_cast<int>(drop);
        kept = c / pow10(k);
        rest = c - kept * pow10(k);
        const U128 half = pow10(k - 1) * 5u;
        atLeastHalf = rest >= half;
        aboveHalf = rest > half;
    } // else every digit is dropped and the value is below half a unit
    bool up = false;
    switch (mode) {
    case Rounding::HalfAwayFromZero:
        up = atLeastHalf;
        break;
    case Rounding::HalfCeiling:
        // An exact half moves toward positive infinity, so -2.345 becomes -2.34 at 2 places while
        // 2.345 becomes 2.35.
        up = a.negative_ ? aboveHalf : atLeastHalf;
        break;
    case Rounding::Floor:
        // Kept digits are a magnitude, so only a negative value with something cut off has to grow
        // to move downward.
        up = a.negative_ && rest != 0;
        break;
    }
    if (up) {
        ++kept;
    }
    return make(a.negative_, kept, target);
}

// Expects a finite non-zero value; toPlainString handles the others before calling.
void DecimalAccess::appendDigits(std::string& out, const Decimal& d)
{
    char digits[24];
    int len = writeDigits(digits, coefficient(d));
    std::int64_t exp = d.exponent_;
    // Moves trailing zeros into the exponent, so 2.50 held as 250 x 10^-2 prints as 2.5.
    while (len > 1 && digits[len - 1] == '0') {
        --len;
        ++exp;
    }
    if (d.negative_) {
        out.push_back('-');
    }
    if (exp >= 0) {
        out.append(digits, static_cast<std::size_t>(len));
        out.append(static_cast<std::size_t>(exp), '0');
        return;
    }
    // Counts the digits before the point. Digits 12345 with exponent -2 give 3 and print 123.45;
    // digit 5 with exponent -3 gives -2, so two zeros follow the point and 0.005 results.
    const std::int64_t intDigits = len + exp;
    if (intDigits > 0) {
        out.append(digits, static_cast<std::size_t>(intDigits));
        out.push_back('.');
        out.append(digits + intDigits, static_cast<std::size_t>(len - intDigits));
    } else {
        out.append("0.");
        out.append(static_cast<std::size_t>(-intDigits), '0');
        out.append(digits, static_cast<std::size_t>(len));
    }
}

Decimal Decimal::nan()
{
    Decimal d;
    d.kind_ = Kind::NaN;
    return d;
}

Decimal Decimal::infinity(bool negative)
{
    Decimal d;
    d.kind_ = Kind::Infinite;
    d.negative_ = negative;
    return d;
}

Decimal Decimal::fromInt(std::int64_t value)
{
    // The negation is done on unsigned values because the magnitude of the smallest 64-bit
    // integer, 2^63, does not fit in the signed type.
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return DecimalAccess::make(negative, U128(magnitude), 0);
}

Decimal Decimal::fromDouble(double value)
{
    if (std::isnan(value)) {
        return nan();
    }
    if (std::isinf(value)) {
        return infinity(value < 0);
    }
    if (value == 0) {
        return Decimal{};
    }
    // Whole numbers below 2^53 are their own shortest text.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {
        return fromInt(static_cast<std::int64_t>(value));
    }
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 becomes exactly 1 x 10^-1 and not its long binary expansion. That text has at most 17
    // digits, which fit in 64 bits.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    // d.ddddde[+-]xx
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    std::uint64_t coef = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        coef = coef * 10 + static_cast<std::uint64_t>(*p - '0');
        fractionDigits += inFraction ? 1 : 0;
    }
    int exp = 0;
    if (p < end) {
        ++p; // 'e'
        // from_chars does not accept a leading plus sign, so it is stepped over.
        std::from_chars(*p == '+' ? p + 1 : p, end, exp);
    }
    // Removing the point lowers the exponent by one for each fraction digit: 1.25e-03 gives 125
    // with exponent -3 - 2 = -5.
    return DecimalAccess::make(negative, U128(coef), std::int64_t{exp} - fractionDigits);
}

// Accepts surrounding blanks, a sign, digits with an optional point and an exponent, or the exact
// words Infinity and NaN. Anything else gives nullopt, as does NaN after a minus sign.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text == "Infinity") {
        return infinity(negative);
    }
    if (text == "NaN" && !negative) {
        return nan();
    }
    U128 coef = 0;
    int kept = 0;
    std::int64_t exp = 0;
    bool anyDigit = false;
    bool roundUp = false;
    bool pastKept = false;
    std::size_t i = 0;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (inFraction) {
                return std::nullopt;
            }
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        anyDigit = true;
        // Leading zeros take none of the 20 places but still move the point: 0.0025 ends as 25
        // with exponent -4.
        if (kept == 0 && c == '0') {
            exp -= inFraction ? 1 : 0; // leading zeros
            continue;
        }
        if (kept < kPrecision) {
            coef = coef * 10u + static_cast<unsigned>(c - '0');
            ++kept;
            exp -= inFraction ? 1 : 0;
        } else {
            // Only the first digit past the twentieth decides the rounding; later ones cannot
            // change it.
            if (!pastKept) {
                roundUp = c >= '5';
                pastKept = true;
            }
            // A dropped digit before the point still carries a place, so the exponent makes up for
            // it; a dropped fraction digit needs nothing.
            exp += inFraction ? 0 : 1;
        }
    }
    // Rejects empty text, a lone sign or point, and an exponent without a number; forms such as 5.
    // and .5 pass.
    if (!anyDigit) {
        return std::nullopt;
    }
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') {
            return std::nullopt;
        }
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            return std::nullopt;
        }
        std::int64_t e = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            // The cap keeps a long run of exponent digits from overflowing, yet lies beyond
            // kMaxExponent.
            e = std::min<std::int64_t>(e * 10 + (text[i] - '0'), 4 * kMaxExponent);
        }
        exp += expNegative ? -e : e;
    }
    // Twenty nines rounded up become a 21-digit coefficient, which finish brings back to 20
    // digits.
    if (roundUp) {
        ++coef;
    }
    return DecimalAccess::finish(negative, coef, exp);
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    return DecimalAccess::add(a, b, false);
}
Decimal operator-(const Decimal& a, const Decimal& b)
{
    return DecimalAccess::add(a, b, true);
}
Decimal operator*(const Decimal& a, const Decimal& b)
{
    return DecimalAccess::multiply(a, b);
}
Decimal operator/(const Decimal& a, const Decimal& b)
{
    return DecimalAccess::divide(a, b);
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    // NaN and zero carry no sign, so negating them changes nothing.
    if (!d.isNaN() && !d.isZero()) {
        d.negative_ = !d.negative_;
    }
    return d;
}

std::partial_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    return DecimalAccess::compare(a, b);
}

Decimal Decimal::floor() const
{
    return DecimalAccess::roundToPlaces(*this, 0, Rounding::Floor);
}

Decimal Decimal::roundToPlaces(int places, Rounding mode) const
{
    return DecimalAccess::roundToPlaces(*this, places, mode);
}

Decimal Decimal::wholeCents(Rounding mode) const
{
    // Returns a count of cents, not an amount: 12.34 gives 1234. Multiplying by 100 only adds
    // zeros to the coefficient, so no digit is lost before the rounding.
    return (*this * fromInt(100)).roundToPlaces(0, mode);
}

double Decimal::toDouble() const
{
    if (isNaN()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (kind_ == Kind::Infinite) {
        return negative_ ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (isZero()) {
        return 0.0;
    }
    // A coefficient below 2^53 and a power of ten up to 10^22 are both exact doubles, so one
    // IEEE multiplication or division gives the correctly rounded result.
    if (hi_ == 0 && lo_ < (std::uint64_t{1} << 53) && exponent_ >= -22 && exponent_ <= 22) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const auto c = static_cast<double>(lo_);
        // Divides for negative exponents because 10^-n is not an exact double while 10^n is: 25
        // with exponent -1 becomes 25 / 10 = 2.5.
        const double v = exponent_ >= 0 ? c * kPowers[exponent_] : c / kPowers[-exponent_];
        return negative_ ? -v : v;
    }
    // Other values go through text such as 123e-45, so from_chars does the correct rounding. A
    // sign, 20 digits, the e and an exponent of up to 11 characters fit in the buffer.
    char buf[48];
    char* p = buf;
    if (negative_) {
        *p++ = '-';
    }
    p += DecimalAccess::writeDigits(p, DecimalAccess::coefficient(*this));
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, exponent_).ptr;
    double out = 0;
    const auto [end, ec] = std::from_chars(buf, p, out);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double: an infinity; too small: zero (from_chars leaves `out` alone).
        return exponent_ > 0 ? (negative_ ? -std::numeric_limits<double>::infinity()
                                          : std::numeric_limits<double>::infinity())
                             : 0.0;
    }
    return out;
}

std::optional<double> Decimal::toRoundedDouble(int places) const
{
    const Decimal rounded = roundToPlaces(places);
    if (!rounded.isFinite()) {
        return std::nullopt;
    }
    const double value = rounded.toDouble();
    // A finite Decimal can still exceed the range of a double, for example 10^400, and then has no
    // result.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value == 0 ? 0.0 : value; // never a negative zero
}

std::string Decimal::toPlainString() const
{
    // These words are spelled as parse expects them, so the text of a special value reads back as
    // the same kind.
    if (isNaN()) {
        return "NaN";
    }
    if (kind_ == Kind::Infinite) {
        return negative_ ? "-Infinity" : "Infinity";
    }
    if (isZero()) {
        return "0";
    }
    std::string out;
    DecimalAccess::appendDigits(out, *this);
    return out;
}

} // namespace qm
