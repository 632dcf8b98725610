#include "Core/TimeUtils.h"

#include "Kiv/Assert.h"

#include <Vantrel/InputMediaCut.h>

#include <algorithm>
#include <limits>

namespace Vantrel::Core {

namespace {

using Wide = __int128;

/// How far short of a whole unit a position may lie and still count as that unit.
enum class Tolerance { None, OneHundredth };

/// The whole part of `value` times `factor`. The product is formed in 128 bits, so that it is exact for any position.
Int64 truncatedProduct(const Rational64& value, const Rational64& factor, Tolerance tolerance)
{
    const Wide numerator = Wide{value.numerator()} * factor.numerator();
    const Wide denominator = Wide{value.denominator()} * factor.denominator();
    KIV_ENFORCE(denominator != 0, InvalidValue,
                L"Cannot convert " << value << L" to units at the rate " << factor << L".");

    const Wide magnitude = numerator < 0 ? -numerator : numerator;
    const Wide shortfall = denominator - magnitude % denominator;
    const bool reachesNextUnit = tolerance == Tolerance::OneHundredth && shortfall <= denominator / 100;
    const Wide units = magnitude / denominator + reachesNextUnit;
    return static_cast<Int64>(
        std::clamp<Wide>(numerator < 0 ? -units : units, s_timelineStart.numerator(), s_timelineEnd.numerator()));
}

Rational64 truncateToEditUnit(const Rational64& seconds, const Rational32& editRate)
{
    return convertUnitsToSeconds(truncatedProduct(seconds, editRate, Tolerance::None), editRate);
}

} // namespace

Int64 convertSecondsToUnits(const Rational64& seconds, const Rational32& rate)
{
    return truncatedProduct(seconds, rate, Tolerance::OneHundredth);
}

Rational64 convertUnitsToSeconds(Int64 units, const Rational32& rate)
{
    // Units and rates come from files and documents: a count of units at a slow rate can last longer than a 64-bit
    // fraction holds, and wrapped it would be a length of any size or sign, which a walk over a timeline never ends.
    if (rate.numerator() != 0) {
        const Rational64 perNumerator(units, rate.numerator());
        const Wide numerator = Wide{perNumerator.numerator()} * rate.denominator();
        if (numerator < std::numeric_limits<Int64>::min() || numerator > std::numeric_limits<Int64>::max())
            KIV_THROW(InvalidValue, units << L" edit units at the rate " << rate
                                          << L" last longer than a length in seconds can hold as a fraction of "
                                             L"64-bit integers.");
    }
    return Rational64(units) / Rational64(rate);
}

Int64 convertUnitsRate(Int64 units, const Rational32& sourceRate, const Rational32& targetRate)
{
    return truncatedProduct(units, Rational64(targetRate) / Rational64(sourceRate), Tolerance::OneHundredth);
}

TimeRange::TimeRange(const InputMediaCut& cut, bool clampStart)
    : m_start(toRational64(cut.m_inPoint)), m_length(toRational64(cut.m_duration))
{
    if (clampStart && m_start < 0)
        m_start = 0;
}

bool TimeRange::contains(const TimeRange& other) const
{
    return other.m_start >= m_start && other.end() <= end();
}

TimeRange& TimeRange::assign(const Rational64& start, const Rational64& length)
{
    return *this = TimeRange(start, length);
}

TimeRange& TimeRange::setStart(const Rational64& start, bool keepEnd)
{
    if (!keepEnd || isUnbounded())
        return assign(start, m_length);

    if (end() < start) {
        KIV_THROW(InvalidValue, L"Cannot change TimeRange start to a point "
                                    << start << L" that is greater than TimeRange current 'end' point " << end()
                                    << L" keeping the end point.");
    }
    return assign(start, end() - start);
}

TimeRange& TimeRange::setLength(const Rational64& length)
{
    return assign(m_start, length);
}

TimeRange& TimeRange::align(const Rational32& editRate)
{
    const Rational64 start = truncateToEditUnit(m_start, editRate);
    const Rational64 length = truncateToEditUnit(m_start + m_length, editRate) - start;
    const bool wouldCollapse = length == 0 && m_length > 0;
    return assign(start, wouldCollapse ? convertUnitsToSeconds(1, editRate) : length);
}

TimeRange& TimeRange::intersect(const TimeRange& other)
{
    const Rational64 otherEnd = other.end();
    if (end() < other.m_start || otherEnd < m_start)
        return setLength(0);

    if (m_start < other.m_start)
        setStart(other.m_start, true);
    if (otherEnd < end())
        m_length = otherEnd - m_start;
    return *this;
}

} // namespace Vantrel::Core
