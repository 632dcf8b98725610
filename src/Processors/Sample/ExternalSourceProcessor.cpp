#include "Processors/Sample/ExternalSourceProcessor.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Sample/SampleBasedInputAsset.h"
#include "Utilities/WarningQueue.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace Vantrel::Processors::Sample {

namespace {

/// One track: where the host's units come from, and where they go.
struct TrackSampleForwarder {
    DataIO::ElementUnitSink_ptr m_sink;
    DataIO::ElementUnitSource_ptr m_source;
    std::size_t m_index = 0;
    /// Of PCM: each unit holds whole samples of all channels, of these bytes; 0 for other tracks.
    std::uint32_t m_sampleSize = 0;
    /// The edit units that the description promises of the track, where it promises any.
    std::optional<std::int64_t> m_promised;
    std::int64_t m_forwarded = 0;
    bool m_ended = false;
    bool m_sinkClosed = false;

    /// Once, without asking the sink whether it is closed: a queue that a cancel has cut counts such a question as a
    /// unit that the writer may have left out.
    void closeSink()
    {
        if (!std::exchange(m_sinkClosed, true))
            m_sink->close();
    }

    enum class Pass { Forwarded, Pending, Ended };

    Pass forward()
    {
        if (m_source->endOfStream()) {
            closeSink();
            return Pass::Ended;
        }
        std::optional<DataIO::ElementUnit> unit = m_source->read();
        const bool ended = (!unit || unit->size() == 0) && m_source->endOfStream();
        if (ended) {
            closeSink();
            return Pass::Ended;
        }
        // A source with nothing for now is not at its end; it is asked again in the next pass.
        if (!unit)
            return Pass::Pending;
        // Part of a sample would put every later sample of the track out of step with its bytes.
        if (m_sampleSize != 0 && unit->size() % m_sampleSize != 0) {
            KIV_THROW(InvalidFormat, L"PCM audio slice of size "
                                         << unit->size() << L" is not aligned to the block align " << m_sampleSize
                                         << L". Unit " << m_forwarded << L" that the host gave track " << m_index
                                         << L" holds no whole number of its samples of " << m_sampleSize
                                         << L" bytes for all channels.");
        }
        m_sink->write(std::move(*unit));
        ++m_forwarded;
        return Pass::Forwarded;
    }
};

/// The units that the description's duration promises of a track: none where the duration is unknown, and none for a
/// track whose units need not be edit units of the picture, such as sound at its sampling rate.
std::optional<std::int64_t> promisedUnits(const AssetInfo& description, const EssenceTrackInfo& track)
{
    if (description.m_duration < Rational64(0, 1) || track.m_editRate.numerator() <= 0 ||
        track.m_editRate.denominator() <= 0)
        return std::nullopt;
    const auto leading = std::ranges::find_if(description.m_tracks, [](const EssenceTrackInfo_ptr& candidate) {
        return candidate->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    });
    if (track.m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_PICTURE &&
        (leading == description.m_tracks.end() || (*leading)->m_editRate != track.m_editRate))
        return std::nullopt;
    return Core::convertSecondsToUnits(description.m_duration, track.m_editRate);
}

} // namespace

class ExternalSourceProcessor::Impl {
public:
    explicit Impl(Vantrel::Sample::SampleBasedInputAsset& inputAsset) : m_inputAsset(inputAsset)
    {
        const AssetInfo_ptr input = inputAsset.assetInfo();
        KIV_ENFORCE(input != nullptr, OperationNotAllowed,
                    L"ExternalSourceProcessor cannot be constructed with a null AssetInfo.");
        m_assetInfo = input->clone();
        for (const EssenceTrackInfo_ptr& track : m_assetInfo->m_tracks) {
            if (!track->m_framePreCharge)
                track->m_framePreCharge = Rational64(0, 1);
        }
    }

