#include "platform/AAF/Types/Values.h"

#include "platform/AAF/Types/Exceptions.h"

#include <algorithm>

namespace Moravel14::Zuvo::Generic {
namespace {

__extension__ using Wide = __int128;

/// The denominator is positive.
std::int64_t nearest(Wide numerator, Wide denominator)
{
    constexpr Wide limit = Wide{1} << 60;
    const Wide half = numerator < 0 ? -denominator : denominator;
    return static_cast<std::int64_t>(std::clamp((2 * numerator + half) / (2 * denominator), -limit, limit));
}

bool isPositive(const Rational32& rate)
{
    return rate.numerator() > 0 && rate.denominator() > 0;
}

} // namespace

std::int64_t round(const Rational64& value)
{
    return value.denominator() == 0 ? 0 : nearest(value.numerator(), value.denominator());
}

std::int64_t convertUnits(std::int64_t units, const Rational32& from, const Rational32& to)
{
    if (!isPositive(from) || !isPositive(to))
        throw Exceptions::InvalidFile(L"An edit rate is not positive.");
    return nearest(Wide{units} * to.numerator() * from.denominator(), Wide{to.denominator()} * from.numerator());
}

bool convertsInPlace(std::int64_t units, const Rational32& from, const Rational32& to)
{
    const std::int64_t converted = convertUnits(units, from, to);
    // Both positions in units of `from`, scaled by to.numerator * from.denominator.
    const Wide scale = Wide{to.numerator()} * from.denominator();
    const Wide difference = Wide{units} * scale - Wide{converted} * to.denominator() * from.numerator();
    return (difference < 0 ? -difference : difference) < scale;
}

} // namespace Moravel14::Zuvo::Generic
