/*
 * Converts between a running frame count and a clock reading. Drop-frame counting skips numbers,
 * not frames: building from fields subtracts the skipped numbers and reading fields puts them
 * back, both by the same per-minute figure. Reduction to one day divides by a length that is 0 for
 * a frame rate of 0, so each caller tests for that first.
 */
#include "platform/MXF/Types/TimeCode.h"

#include <cwchar>
#include <iterator>

namespace MXF::SDK::Utils {

TimeCode TimeCode::fromFields(std::uint8_t roundedBase, const Fields& fields, bool dropFrame)
{
    TimeCode timeCode(roundedBase, 0, dropFrame);
    const std::int64_t minutes = std::int64_t{fields.hours} * 60 + fields.minutes;
    // Every minute but each tenth skips numbers. At base 30, 01:00:00;00 has 60 minutes, 54 of
    // them short: 108000 - 2 * 54 = 107892.
    timeCode.m_frameCounter = (minutes * 60 + fields.seconds) * roundedBase + fields.frames -
                              timeCode.droppedPerMinute() * (minutes - minutes / 10);
    return timeCode;
}

TimeCode::Fields TimeCode::fields() const
{
    if (m_frameRate == 0)
        return {};

    // Put back the numbers that drop-frame counting skips in each minute but every tenth.
    std::int64_t count = counterWithinDay();
    const int dropped = droppedPerMinute();
    // Each whole ten-minute block has nine short minutes; the second term counts those begun in
    // the rest. At base 30, count 1800 gives (1800 - 2) / 1798 = 1, so it becomes 1802 and reads
    // 00:01:00;02.
    const std::int64_t shortMinutes =
        9 * (count / framesPerTenMinutes()) + (count % framesPerTenMinutes() - dropped) / (60 * m_frameRate - dropped);
    count += dropped * shortMinutes;

    const int seconds = static_cast<int>(count / m_frameRate);
    return {seconds / 3600, seconds / 60 % 60, seconds % 60, static_cast<int>(count % m_frameRate)};
}

std::int64_t TimeCode::frameCounterWithinDay() const
{
    return m_frameRate == 0 ? m_frameCounter : counterWithinDay();
}

std::wstring TimeCode::toString(bool markDropFrame, bool withFrameRate) const
{
    if (!m_defined)
        return L"--:--:--:--";
    const Fields clock = fields();
    // The fields lie within one day and frames stay below 255, so at most 12 characters and the
    // terminator are written.
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%02d:%02d:%02d%c%02d", clock.hours, clock.minutes, clock.seconds,
                  markDropFrame && m_dropFrame ? ';' : ':', clock.frames);
    return withFrameRate ? text + (L"@" + std::to_wstring(m_frameRate)) : text;
}

TimeCode& TimeCode::operator+=(std::int64_t frames)
{
    if (!m_defined)
        return *this;
    // Counters come from files, so the sum must not be allowed to overflow a signed type.
    m_frameCounter = static_cast<std::int64_t>(std::uint64_t(m_frameCounter) + std::uint64_t(frames));
    // Without a frame rate there is no day to wrap at, so the plain sum stays.
    if (!m_maintainDayOverflow && m_frameRate != 0)
        m_frameCounter = counterWithinDay();
    return *this;
}

int TimeCode::droppedPerMinute() const
{
    // Only multiples of 30 drop numbers: 2 at base 30, 4 at 60. At 25 the flag has no effect on
    // counting.
    return m_dropFrame && m_frameRate % 30 == 0 ? m_frameRate / 15 : 0;
}

std::int64_t TimeCode::framesPerTenMinutes() const
{
    return 600 * m_frameRate - 9 * droppedPerMinute();
}

std::int64_t TimeCode::counterWithinDay() const
{
    const std::int64_t framesPerDay = std::int64_t{24} * 6 * framesPerTenMinutes();
    // The remainder of a negative counter is negative, so a day is added and the remainder taken
    // again: at base 30 without drop, -1 becomes 2591999, or 23:59:59:29.
    return (m_frameCounter % framesPerDay + framesPerDay) % framesPerDay;
}

} // namespace MXF::SDK::Utils
