#include "Processors/Decorators/SourceProcessorTrackInserter.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace Vantrel::Processors::Decorators {

namespace {

/// Counts the units of one track that follow its pre-charge.
class DurationComputingProxySink final : public DataIO::ElementUnitSink {
public:
    explicit DurationComputingProxySink(std::int64_t preCharge) : m_remainingPrecharge(preCharge) {}

    void setSink(DataIO::ElementUnitSink_ptr sink) { m_sink = std::move(sink); }
    const DataIO::ElementUnitSink_ptr& sink() const { return m_sink; }
    std::uint64_t duration() const { return m_duration; }

    void write(DataIO::ElementUnit&& unit) override
    {
        if (m_sink->closed())
            return;
        m_sink->write(std::move(unit));
        if (m_remainingPrecharge == 0)
            ++m_duration;
        else if (m_remainingPrecharge > 0)
            --m_remainingPrecharge;
    }

    void close() override { m_sink->close(); }
    bool closed() const override { return m_sink->closed(); }

private:
    DataIO::ElementUnitSink_ptr m_sink;
    std::atomic<std::uint64_t> m_duration = 0;
    std::int64_t m_remainingPrecharge;
};

std::uint32_t highestTrackID(const PushOutput& output)
{
    std::uint32_t highest = 0;
    for (std::size_t index = 0; index < output.trackCount(); ++index)
        highest = std::max(highest, output.trackInfo(index)->m_trackID);
    return highest;
}

bool isOpen(const DataIO::ElementUnitSink_ptr& sink)
{
    return sink && !sink->closed();
}

} // namespace

class SourceProcessorTrackInserter::Output final : public PushOutputDecorator {
public:
    Output(SourcePushProcessor& decorated, std::vector<ExtraTrack>& extraTracks)
        : PushOutputDecorator(suffixedName(decorated, L"_TrackInserted_PushOutput"), decorated),
          m_extraTracks(extraTracks)
    {
    }

    std::uint64_t longestDuration() const
    {
        std::uint64_t longest = 0;
        for (const auto& [trackIndex, proxy] : m_durationSinks)
            longest = std::max(longest, proxy->duration());
        return longest;
    }

    std::size_t trackCount() const override { return originalPushOutput().trackCount() + m_extraTracks.size(); }

    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override
    {
        const ExtraTrack* extra = extraTrack(trackIndex);
        return extra ? extra->trackInfo : originalPushOutput().trackInfo(trackIndex);
    }

    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override
    {
        if (ExtraTrack* extra = extraTrack(trackIndex))
            extra->sink = std::move(sink);
        else
            originalPushOutput().registerOutputTrackSink(trackIndex, sink ? counted(trackIndex, sink) : nullptr);
    }

    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override
    {
        if (const ExtraTrack* extra = extraTrack(trackIndex))
            return extra->sink;
        const DataIO::ElementUnitSink_ptr registered = originalPushOutput().outputTrackSink(trackIndex);
        const auto* proxy = dynamic_cast<const DurationComputingProxySink*>(registered.get());
        return proxy ? proxy->sink() : nullptr;
    }

private:
    /// Null for a track of the source.
    ExtraTrack* extraTrack(std::size_t trackIndex) const
    {
        KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds, L"Invalid trackIndex passed");
        const std::size_t originalCount = originalPushOutput().trackCount();
        return trackIndex < originalCount ? nullptr : &m_extraTracks[trackIndex - originalCount];
    }

    /// A track keeps its one proxy when its sink is replaced, so that the added tracks go on keeping pace with it.
    DataIO::ElementUnitSink_ptr counted(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
    {
        const EssenceTrackInfo_const_ptr track = originalPushOutput().trackInfo(trackIndex);
        if (!track->m_framePreCharge)
            KIV_THROW(InvalidValue, L"Frame precharge was not set in track '" << trackIndex << L"'.");

        const Core::Int64 preCharge = Core::convertSecondsToUnits(*track->m_framePreCharge, track->m_editRate);
        auto& proxy = m_durationSinks[trackIndex];
        if (!proxy)
            proxy = std::make_shared<DurationComputingProxySink>(preCharge);
        proxy->setSink(std::move(sink));
        return proxy;
    }

    std::vector<ExtraTrack>& m_extraTracks;
    std::map<std::size_t, std::shared_ptr<DurationComputingProxySink>> m_durationSinks;
};

