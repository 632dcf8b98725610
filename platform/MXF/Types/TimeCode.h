#pragma once

#include <cstdint>
#include <string>

namespace MXF::SDK::Utils {

/// A timecode (ST 12-1) as a count of frames since midnight. The default one is undefined.
class TimeCode {
public:
    /// The clock reading.
    struct Fields {
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int frames = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    constexpr TimeCode() = default;

    /// Keeps the counter as given, even if it is negative or beyond a day.
    constexpr TimeCode(std::uint8_t roundedBase, std::int64_t frameCounter, bool dropFrame)
        : m_frameCounter(frameCounter), m_frameRate(roundedBase), m_dropFrame(dropFrame), m_defined(true)
    {
    }

    static TimeCode fromFields(std::uint8_t roundedBase, const Fields& fields, bool dropFrame);

    constexpr bool isDefined() const { return m_defined; }
    constexpr std::uint8_t frameRate() const { return m_frameRate; }
    constexpr std::int64_t toFrameCounter() const { return m_frameCounter; }
    constexpr bool dropFrame() const { return m_dropFrame; }

    /// Whether adding frames may take the counter outside one day. If not, the default, it wraps at midnight.
    constexpr bool maintainDayOverflowInFrameCounter() const { return m_maintainDayOverflow; }
    constexpr void maintainDayOverflowInFrameCounter(bool maintain) { m_maintainDayOverflow = maintain; }

    /// Always within one day.
    Fields fields() const;

    /// The counter taken into one day, as a file states a time of day; that of no frame rate as it is.
    std::int64_t frameCounterWithinDay() const;

    /// "hh:mm:ss:ff". `markDropFrame` puts ";" before the frames of a drop-frame count; `withFrameRate` appends
    /// "@" and the base.
    std::wstring toString(bool markDropFrame = true, bool withFrameRate = false) const;

    TimeCode& operator+=(std::int64_t frames);
    friend TimeCode operator+(TimeCode timeCode, std::int64_t frames) { return timeCode += frames; }
    friend TimeCode operator-(TimeCode timeCode, std::int64_t frames) { return timeCode += -frames; }

    friend constexpr bool operator==(const TimeCode& a, const TimeCode& b)
    {
        return a.m_defined == b.m_defined && a.m_frameRate == b.m_frameRate && a.m_frameCounter == b.m_frameCounter &&
               a.m_dropFrame == b.m_dropFrame;
    }

private:
    int droppedPerMinute() const;
    std::int64_t framesPerTenMinutes() const;
    std::int64_t counterWithinDay() const;

    std::int64_t m_frameCounter = 0;
    std::uint8_t m_frameRate = 0;
    bool m_dropFrame = false;
    bool m_defined = false;
    bool m_maintainDayOverflow = false;
};

} // namespace MXF::SDK::Utils
