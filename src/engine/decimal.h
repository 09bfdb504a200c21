#pragma once
// Base-10 arithmetic for money: 20 significant digits, halves rounded away from zero after every
// operation. A double enters through its shortest round-trip text, so 1.1 is exactly 1.1 here,
// and a result leaves as the double nearest to its decimal value: the figures a trader sees
// (a risk of 500, an R of 1.5) carry no binary noise.
//
// A value is a coefficient of at most 20 digits times a power of ten. Besides finite values a
// Decimal can be NaN or an infinity (0/0, x/0, a non-finite double); such a value stays
// non-finite through every operation and becomes "no number" at the double boundary.
// Nothing allocates: the coefficient is a fixed-width integer.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum class Rounding {
    HalfAwayFromZero, // 2.5 -> 3, -2.5 -> -3
    HalfCeiling,      // halves toward +infinity: 2.5 -> 3, -2.5 -> -2
    Floor,            // toward -infinity
};

class Decimal
{
public:
    static constexpr int kPrecision = 20;

    constexpr Decimal() = default; // zero

    static Decimal fromDouble(double value);
    static Decimal fromInt(std::int64_t value);
    // Decimal text as JavaScript's Number reads it: optional sign, digits with an optional point,
    // an optional exponent, or "Infinity"/"NaN". More than 20 digits are rounded. Nothing for
    // anything else.
    static std::optional<Decimal> parse(std::string_view text);
    static Decimal nan();
    static Decimal infinity(bool negative = false);

    bool isFinite() const { return kind_ == Kind::Finite; }
    bool isNaN() const { return kind_ == Kind::NaN; }
    bool isZero() const { return kind_ == Kind::Finite && hi_ == 0 && lo_ == 0; }
    bool isNegative() const { return negative_ && !isNaN(); }
    // Strictly greater than zero (false for NaN).
    bool isPositive() const { return !negative_ && kind_ != Kind::NaN && !isZero(); }

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal operator-() const;

    // Exact comparison of the values; NaN is unordered and equal to nothing.
    friend std::partial_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

    Decimal floor() const;
    // Rounded to `places` decimal places (places may be negative: tens, hundreds, ...). Not
    // limited to 20 digits beyond what the value already has.
    Decimal roundToPlaces(int places, Rounding mode = Rounding::HalfAwayFromZero) const;

    // The amount in whole cents: times 100, rounded to an integer.
    Decimal wholeCents(Rounding mode = Rounding::HalfAwayFromZero) const;

    // The double nearest to the value (NaN and infinities as such; overflow gives an infinity).
    double toDouble() const;
    // The value rounded to `places` decimals and converted to a double; nothing when the value
    // (or its conversion) is not finite.
    std::optional<double> toRoundedDouble(int places = 6) const;

    // Plain decimal notation without exponent or superfluous zeros ("12500000", "0.5",
    // "-0.000001"); "NaN", "Infinity" and "-Infinity" for the others.
    std::string toPlainString() const;

private:
    enum class Kind : std::uint8_t { Finite, NaN, Infinite };

    // value = (hi_ * 2^64 + lo_) * 10^exponent_, negated when negative_
    std::uint64_t hi_ = 0;
    std::uint64_t lo_ = 0;
    std::int32_t exponent_ = 0;
    bool negative_ = false;
    Kind kind_ = Kind::Finite;

    friend struct DecimalAccess;
};

} // namespace qm
