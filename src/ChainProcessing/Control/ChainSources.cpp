/*
 * Combines the answers of the single sources into one for the whole chain. The queries mostly work
 * on a copy of the list taken under the mutex, so no lock is held while a source is called.
 * Sources that are told to finish early are also recorded in a second list, from which the final
 * check on completeness is made once they have ended.
 */
#include "ChainProcessing/Control/ChainSources.h"

#include "ChainProcessing/Control/DurationText.h"
#include "Core/TimeUtils.h"
#include "Kiv/Log.h"
#include "Processors/SourcePushProcessor.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

using Processors::SourcePushProcessor;
using Processors::SourcePushProcessor_ptr;

namespace {

// Measures from the start of the cut and caps at its length. For a cut from 10 to 25, 5 available
// gives 0, 18 gives 8 and 40 gives 15. An unbounded cut has no cap.
Rational64 partWithin(const Core::TimeRange& cut, const Rational64& available)
{
    const Rational64 afterStart = available < cut.start() ? Rational64(0) : available - cut.start();
    return cut.isUnbounded() ? afterStart : std::min(afterStart, cut.length());
}

/// A source that is complete may refuse the questions about growth.
std::vector<std::wstring> growthLines(const SourcePushProcessor& source)
{
    if (source.isSourceComplete())
        return {L"\tSource processor signals source is complete."};
    return {L"\tTime since last seen growing: " + durationText(source.timeSinceLastSeenGrowing()),
            KIV_TEXT(L"\tCurrent available file size: " << source.availableSourceFileSize() << L" bytes.")};
}

} // namespace

void ChainSources::add(SourcePushProcessor_ptr source)
{
    const std::lock_guard lock(m_mutex);
    m_processors.push_back(std::move(source));
}

// Returns a copy, so a source added while a caller iterates is not seen by that call.
std::vector<SourcePushProcessor_ptr> ChainSources::processors() const
{
    const std::lock_guard lock(m_mutex);
    return m_processors;
}

bool ChainSources::isGrowing() const
{
    return std::ranges::any_of(processors(), [](const auto& source) { return !source->isSourceComplete(); });
}

bool ChainSources::isWaiting(std::chrono::milliseconds maximumWait) const
{
    return std::ranges::any_of(processors(), [&](const auto& source) { return source->isWaiting(maximumWait); });
}

ProgressItemImpl::OptionalDuration ChainSources::availableDuration(const InputMediaCut* cut) const
{
    // Stays the result, before the cut is applied, when there are no sources.
    Rational64 shortest = Core::s_timelineEnd;
    for (const SourcePushProcessor_ptr& source : processors()) {
        const auto available = source->availableDuration();
        // One source that cannot tell makes the whole answer unknown, however little the others
        // have.
        if (!available)
            return std::nullopt;
        shortest = std::min(shortest, *available);
    }
    return cut ? partWithin(Core::TimeRange(*cut, false), shortest) : shortest;
}

bool ChainSources::attemptSignalSourceCompletion(LogStyle style) const
{
    bool signalled = false;
    for (const SourcePushProcessor_ptr& source : processors()) {
        if (source->isSourceComplete())
            continue;
        VANTREL_LOG_INFO(L"Giving up waiting on stalled source. Signalling source completion.");
        source->signalSourceCompletion();
        {
            // Locked for this step alone: the logging below takes the same mutex through
            // `processors()`, and it is not recursive.
            const std::lock_guard lock(m_mutex);
            m_givenUp.push_back(source);
        }
        // The exchange yields the old value, so the state of all sources is logged once per call,
        // after the first signal.
        if (!std::exchange(signalled, true))
            logGrowthState(style);
    }
    return signalled;
}

std::optional<std::wstring> ChainSources::essenceLoss() const
{
    std::optional<std::wstring> losses;
    for (const SourcePushProcessor_ptr& source : processors()) {
        if (const std::optional<std::wstring> loss = source->essenceLoss())
            losses = losses ? *losses + L' ' + *loss : *loss;
    }
    return losses;
}

bool ChainSources::finishedWhole() const
{
    // Held while the sources answer, so they must not call back into this object. With none given
    // up, the result is true.
    const std::lock_guard lock(m_mutex);
    return std::ranges::all_of(m_givenUp, [](const auto& source) { return source->deliveredAllPromised(); });
}

bool ChainSources::deliveredAllPromised() const
{
    const std::vector<SourcePushProcessor_ptr> sources = processors();
    // Without the check for emptiness, a chain with no sources would count as having delivered
    // all.
    return !sources.empty() &&
           std::ranges::all_of(sources, [](const auto& source) { return source->deliveredAllPromised(); });
}

void ChainSources::logGrowthState(LogStyle style) const
{
    std::size_t number = 0;
    for (const SourcePushProcessor_ptr& source : processors()) {
        std::vector<std::wstring> records{KIV_TEXT(L"Growth state for source processor #" << number++ << L":")};
        for (const std::wstring& line : growthLines(*source)) {
            // A growing source gives one record of three lines in this style, and three records in
            // the other.
            if (style == LogStyle::RecordPerSource)
                records.back() += L'\n' + line;
            else
                records.push_back(line);
        }
        for (const std::wstring& record : records)
            VANTREL_LOG_INFO(record);
    }
}

} // namespace Vantrel::ChainProcessing
