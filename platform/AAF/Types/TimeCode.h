#pragma once

#include "platform/AAF/Types/Values.h"

#include <optional>

namespace Moravel14::Zuvo::Generic {

/// A frame count with its timecode base. The count never wraps at midnight. The default one is not valid.
class TimeCode {
public:
    constexpr TimeCode() = default;

    constexpr TimeCode(std::uint16_t framesPerSecond, bool dropFrame, std::int64_t position,
                       std::optional<Rational32> editRate = std::nullopt)
        : m_framesPerSecond(framesPerSecond), m_dropFrame(dropFrame), m_position(position), m_editRate(editRate)
    {
    }

    constexpr bool isValid() const { return m_framesPerSecond != 0; }
    constexpr std::uint16_t GetFPS() const { return m_framesPerSecond; }
    constexpr bool GetDrop() const { return m_dropFrame; }
    constexpr std::int64_t Position64() const { return m_position; }

    /// The rate at which the frames are counted.
    constexpr std::optional<Rational32> GetEditRate() const { return m_editRate; }
    constexpr void SetEditRate(const Rational32& rate) { m_editRate = rate; }

    friend constexpr TimeCode operator+(TimeCode timeCode, std::int64_t frames)
    {
        timeCode.m_position += frames;
        return timeCode;
    }

    friend constexpr TimeCode operator-(const TimeCode& timeCode, std::int64_t frames) { return timeCode + -frames; }
    friend constexpr bool operator==(const TimeCode&, const TimeCode&) = default;

private:
    std::uint16_t m_framesPerSecond = 0;
    bool m_dropFrame = false;
    std::int64_t m_position = 0;
    std::optional<Rational32> m_editRate;
};

} // namespace Moravel14::Zuvo::Generic