    void checkTrackIndex(std::size_t trackIndex) const
    {
        KIV_ENFORCE(trackIndex < m_assetInfo->m_tracks.size(), IndexOutOfBounds,
                    L"TrackIndex was bigger than tracks count.");
    }

    /// A track that the host ended before the description's duration fails the job once the target has what there
    /// was, as a file that ends early does: the target would otherwise fill the track out with silence or nothing, and
    /// the job would pass for whole. A stopped job ends its tracks where it stopped them.
    void noteEndOfTrack(std::size_t trackIndex, const TrackSampleForwarder& forwarder)
    {
        if (m_aborted)
            return;
        const EssenceTrackInfo& track = *m_assetInfo->m_tracks[trackIndex];
        const std::optional<std::int64_t> promised = promisedUnits(*m_assetInfo, track);
        if (!promised || forwarder.m_forwarded >= *promised)
            return;
        const std::wstring loss = KIV_TEXT(L"The host's units end early: track "
                                           << track.m_trackID << L" has " << forwarder.m_forwarded << L" of the "
                                           << *promised << L" edit units (" << m_assetInfo->m_duration.toDouble()
                                           << L" s) that the description promises.");
        Utilities::WarningHelper::pushGenericWarning(loss);
        VANTREL_LOG_WARN(loss);
        const std::lock_guard lock(m_lossMutex);
        m_essenceLoss = m_essenceLoss ? *m_essenceLoss + L' ' + loss : loss;
    }

    /// The target keeps its tracks in step, so units past the promise that its other tracks do not match are left out
    /// or matched with silence: the host hears of it, as the job's length is then no longer the description's.
    void noteUnitsPastPromise(std::size_t trackIndex, const TrackSampleForwarder& forwarder) const
    {
        const std::wstring excess = KIV_TEXT(
            L"The host gives track "
            << m_assetInfo->m_tracks[trackIndex]->m_trackID << L" more than the " << *forwarder.m_promised
            << L" edit units (" << m_assetInfo->m_duration.toDouble()
            << L" s) that the description promises: where the target's other tracks are not given as many, it leaves "
               L"out the units past them or fills those tracks out with silence.");
        Utilities::WarningHelper::pushGenericWarning(excess);
        VANTREL_LOG_WARN(excess);
    }

    /// Once every track has ended or been stopped: whether each gave all the units that the description promises of
    /// it, with none left in the host's queue.
    bool hasDeliveredAllPromised(bool leftUnitsBehind) const
    {
        if (leftUnitsBehind || m_forwarders.empty())
            return false;
        return std::ranges::all_of(m_forwarders, [&](const auto& entry) {
            const std::optional<std::int64_t> promised =
                promisedUnits(*m_assetInfo, *m_assetInfo->m_tracks[entry.first]);
            return promised && entry.second.m_forwarded >= *promised;
        });
    }

    Vantrel::Sample::SampleBasedInputAsset& m_inputAsset;
    AssetInfo_ptr m_assetInfo;
    bool m_initialized = false;
    std::atomic<bool> m_aborted = false;
    std::atomic<bool> m_deliveredAllPromised = false;
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    std::map<std::size_t, TrackSampleForwarder> m_forwarders;
    mutable std::mutex m_lossMutex;
    std::optional<std::wstring> m_essenceLoss;
};

ExternalSourceProcessor::ExternalSourceProcessor(const MediaSessionInternal& session, std::wstring name,
                                                 Vantrel::Sample::SampleBasedInputAsset& inputAsset)
    : CompleteSourcePushProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(inputAsset))
{
}

ExternalSourceProcessor::~ExternalSourceProcessor() = default;

AssetInfo_const_ptr ExternalSourceProcessor::outputAssetInfo() const
{
    return m_impl->m_assetInfo;
}

void ExternalSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    KIV_REQUIRE(overrides == nullptr, OperationNotAllowed, L"ExternalSourceProcessor doesn't support SourceOverrides.");
}

void ExternalSourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules&)
{
    KIV_THROW(OperationNotAllowed,
              L"ExternalSourceProcessor doesn't support the ForceDetectBoundedEditUnitSize option.");
}

bool ExternalSourceProcessor::nextIteration()
{
    Impl& impl = *m_impl;
    if (impl.m_aborted) {
        // What the host had queued and was not forwarded is lost by the stop.
        bool leftUnitsBehind = false;
        for (auto& [index, forwarder] : impl.m_forwarders) {
            leftUnitsBehind = leftUnitsBehind || (!forwarder.m_ended && !forwarder.m_source->endOfStream());
            forwarder.closeSink();
        }
        impl.m_deliveredAllPromised = impl.hasDeliveredAllPromised(leftUnitsBehind);
        return false;
    }

    impl.m_initialized = true;
    bool forwarded = false;
    bool pending = false;
    for (auto& [index, forwarder] : impl.m_forwarders) {
        const TrackSampleForwarder::Pass pass = forwarder.forward();
        forwarded |= pass == TrackSampleForwarder::Pass::Forwarded;
        pending |= pass == TrackSampleForwarder::Pass::Pending;
        if (pass == TrackSampleForwarder::Pass::Forwarded && forwarder.m_promised &&
            forwarder.m_forwarded == *forwarder.m_promised + 1)
            impl.noteUnitsPastPromise(index, forwarder);
        if (pass == TrackSampleForwarder::Pass::Ended && !forwarder.m_ended) {
            forwarder.m_ended = true;
            impl.noteEndOfTrack(index, forwarder);
        }
    }
    if (forwarded)
        ++impl.m_processedEditUnits;
    if (forwarded || pending)
        return true;
    impl.m_deliveredAllPromised = impl.hasDeliveredAllPromised(false);
    return false;
}

bool ExternalSourceProcessor::attemptToAbort()
{
    m_impl->m_aborted.exchange(true);
    m_impl->m_inputAsset.close();
    return true;
}

std::optional<std::wstring> ExternalSourceProcessor::essenceLoss() const
{
    const std::lock_guard lock(m_impl->m_lossMutex);
    return m_impl->m_essenceLoss;
}

bool ExternalSourceProcessor::deliveredAllPromised() const
{
    return m_impl->m_deliveredAllPromised;
}

std::uint64_t ExternalSourceProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnits;
}

void ExternalSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    Impl& impl = *m_impl;
    KIV_ENFORCE(!impl.m_initialized, InvalidState,
                L"ExternalSourceProcessor is already initialized. Adding output sinks is not allowed at this point.");
    KIV_ENFORCE(!impl.m_forwarders.contains(trackIndex), InvalidState,
                L"Track for given index was already assigned to an output sink.");
    KIV_ENFORCE(sink != nullptr, InvalidState, L"Attempting to register a nullptr sink in ExternalSourceProcessor.");
    impl.checkTrackIndex(trackIndex);
    const EssenceTrackInfo& track = *impl.m_assetInfo->m_tracks[trackIndex];
    impl.m_forwarders.emplace(trackIndex,
                              TrackSampleForwarder{std::move(sink), impl.m_inputAsset.trackSource(trackIndex),
                                                   trackIndex, SoundTrackInfoHandler::wholeSampleSize(track),
                                                   promisedUnits(*impl.m_assetInfo, track)});
}

DataIO::ElementUnitSink_ptr ExternalSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    const auto found = m_impl->m_forwarders.find(trackIndex);
    return found == m_impl->m_forwarders.end() ? nullptr : found->second.m_sink;
}

std::size_t ExternalSourceProcessor::trackCount() const
{
    return m_impl->m_assetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr ExternalSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    m_impl->checkTrackIndex(trackIndex);
    return m_impl->m_assetInfo->m_tracks[trackIndex];
}

} // namespace Vantrel::Processors::Sample
