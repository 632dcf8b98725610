#pragma once

#include "Core/Rates.h"

#include <Vantrel/Rational.h>
#include <Vantrel/Types.h>

#include <limits>

namespace Vantrel {
class InputMediaCut;
}

namespace Vantrel::Core {

inline constexpr Rational64 s_timelineStart{std::numeric_limits<Int64>::min()};
inline constexpr Rational64 s_timelineEnd{std::numeric_limits<Int64>::max()};

/// The reduced value of a rational that came through the public interface.
constexpr Rational64 toRational64(const Rational& value)
{
    return {value.numerator(), value.denominator()};
}

/// Whole units, truncated toward zero; a position a hundredth of a unit or less short of a unit counts as that unit.
/// Saturates at the ends of the timeline. Throws `InvalidValue` for a zero denominator.
Int64 convertSecondsToUnits(const Rational64& seconds, const Rational32& rate);

/// Exact. A rate of 0 gives a zero denominator. Throws `InvalidValue` for a length that no 64-bit fraction holds.
Rational64 convertUnitsToSeconds(Int64 units, const Rational32& rate);

/// Rounds like `convertSecondsToUnits`. Throws `InvalidValue` for a source rate of 0, unless the target rate is 0 too.
Int64 convertUnitsRate(Int64 units, const Rational32& sourceRate, const Rational32& targetRate);

/// A stretch of a timeline, in seconds. One of negative length is unbounded: it runs to `s_timelineEnd`.
class TimeRange {
public:
    constexpr TimeRange() = default;
    constexpr TimeRange(const Rational64& start, const Rational64& length) : m_start(start), m_length(length) {}
    /// With `clampStart` a negative in point becomes 0, and the duration is kept.
    TimeRange(const InputMediaCut& cut, bool clampStart);

    static constexpr TimeRange wholeTimeline() { return {s_timelineStart, -1}; }

    const Rational64& start() const { return m_start; }
    const Rational64& length() const { return m_length; }
    Rational64 end() const { return isUnbounded() ? s_timelineEnd : m_start + m_length; }
    bool isUnbounded() const { return m_length.numerator() < 0; }
    bool contains(const TimeRange& other) const;

    TimeRange& assign(const Rational64& start, const Rational64& length);
    /// With `keepEnd` the length changes instead of the end, and a start beyond the end throws `InvalidValue`.
    TimeRange& setStart(const Rational64& start, bool keepEnd);
    TimeRange& setLength(const Rational64& length);

    /// Truncates both ends to whole edit units, toward zero. A range that was not empty keeps at least one unit.
    TimeRange& align(const Rational32& editRate);
    /// Becomes the overlap of the two ranges; without one it keeps its start and becomes empty.
    TimeRange& intersect(const TimeRange& other);

    bool operator==(const TimeRange&) const = default;

private:
    Rational64 m_start;
    Rational64 m_length;
};

} // namespace Vantrel::Core
