#include "Processors/Decorators/SourceProcessorTrackInserter.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "DataIO/Sound/BlockAlign.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Vantrel::Processors::Decorators {

namespace {

/// How long the PCM sound of a track lasts, to the sample, however its units are sized.
class SoundLength {
public:
    /// Null for essence other than PCM sound.
    static std::unique_ptr<SoundLength> of(const EssenceTrackInfo& track)
    {
        const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
        if (!sound || !SoundTrackInfoHandler::isPCMAudio(*sound) || sound->m_audioSamplingRate <= 0 ||
            DataIO::blockAlignOf(*sound) == 0)
            return nullptr;
        return std::unique_ptr<SoundLength>(new SoundLength(*sound));
    }

    void count(std::uint64_t bytes) { m_samples += bytes / m_bytesPerSample; }

    Rational64 time() const
    {
        return Core::convertUnitsToSeconds(static_cast<Core::Int64>(m_samples.load()), m_samplingRate);
    }

private:
    explicit SoundLength(const SoundTrackInfo& sound)
        : m_samplingRate(sound.m_audioSamplingRate), m_bytesPerSample(DataIO::blockAlignOf(sound))
    {
    }

    Rational32 m_samplingRate;
    std::uint64_t m_bytesPerSample;
    std::atomic<std::uint64_t> m_samples = 0;
};

/// The samples of an added track of PCM sound: those that its source made, and those of them that were kept.
struct InsertedSamples {
    Core::Int64 made = 0;
    Core::Int64 kept = 0;
};

/// Counts the units of one track that follow its pre-charge.
class DurationComputingProxySink final : public DataIO::ElementUnitSink {
public:
    DurationComputingProxySink(std::int64_t preCharge, std::unique_ptr<SoundLength> soundLength)
        : m_remainingPrecharge(preCharge), m_soundLength(std::move(soundLength))
    {
    }

    void setSink(DataIO::ElementUnitSink_ptr sink) { m_sink = std::move(sink); }
    const DataIO::ElementUnitSink_ptr& sink() const { return m_sink; }
    std::uint64_t duration() const { return m_duration; }
    /// Of PCM sound; none for other essence.
    std::optional<Rational64> soundTime() const
    {
        return m_soundLength ? std::optional(m_soundLength->time()) : std::nullopt;
    }

    void write(DataIO::ElementUnit&& unit) override
    {
        if (m_sink->closed())
            return;
        const std::uint64_t size = unit.size();
        m_sink->write(std::move(unit));
        if (m_remainingPrecharge == 0) {
            if (m_soundLength)
                m_soundLength->count(size);
            ++m_duration;
        } else if (m_remainingPrecharge > 0) {
            --m_remainingPrecharge;
        }
    }

    void close() override { m_sink->close(); }
    bool closed() const override { return m_sink->closed(); }

private:
    DataIO::ElementUnitSink_ptr m_sink;
    std::atomic<std::uint64_t> m_duration = 0;
    std::int64_t m_remainingPrecharge;
    const std::unique_ptr<SoundLength> m_soundLength;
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

    /// How long the sound of the longest tracks lasts, where they are all PCM sound: none where one of them is
    /// not, as pictures, which fill their last unit.
    std::optional<Rational64> soundTimeOfLongest() const
    {
        const std::uint64_t longest = longestDuration();
        std::optional<Rational64> time;
        for (const auto& [trackIndex, proxy] : m_durationSinks) {
            if (proxy->duration() != longest)
                continue;
            const std::optional<Rational64> sound = proxy->soundTime();
            if (!sound)
                return std::nullopt;
            time = std::max(time.value_or(*sound), *sound);
        }
        return time;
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
            proxy = std::make_shared<DurationComputingProxySink>(preCharge, SoundLength::of(*track));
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

        m_insertedSamples.resize(m_extraTracks.size());
        for (const std::uint64_t due = m_output.longestDuration(); m_insertedUnitsCount < due; ++m_insertedUnitsCount) {
            if (m_abortRequested)
                return false;
            insertOneUnitPerTrack(m_insertedUnitsCount + 1 == due ? m_output.soundTimeOfLongest() : std::nullopt);
        }
        if (!hasMore)
            closeExtraTracks();
        return hasMore;
    }

    bool attemptToAbort() override { return m_abortRequested = ProcessorControlDecorator::attemptToAbort(); }

private:
    /// Inserted PCM sound ends with the source's, to the sample: where the source's sound ends inside its last unit,
    /// as sound alone may, a whole unit of silence beside it would make the target longer than the source. The units
    /// of the source's sound need not follow the cadence of the silence, as a composition's clips do not, so the
    /// silence is held to the samples that the source's sound has reached, where they lie within its own last unit.
    void insertOneUnitPerTrack(const std::optional<Rational64>& soundTime)
    {
        for (std::size_t index = 0; index < m_extraTracks.size(); ++index) {
            const ExtraTrack& track = m_extraTracks[index];
            if (track.source->endOfStream())
                continue;
            std::optional<DataIO::ElementUnit> unit = track.source->read();
            if (unit && !endWithTheSource(*unit, *track.trackInfo, m_insertedSamples[index], soundTime))
                continue;
            if (unit && isOpen(track.sink))
                track.sink->write(std::move(*unit));
        }
    }

    /// Brings an added track of PCM silence to the sample that the source's sound has reached, where that lies within
    /// a unit of the silence's own count: the unit is cut, or lengthened with silence, so that the track ends with the
    /// source's sound whatever the sizes of the source's units. Sound a whole unit or more from it, as units that hold
    /// other than their rate says may, leaves the unit as it is. False when nothing of the unit is left.
    bool endWithTheSource(DataIO::ElementUnit& unit, const EssenceTrackInfo& track, InsertedSamples& inserted,
                          const std::optional<Rational64>& soundTime) const
    {
        const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
        const std::uint64_t bytesPerSample = sound ? DataIO::blockAlignOf(*sound) : 0;
        if (!sound || !SoundTrackInfoHandler::isPCMAudio(*sound) || bytesPerSample == 0 ||
            sound->m_audioSamplingRate <= 0)
            return true;
        const auto samples = static_cast<Core::Int64>(unit.size() / bytesPerSample);
        inserted.made += samples;
        Core::Int64 kept = samples;
        if (soundTime && m_output.longestDuration() > 1) {
            const Core::Int64 reached = Core::convertSecondsToUnits(*soundTime, sound->m_audioSamplingRate);
            if (std::abs(inserted.made - reached) < samples)
                kept = std::max<Core::Int64>(reached - inserted.kept, 0);
        }
        inserted.kept += kept;
        if (kept == 0)
            return false;
        const DataIO::ElementUnit::Metadata metadata = unit.metadata();
        if (kept < samples) {
            unit = DataIO::ElementUnit(
                unit.contiguousBuffer().subSlice(0, static_cast<std::uint64_t>(kept) * bytesPerSample), metadata);
        } else if (kept > samples) {
            DataIO::Chain longer = unit.extractChainData();
            longer.push_back(DataIO::Slice::zeroed(static_cast<std::uint64_t>(kept - samples) * bytesPerSample));
            unit = DataIO::ElementUnit(std::move(longer), metadata);
        }
        return true;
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
    std::vector<InsertedSamples> m_insertedSamples; ///< Of each added track, while it is PCM sound.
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
        // NOLINTNEXTLINE(bugprone-parent-virtual-call)
        SourcePushProcessor::defineOutput(trackIndex, std::move(preferredTrackInfo));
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
