/*
 * Computes with exact fractions by cancelling common factors early, working in a type wider than T
 * and narrowing only when the result is stored. Each operation relies on its operands being in
 * lowest terms and hands on a result that is too, which lets equality compare terms directly.
 * Outside input is reduced by the two-argument constructor, while results of arithmetic go through
 * `fromTerms`, which does no reduction.
 */
#pragma once

#include <concepts>
#include <numeric>
#include <type_traits>

namespace MXF::SDK::Templates {

/// An exact fraction in lowest terms, with the sign on the numerator and zero as 0/1.
/// Nothing fails: a zero denominator is carried as a value, and a result that does not fit T wraps.
template <std::signed_integral T>
class Rational {
public:
    constexpr Rational() = default;
    // Implicit on purpose of use with whole numbers: the operators are friends, so either operand
    // may be a plain integer.
    constexpr Rational(T numerator) : m_numerator(numerator) {}

    constexpr Rational(T numerator, T denominator)
    {
        // A zero numerator keeps the default 0/1, whatever the denominator. Otherwise 6/-4 is
        // divided by 2 and becomes -3/2, and 5/0 becomes 1/0. The divisor is wide, so the lowest T
        // divided by it cannot overflow.
        if (numerator != 0) {
            const Wide divisor = gcd(numerator, denominator);
            *this = withSignOnTop(numerator / divisor, denominator / divisor);
        }
    }

    /// Widening is implicit, narrowing is not.
    template <std::signed_integral U>
    constexpr explicit(sizeof(U) > sizeof(T)) Rational(const Rational<U>& other)
        : m_numerator(static_cast<T>(other.numerator())), m_denominator(static_cast<T>(other.denominator()))
    {
    }

    constexpr T numerator() const { return m_numerator; }
    constexpr T denominator() const { return m_denominator; }
    constexpr double toDouble() const { return static_cast<double>(m_numerator) / static_cast<double>(m_denominator); }

    // Negates in the wide type, as the lowest T has no positive counterpart in T.
    constexpr Rational operator-() const { return fromTerms(-Wide{m_numerator}, m_denominator); }

    friend constexpr Rational operator+(const Rational& a, const Rational& b) { return a.plus(b.m_numerator, b); }
    friend constexpr Rational operator-(const Rational& a, const Rational& b)
    {
        return a.plus(-Wide{b.m_numerator}, b);
    }

    friend constexpr Rational operator*(const Rational& a, const Rational& b)
    {
        // Cancelling crosswise before multiplying leaves the product in lowest terms without
        // another gcd. For 2/3 * 3/4, g1 is 2 and g2 is 3, which gives 1/2.
        const Wide g1 = gcd(a.m_numerator, b.m_denominator);
        const Wide g2 = gcd(b.m_numerator, a.m_denominator);
        return fromTerms((a.m_numerator / g1) * (b.m_numerator / g2), (a.m_denominator / g2) * (b.m_denominator / g1));
    }

    friend constexpr Rational operator/(const Rational& a, const Rational& b)
    {
        // Keeps zero as 0/1 even when divided by zero, where the terms below would come out as
        // 0/0.
        if (a.m_numerator == 0)
            return a;
        const Wide g1 = gcd(a.m_numerator, b.m_numerator);
        const Wide g2 = gcd(b.m_denominator, a.m_denominator);
        // A negative divisor brings its sign into the denominator: 1/2 divided by -3/4 gives 2/-3,
        // which is turned into -2/3.
        return withSignOnTop((a.m_numerator / g1) * (b.m_denominator / g2),
                             (a.m_denominator / g2) * (b.m_numerator / g1));
    }

    /// Has the sign of the dividend; the remainder by zero is the dividend.
    friend constexpr Rational operator%(const Rational& a, const Rational& b)
    {
        // A zero divisor shows as a zero denominator in the quotient, unless the dividend is 0,
        // which then yields 0 below.
        const Rational quotient = a / b;
        if (quotient.m_denominator == 0)
            return a;
        // Integer division truncates toward zero, which gives the remainder the dividend's sign:
        // -7/2 % 1 has the quotient -3 and leaves -1/2.
        return a - Rational(static_cast<T>(Wide{quotient.m_numerator} / quotient.m_denominator)) * b;
    }