class SourceProcessorTrackInserter::Control final : public ProcessorControlDecorator {
public:
    Control(SourcePushProcessor& decorated, const Output& output, const std::vector<ExtraTrack>& extraTracks)
        : ProcessorControlDecorator(decorated, L"_TrackInserter"), m_output(output), m_extraTracks(extraTracks)
    {
    }

    bool nextIteration() override
    {
        const bool hasMore = ProcessorControlDecorator::nextIteration();
        if (m_extraTracks.empty())
            return hasMore;

        for (const std::uint64_t due = m_output.longestDuration(); m_insertedUnitsCount < due; ++m_insertedUnitsCount) {
            if (m_abortRequested)
                return false;
            insertOneUnitPerTrack();
        }
        if (!hasMore)
            closeExtraTracks();
        return hasMore;
    }

    bool attemptToAbort() override { return m_abortRequested = ProcessorControlDecorator::attemptToAbort(); }

private:
    void insertOneUnitPerTrack()
    {
        for (const ExtraTrack& track : m_extraTracks) {
            if (track.source->endOfStream())
                continue;
            std::optional<DataIO::ElementUnit> unit = track.source->read();
            if (unit && isOpen(track.sink))
                track.sink->write(std::move(*unit));
        }
    }

    void closeExtraTracks()
    {
        for (const ExtraTrack& track : m_extraTracks) {
            if (isOpen(track.sink))
                track.sink->close();
        }
    }

    const Output& m_output;
    const std::vector<ExtraTrack>& m_extraTracks;
    std::atomic<bool> m_abortRequested = false;
    std::uint64_t m_insertedUnitsCount = 0;
};

SourceProcessorTrackInserter::SourceProcessorTrackInserter(const SourcePushProcessor_ptr& decorated)
    : ProcessorDecorator(decorated), m_pushOutput(std::make_unique<Output>(*decorated, m_extraTracks)),
      m_control(std::make_unique<Control>(*decorated, *m_pushOutput, m_extraTracks))
{
}

SourceProcessorTrackInserter::~SourceProcessorTrackInserter() = default;

void SourceProcessorTrackInserter::addTrack(DataIO::ElementUnitSource_ptr source, EssenceTrackInfo_ptr trackInfo)
{
    if (!m_lastTrackID)
        m_lastTrackID = highestTrackID(decoratedProcessor().pushOutput());
    trackInfo->m_trackID = ++*m_lastTrackID;
    trackInfo->m_physicalSourceTrackIDs.clear();
    m_extraTracks.push_back({std::move(trackInfo), std::move(source), nullptr});
}

ProcessorControl& SourceProcessorTrackInserter::processorControl()
{
    return *m_control;
}

PushOutput& SourceProcessorTrackInserter::pushOutput()
{
    return *m_pushOutput;
}

AssetInfo_const_ptr SourceProcessorTrackInserter::outputAssetInfo() const
{
    AssetInfo_const_ptr original = decoratedProcessor().outputAssetInfo();
    if (m_extraTracks.empty())
        return original;

    const AssetInfo_ptr extended = original->clone();
    for (const ExtraTrack& track : m_extraTracks)
        extended->m_tracks.push_back(track.trackInfo);
    return extended;
}

// An inserted track is this processor's own, so the decorator's forwarding is passed over for it.
std::vector<EssenceTrackInfo_const_ptr> SourceProcessorTrackInserter::outputCapabilities(std::size_t trackIndex) const
{
    return isDecoratedTrack(trackIndex)
               ? decoratedProcessor().outputCapabilities(trackIndex)
               : SourcePushProcessor::outputCapabilities(trackIndex); // NOLINT(bugprone-parent-virtual-call)
}

void SourceProcessorTrackInserter::defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo)
{
    if (isDecoratedTrack(trackIndex))
        decoratedProcessor().defineOutput(trackIndex, std::move(preferredTrackInfo));
    else
        SourcePushProcessor::defineOutput(trackIndex,
                                          std::move(preferredTrackInfo)); // NOLINT(bugprone-parent-virtual-call)
}

std::size_t SourceProcessorTrackInserter::insertedTrackCount() const
{
    return decoratedProcessor().insertedTrackCount() + m_extraTracks.size();
}

bool SourceProcessorTrackInserter::isDecoratedTrack(std::size_t trackIndex) const
{
    return trackIndex < decoratedProcessor().pushOutput().trackCount();
}

} // namespace Vantrel::Processors::Decorators
