/*
 * Writes a signed duration as zero-padded text, with hours that run on past 24.
 */
#include "ChainProcessing/Control/DurationText.h"

#include "Kiv/Text.h"

#include <algorithm>
#include <iomanip>

namespace Vantrel::ChainProcessing {

std::wstring durationText(std::chrono::milliseconds duration)
{
    // The lowest count has no positive counterpart for hh_mm_ss to take as its magnitude, so it is
    // raised by one.
    const std::chrono::hh_mm_ss time(std::max(duration, -std::chrono::milliseconds::max()));

    Kiv::TextBuilder text;
    text << (time.is_negative() ? L"-" : L"") << std::setfill(L'0') << std::setw(2) << time.hours().count() << L':'
         << std::setw(2) << time.minutes().count() << L':' << std::setw(2) << time.seconds().count();
    // 5 ms becomes 5000 microseconds, padded to ".005000".
    if (const std::chrono::microseconds fraction = time.subseconds(); fraction.count() != 0)
        text << L'.' << std::setw(6) << fraction.count();
    return text.str();
}

} // namespace Vantrel::ChainProcessing