    constexpr Rational& operator+=(const Rational& other) { return *this = *this + other; }
    constexpr Rational& operator-=(const Rational& other) { return *this = *this - other; }
    constexpr Rational& operator*=(const Rational& other) { return *this = *this * other; }
    constexpr Rational& operator/=(const Rational& other) { return *this = *this / other; }
    constexpr Rational& operator%=(const Rational& other) { return *this = *this % other; }

    friend constexpr bool operator==(const Rational& a, const Rational& b)
    {
        // Sufficient only because equal values have equal terms; 2/4 is already stored as 1/2.
        return a.m_numerator == b.m_numerator && a.m_denominator == b.m_denominator;
    }

    /// Exact for all values.
    friend constexpr bool operator<(const Rational& a, const Rational& b)
    {
        // Settles differing signs first. This also puts -1/0 below 1/0, whose cross products would
        // both be 0.
        if ((a.m_numerator < 0) != (b.m_numerator < 0))
            return a.m_numerator < 0;
        // Cross-multiplying keeps the direction of the comparison because denominators are not
        // negative, and the wide type holds the products.
        return Wide{a.m_numerator} * b.m_denominator < Wide{b.m_numerator} * a.m_denominator;
    }

    friend constexpr bool operator>(const Rational& a, const Rational& b) { return b < a; }
    friend constexpr bool operator<=(const Rational& a, const Rational& b) { return !(b < a); }
    friend constexpr bool operator>=(const Rational& a, const Rational& b) { return !(a < b); }

private:
    using Wide = std::conditional_t<(sizeof(T) < sizeof(long long)), long long, __int128>;

    /// Never 0, so that it can always be divided by.
    static constexpr Wide gcd(T x, T y)
    {
        using Unsigned = std::make_unsigned_t<T>;
        // Takes the magnitude as unsigned, since that of the lowest `int`, 2147483648, does not
        // fit an `int`.
        const auto magnitude = [](T value) { return value < 0 ? Unsigned{0} - Unsigned(value) : Unsigned(value); };
        const Unsigned divisor = std::gcd(magnitude(x), magnitude(y));
        // The gcd is 0 only if both arguments are.
        return divisor == 0 ? 1 : divisor;
    }

    // Stores the terms as they are, so callers must pass them in lowest terms and with the sign on
    // top. The casts are where a result too large for T wraps.
    static constexpr Rational fromTerms(Wide numerator, Wide denominator)
    {
        Rational result;
        result.m_numerator = static_cast<T>(numerator);
        result.m_denominator = static_cast<T>(denominator);
        return result;
    }

    static constexpr Rational withSignOnTop(Wide numerator, Wide denominator)
    {
        // Flipping both signs leaves the value unchanged.
        return denominator < 0 ? fromTerms(-numerator, -denominator) : fromTerms(numerator, denominator);
    }

    /// Adds `numerator` over the denominator of `other`.
    constexpr Rational plus(Wide numerator, const Rational& other) const
    {
        // The numerator comes separately from `other` so that subtraction can pass it negated in
        // the wide type. For 1/6 + 1/10, `common` is 2 and the sum is 1 * 5 + 1 * 3 = 8.
        const Wide common = gcd(m_denominator, other.m_denominator);
        const Wide sum = m_numerator * (other.m_denominator / common) + numerator * (m_denominator / common);
        // Only factors of `common` can still cancel, so the gcd need not look at the whole
        // denominator, and the remainder fits T. In the example gcd(0, 2) is 2, which gives 4 / (5
        // * 3) = 4/15.
        const Wide divisor = gcd(static_cast<T>(sum % common), static_cast<T>(common));
        return fromTerms(sum / divisor, (other.m_denominator / divisor) * (m_denominator / common));
    }

    T m_numerator = 0;
    T m_denominator = 1;
};

using Rational32 = Rational<int>;       ///< Edit rates, sample rates, aspect ratios.
using Rational64 = Rational<long long>; ///< Positions and durations in seconds.

} // namespace MXF::SDK::Templates
