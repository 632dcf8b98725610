/*
 * Rounds 64-bit ratios and converts counts of edit units between rates with exact 128-bit
 * integers, so no floating-point error enters. `nearest` does the rounding and the range test for
 * both, and gives nothing where the result is out of range; its callers turn that into
 * `InvalidFile` with the values in the text. `convertsInPlace` repeats the conversion and measures
 * how far it moved the position.
 */
#include "platform/AAF/Types/Values.h"

#include "platform/AAF/Types/Exceptions.h"

#include <optional>
#include <string>

namespace Moravel14::Zuvo::Generic {
namespace {

__extension__ using Wide = __int128;

/// Beyond it a count of edit units is refused, so that sums of counts cannot overflow.
constexpr Wide countLimit = Wide{1} << 60;

/// The denominator is positive; none beyond `countLimit`.
std::optional<std::int64_t> nearest(Wide numerator, Wide denominator)
{
    const Wide half = numerator < 0 ? -denominator : denominator;
    // Division truncates towards zero, so half a denominator with the numerator's sign is added
    // first: 7/2 gives 16/4 = 4, and -7/2 gives -16/4 = -4.
    const Wide found = (2 * numerator + half) / (2 * denominator);
    // The test comes before the cast, which could otherwise lose high bits; exactly 2^60 still
    // passes.
    return found < -countLimit || found > countLimit ? std::nullopt : std::optional(static_cast<std::int64_t>(found));
}

bool isPositive(const Rational32& rate)
{
    // Both terms must be positive, so -25/-1 is refused too; `nearest` relies on this for its
    // denominator.
    return rate.numerator() > 0 && rate.denominator() > 0;
}

std::wstring text(const Rational32& rate)
{
    return std::to_wstring(rate.numerator()) + L"/" + std::to_wstring(rate.denominator());
}

} // namespace

std::int64_t round(const Rational64& value)
{
    if (value.denominator() == 0)
        return 0;
    if (const std::optional<std::int64_t> found = nearest(value.numerator(), value.denominator()))
        return *found;
    throw Exceptions::InvalidFile(L"The value " + std::to_wstring(value.numerator()) + L"/" +
                                  std::to_wstring(value.denominator()) + L" is beyond 2^60.");
}

std::int64_t convertUnits(std::int64_t units, const Rational32& from, const Rational32& to)
{
    if (!isPositive(from) || !isPositive(to))
        throw Exceptions::InvalidFile(L"An edit rate is not positive: " + text(from) + L" or " + text(to) + L".");
    // 1920 units from 48000/1 to 25/1 give 48000/48000 = 1.
    const std::optional<std::int64_t> converted =
        nearest(Wide{units} * to.numerator() * from.denominator(), Wide{to.denominator()} * from.numerator());
    if (!converted)
        throw Exceptions::InvalidFile(std::to_wstring(units) + L" edit units at the rate " + text(from) +
                                      L" are more than 2^60 edit units at the rate " + text(to) + L".");
    return *converted;
}

bool convertsInPlace(std::int64_t units, const Rational32& from, const Rational32& to)
{
    const std::int64_t converted = convertUnits(units, from, to);
    // Both positions in units of `from`, scaled by to.numerator * from.denominator.
    const Wide scale = Wide{to.numerator()} * from.denominator();
    const Wide difference = Wide{units} * scale - Wide{converted} * to.denominator() * from.numerator();
    // From 48000/1 to 30000/1001, unit 1602 converts to 1 and differs by 12000, under the scale of
    // 30000; unit 1603 differs by 42000 and fails.
    return (difference < 0 ? -difference : difference) < scale;
}

} // namespace Moravel14::Zuvo::Generic
